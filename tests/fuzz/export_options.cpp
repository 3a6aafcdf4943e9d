// The exporter's command line from any argument vector: it ends in a drawing,
// the list, the help or one printable line of complaint; a drawing's options,
// an animation's among them, are within their limits, and the drawing state
// they set up is finite. Nothing is written and nothing drawn.

#include "fuzz_targets.h"

#include "core/draw_state.h"
#include "core/lsystem.h"
#include "export/cli/command_line.h"
#include "export/drawing.h"
#include "export/export_status.h"
#include "export/options.h"
#include "render/drawing_context.h"
#include "render/fractals.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool PrintableLine(const std::string& text)
{
    return !text.empty() && std::ranges::none_of(text, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

// Printable lines, each ended.
bool PrintableText(const std::string& text)
{
    return text.ends_with('\n') && std::ranges::none_of(text, [](char c) {
               const auto u = static_cast<unsigned char>(c);
               return (u < 0x20 && c != '\n') || u == 0x7F;
           });
}

// Where every --lsystem option of an input reads its file from.
const std::string& ScratchFile()
{
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("uzorgrad-fuzz-" + std::to_string(getpid()) + ".l"))
                                        .string();
    return path;
}

std::vector<std::string> Arguments(std::string_view input)
{
    const std::size_t end = input.find('\0');
    std::string_view line = input.substr(0, end);
    std::vector<std::string> args;
    for (std::size_t start = 0; start <= line.size();) {
        const std::size_t newline = std::min(line.find('\n', start), line.size());
        args.emplace_back(line.substr(start, newline - start));
        start = newline + 1;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--lsystem" && i + 1 < args.size())
            args[++i] = ScratchFile();
        else if (args[i].starts_with("--lsystem="))
            args[i] = "--lsystem=" + ScratchFile();
    }
    std::ofstream(ScratchFile(), std::ios::binary | std::ios::trunc)
        << (end == std::string_view::npos ? std::string_view() : input.substr(end + 1));
    return args;
}

void CheckDrawing(const ExportOptions& o)
{
    FUZZ_CHECK(o.fractal != nullptr);
    FUZZ_CHECK((o.fractal == &LSystemFractal) == (o.lsystem != nullptr));
    const int limit = o.lsystem ? o.lsystem->DeepestDepth : ExportDepthLimit(*o.fractal);
    FUZZ_CHECK(o.depth >= 1 && o.depth <= limit);
    FUZZ_CHECK(std::isfinite(o.angle) && std::fabs(o.angle) <= MaxAngleDegrees);
    FUZZ_CHECK(o.width >= 1 && o.width <= MaxImageSide && o.height >= 1 &&
               o.height <= MaxImageSide);
    if (o.byPixel) {
        // By the pixel the view is the double one, as narrow as it likes.
        FUZZ_CHECK(o.format == OutputFormat::Png || o.left < o.right);
        FUZZ_CHECK(std::isfinite(o.view.Left()) && std::isfinite(o.view.Top()) &&
                   std::isfinite(o.view.Width) && o.view.Width > 0.0);
        FUZZ_CHECK(o.detail >= DeepCoarsest && o.detail <= DeepFinest);
    } else {
        FUZZ_CHECK(std::isfinite(o.left) && std::isfinite(o.top) && o.left < o.right);
        FUZZ_CHECK(std::isfinite(o.right - o.left));
        FUZZ_CHECK(o.detail == 0);
    }
    FUZZ_CHECK(o.maxSvgBytes > 0 && o.maxPrimitives > 0);
    FUZZ_CHECK(!o.name.empty() && !o.title.empty());
    std::string lower = o.out;
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const char* ending = o.format == OutputFormat::Png   ? ".png"
                         : o.format == OutputFormat::Svg ? ".svg"
                         : o.format == OutputFormat::Gif ? ".gif"
                                                         : ".webp";
    FUZZ_CHECK(lower.ends_with(ending));
    if (IsAnimation(o.format)) {
        // Frames enough to move and few enough to keep, small enough to
        // hold, at a pace the formats write; every frame's angle finite and
        // between the two ends, which are the first and the last.
        FUZZ_CHECK(o.frames >= 2 && o.frames <= MaxAnimationFrames);
        FUZZ_CHECK(o.width <= MaxAnimationSide && o.height <= MaxAnimationSide);
        FUZZ_CHECK(o.fps >= MinFps && o.fps <= MaxFps);
        FUZZ_CHECK(std::isfinite(o.angleTo) && std::fabs(o.angleTo) <= MaxAngleDegrees);
        FUZZ_CHECK(o.angleTo != o.angle);
        FUZZ_CHECK(FrameAngle(o, 0) == o.angle && FrameAngle(o, o.frames - 1) == o.angleTo);
        const double low = std::min(o.angle, o.angleTo), high = std::max(o.angle, o.angleTo);
        for (int k = 1; k < o.frames - 1; ++k) {
            const double angle = FrameAngle(o, k);
            FUZZ_CHECK(angle >= low && angle <= high);
        }
    } else {
        FUZZ_CHECK(o.frames == 1);
    }

    // What main does before it opens the output.
    DrawingContext context;
    SetUpDrawState(context, o);
    const TDrawState& s = context.State;
    FUZZ_CHECK(std::isfinite(s.PixelSize) && s.PixelSize >= 0.0f);
    FUZZ_CHECK(std::isfinite(s.WorldBottom) && std::isfinite(s.AspectRatio));
    try {
        FUZZ_CHECK(EstimateDrawing(context, o) <= o.maxPrimitives);
    } catch (const ExportFailure& failure) {
        FUZZ_CHECK(failure.status == ExitRefused && PrintableLine(failure.message));
    }
}

} // namespace

void FuzzExportOptions(std::string_view input)
{
    const ParsedCommandLine command = ParseCommandLine(Arguments(input));
    for (const std::string& warning : command.warnings)
        FUZZ_CHECK(PrintableLine(warning));
    std::ostringstream out;
    switch (command.action) {
    case ParsedCommandLine::Action::Error: FUZZ_CHECK(PrintableLine(command.error)); break;
    case ParsedCommandLine::Action::Help:
        PrintUsage(out);
        FUZZ_CHECK(PrintableText(out.str()));
        break;
    case ParsedCommandLine::Action::List:
        if (command.lsystems)
            PrintLSystemList(out, *command.lsystems);
        else
            PrintFractalList(out);
        FUZZ_CHECK(PrintableText(out.str()));
        break;
    case ParsedCommandLine::Action::Render: CheckDrawing(command.options); break;
    }
}

UZORGRAD_FUZZ_ENTRY(FuzzExportOptions)
