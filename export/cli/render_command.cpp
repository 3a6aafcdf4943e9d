#include "render_command.h"

#include "command_line.h"
#include "terminal_progress.h"
#include "export/export_status.h"
#include "export/exporter.h"
#include "export/interrupt.h"
#include "export/offscreen_gl.h"
#include "render/drawing_context.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The library's message with the option that sets the limit it is about.
std::string CommandLineMessage(const ExportFailure& failure)
{
    switch (failure.limit) {
    case ExportLimit::None: break;
    case ExportLimit::Depth:
    case ExportLimit::Size: return "--" + failure.message;
    case ExportLimit::MaxPrimitives: return failure.message + "; --max-primitives raises the limit";
    case ExportLimit::MaxSvgBytes: return failure.message + "; --max-svg-bytes raises the limit";
    }
    return failure.message;
}

int Complain(ExitStatus status, const std::string& message)
{
    std::cerr << "uzorgrad-render: " << message << '\n';
    return status;
}

// The help or the list, written out whole, or the reason it could not be:
// errno as the first failed write left it (a long text fails before the
// flush), the caller having cleared it before writing.
int FinishStandardOutput()
{
    std::cout.flush();
    const int error = errno;
    if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return ExitWritten;
    return Complain(ExitFailed, std::string("cannot write to standard output: ") +
                                    std::strerror(error != 0   ? error
                                                  : errno != 0 ? errno
                                                               : EIO));
}

} // namespace

int RunRenderCommand(const std::vector<std::string>& args, const ExportTuning& tuning)
{
    PreferFewRasteriserThreads(); // the program's first step: no thread runs yet
    InstallInterruptHandlers();
    ParsedCommandLine command = ParseCommandLine(args);
    for (const std::string& warning : command.warnings)
        std::cerr << "uzorgrad-render: " << warning << '\n';
    errno = 0;
    switch (command.action) {
    case ParsedCommandLine::Action::Help: PrintUsage(std::cout); return FinishStandardOutput();
    case ParsedCommandLine::Action::List:
        if (command.lsystems)
            PrintLSystemList(std::cout, *command.lsystems);
        else
            PrintFractalList(std::cout);
        return FinishStandardOutput();
    case ParsedCommandLine::Action::Error: return Complain(ExitRefused, command.error);
    case ParsedCommandLine::Action::Render: break;
    }
    command.options.tuning = tuning;
    const ExportOptions& options = command.options;

    // Every failure ends here; the unfinished file is gone by then.
    try {
        TerminalProgress progress;
        DrawingContext drawing;
        ExportOutput output = ExportOutput::ToFile(options.out);
        Export(drawing, options, output, progress);
    } catch (const ExportFailure& failure) {
        return Complain(failure.status, CommandLineMessage(failure));
    }
    return ExitWritten;
}
