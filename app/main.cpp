// Uzorgrad: an interactive viewer of recursive line fractals.

#include "about/aboutbox.h"
#include "app/program_icon.h"
#include "mainwindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Floating-point exceptions stay masked, as the platform starts them: an
    // empty view divides by zero into an infinity or a NaN, never a trap.
    QApplication app(argc, argv);
    // The icon of every window, the main one and the About box; the desktop
    // entry names the same icon for the launcher and the task bar.
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("uzorgrad"));
    TfrmGL frmGL;
    TAboutBox AboutBox;
    frmGL.SetAboutBox(&AboutBox);
    frmGL.show();
    return QApplication::exec();
}
