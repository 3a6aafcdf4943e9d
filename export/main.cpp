// uzorgrad-render: any of Uzorgrad's fractals, or an L-system of a file, into
// a PNG picture or an SVG drawing, or the bend of its angle into an animated
// GIF or WebP, with the viewer's renderer. See --help.

#include "animation_export.h"
#include "drawing.h"
#include "export_status.h"
#include "interrupt.h"
#include "options.h"
#include "output_file.h"
#include "png_export.h"
#include "progress.h"
#include "svg_export.h"
#include "render/drawing_context.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

int Complain(ExitStatus status, const std::string& message)
{
    std::cerr << "uzorgrad-render: " << message << '\n';
    return status;
}

// The help or the list, written out whole, or the reason it could not be.
int FinishStandardOutput()
{
    errno = 0;
    std::cout.flush();
    const int error = errno;
    if (std::cout && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return ExitWritten;
    return Complain(ExitFailed, std::string("cannot write to standard output: ") +
                                    std::strerror(error != 0 ? error : errno != 0 ? errno : EIO));
}

} // namespace

int main(int argc, char* argv[])
{
    InstallInterruptHandlers();
    const ParsedCommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    for (const std::string& warning : command.warnings)
        std::cerr << "uzorgrad-render: " << warning << '\n';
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
    const ExportOptions& options = command.options;

    // Every failure ends here; the unfinished file goes with `out`.
    try {
        TerminalProgress progress;
        DrawingContext drawing;
        SetUpDrawState(drawing, options);
        EstimateDrawing(drawing, options); // refuses a drawing beyond the budget, before anything
        OutputFile out = OutputFile::Create(options.out);
        if (IsAnimation(options.format))
            ExportAnimation(drawing, options, out, progress);
        else if (options.format == OutputFormat::Png)
            ExportPng(drawing, options, out, progress);
        else
            ExportSvg(drawing, options, out, progress);
    } catch (const ExportFailure& failure) {
        return Complain(failure.status, failure.message);
    } catch (const std::bad_alloc&) {
        return Complain(ExitFailed, "out of memory");
    }
    return ExitWritten;
}
