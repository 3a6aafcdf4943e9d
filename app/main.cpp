// Uzorgrad: an interactive viewer of recursive line fractals.

#include "about/aboutbox.h"
#include "command_line.h"
#include "mainwindow.h"
#include "program_icon.h"

#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Exit statuses: 0 done, 1 failed (standard output could not be written),
// 2 refused (a bad command line).
constexpr int ExitFailed = 1;
constexpr int ExitRefused = 2;

int Say(const std::string& text)
{
    if (WriteAll(stdout, text))
        return 0;
    const std::string reason = std::strerror(errno);
    std::fprintf(stderr, "uzorgrad: cannot write to standard output: %s\n", reason.c_str());
    return ExitFailed;
}

} // namespace

int main(int argc, char* argv[])
{
    // Answered before Qt starts: none of these needs a display or opens a window.
    const ViewerCommandLine line = ParseViewerCommandLine(argc, argv);
    switch (line.action) {
    case ViewerCommandLine::Action::Help: return Say(ViewerUsage());
    case ViewerCommandLine::Action::Version: return Say(ViewerVersion(UZORGRAD_VERSION));
    case ViewerCommandLine::Action::Refuse:
        std::fprintf(stderr, "uzorgrad: %s\n", line.error.c_str());
        return ExitRefused;
    case ViewerCommandLine::Action::Run: break;
    }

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
