// Uzorgrad: an interactive viewer of recursive line fractals.

#include "command_line.h"
#include "glsurface.h"
#include "mainwindow.h"
#include "program_icon.h"
#include "translator.h"
#include "window_gone.h"

#include <QApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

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

// Where OpenGL does not reach a Wayland window (Mesa's EGL for Wayland
// missing, say), the desktop's XWayland still gives the picture: the program
// starts again on its X display. Returns only if it cannot.
void RestartThroughXWayland(char* argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "uzorgrad: no OpenGL for a window on this Wayland display, "
                             "and no X display to turn to\n");
        return;
    }
    std::fprintf(stderr, "uzorgrad: no OpenGL for a window on this Wayland display; "
                         "starting again through XWayland (QT_QPA_PLATFORM=xcb)\n");
    qputenv("QT_QPA_PLATFORM", "xcb");
    execv("/proc/self/exe", argv);
    const std::string reason = std::strerror(errno);
    std::fprintf(stderr, "uzorgrad: cannot start again: %s\n", reason.c_str());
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
    // A bad link stops nothing: the window starts as usual.
    if (line.link && !line.link->picture)
        std::fprintf(stderr, "uzorgrad: %s\n", line.link->message.c_str());

    // Floating-point exceptions stay masked, as the platform starts them: an
    // empty view divides by zero into an infinity or a NaN, never a trap.
    QApplication app(argc, argv);
    // Russian, the texts as written, or English: --lang, or else the locale's
    // language (language.h). Qt's dialogs follow.
    InstallTranslations(app, line.language.value_or(ChooseLanguage(ProcessLocaleVariables())));
    // The icon of every window, the main one and the About box; the desktop
    // entry names the same icon for the launcher and the task bar (and, on
    // Wayland, the application id that the compositor matches it by).
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("uzorgrad"));
    // The About box is built the first time it is asked for.
    MainWindow window;
    if (!window.surface()->hasOpenGl() &&
        QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        RestartThroughXWayland(argv);
    const WindowGoneWatch gone(window);
    if (line.link)
        window.openLinkAtStart(*line.link);
    else if (!line.arguments.empty())
        window.openLSystemAtStart(QFile::decodeName(line.arguments[0].c_str()),
                                  line.arguments.size() > 1
                                      ? QString::fromLocal8Bit(line.arguments[1].c_str())
                                      : QString());
    window.offerRecoveryAtStart();
    window.show();
    return QApplication::exec();
}
