// uzorgrad-render: any of Uzorgrad's fractals into a PNG picture or an SVG
// drawing, with the viewer's renderer. See --help.

#include "drawing.h"
#include "export_status.h"
#include "interrupt.h"
#include "options.h"
#include "output_file.h"
#include "png_export.h"
#include "svg_export.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

int Complain(ExitStatus status, const std::string& message)
{
    std::cerr << "uzorgrad-render: " << message << '\n';
    return status;
}

} // namespace

int main(int argc, char* argv[])
{
    InstallInterruptHandlers();
    const ParsedCommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.action) {
    case ParsedCommandLine::Action::Help: PrintUsage(std::cout); return ExitWritten;
    case ParsedCommandLine::Action::List: PrintFractalList(std::cout); return ExitWritten;
    case ParsedCommandLine::Action::Error: return Complain(ExitRefused, command.error);
    case ParsedCommandLine::Action::Render: break;
    }
    const ExportOptions& options = command.options;

    // Every failure ends here; the unfinished file goes with `out`.
    try {
        OutputFile out = OutputFile::Create(options.out);
        SetUpDrawState(options);
        if (options.format == OutputFormat::Png)
            ExportPng(options, out);
        else
            ExportSvg(options, out);
    } catch (const ExportFailure& failure) {
        return Complain(failure.status, failure.message);
    } catch (const std::bad_alloc&) {
        return Complain(ExitFailed, "out of memory");
    }
    return ExitWritten;
}
