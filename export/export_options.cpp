/*
 * Derives what the options leave implicit: the picture's names, the format from the file's ending,
 * and each frame's angle.
 */
#include "options.h"

#include "core/message_text.h"
#include "render/fractals.h"

void NamePicture(ExportOptions& o)
{
    if (o.lsystem) {
        o.name = o.lsystem->Name;
        o.title = "L-система " + o.lsystem->Name;
    } else {
        o.name = o.fractal->Slug;
        o.title = o.fractal->Caption;
    }
}

std::optional<OutputFormat> FormatOfFile(std::string_view path)
{
    const std::string lower = AsciiLower(path);
    if (lower.ends_with(".png"))
        return OutputFormat::Png;
    if (lower.ends_with(".svg"))
        return OutputFormat::Svg;
    return std::nullopt;
}

double FrameAngle(const ExportOptions& options, int k)
{
    // Gives the last frame the exact end angle and keeps a single frame from dividing by zero.
    // Four frames from 0 to 90 give 0, 30, 60, 90.
    if (k >= options.frames - 1)
        return options.angleTo;
    return options.angle + k * (options.angleTo - options.angle) / (options.frames - 1);
}
