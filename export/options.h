// What the exporter draws: which fractal, how large, and where to.
#pragma once

#include "core/deep_view.h"
#include "core/lsystem.h"
#include "core/variation.h"
#include "export_tuning.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct FractalInfo;

enum class OutputFormat { Png, Svg, Gif, Webp };

// Whether the format holds an animation of the bend (--frames) rather than one picture.
inline bool IsAnimation(OutputFormat format)
{
    return format == OutputFormat::Gif || format == OutputFormat::Webp;
}

// The format a file name's ending asks for: .png or .svg, in any case; none
// for any other ending.
std::optional<OutputFormat> FormatOfFile(std::string_view path);

// The largest picture, in pixels on each side.
inline constexpr int MaxImageSide = 65536;
// The SVG writer stops at this size unless the options say otherwise.
inline constexpr std::uint64_t DefaultMaxSvgBytes = std::uint64_t{64} << 20;
// A drawing estimated at more primitives is refused unless the options allow
// more: about three hours of drawing at the viewer's pace.
inline constexpr std::uint64_t DefaultMaxPrimitives = 10'000'000'000;
// An animation: 2 to MaxAnimationFrames frames, each side at most
// MaxAnimationSide pixels, DefaultFps frames a second unless --fps says
// otherwise (MinFps to MaxFps: GIF counts its delays in hundredths of a
// second, and players slow anything under two of them).
inline constexpr int MaxAnimationFrames = 1000;
inline constexpr int MaxAnimationSide = 4096;
inline constexpr double DefaultFps = 25.0;
inline constexpr double MinFps = 1.0;
inline constexpr double MaxFps = 50.0;

// Samples a pixel of a smooth picture, the viewer's panel's and the
// exporter's alike, so that the smooth panel saved is the panel.
inline constexpr int SmoothSamples = 4;

struct ExportOptions {
    const FractalInfo* fractal = nullptr;   // LSystemFractal for an L-system
    std::shared_ptr<const LSystem> lsystem; // the one drawn, for an L-system
    // The variant of a system with chance in its rules (core/variation.h).
    std::string variation{DefaultVariation};
    std::string name;  // for the messages: the fractal's slug or the system's name
    std::string title; // for the picture: the fractal's caption or the system's name
    int depth = 1;
    double angle = 0.0; // AngleOffset, degrees
    // The world window as the viewer keeps it; the bottom edge follows from
    // the size, as at every paint of the viewer.
    float left = -2.0f;
    float right = 2.0f;
    float top = 2.0f;
    // The viewer's drawing area at start-up.
    int width = 280;
    int height = 231;
    // Depth by the pixel, as the viewer's endless zoom draws (--depth pixel):
    // `depth` plays no part, the drawing goes down to the picture's pixel,
    // `detail` levels finer (+) or coarser (-), and shows `view`, the world
    // window in double precision (the edges above are its rounding).
    bool byPixel = false;
    int detail = 0;
    DeepView view;
    bool transparent = false;
    // Smooth lines (PNG and the animations): drawn multisampled, the edges in shades
    // between the line's colour and what lies behind it.
    bool smooth = false;
    // Not on the command line, for the viewer's pictures (PNG only): line
    // widths are multiplied by `lineScale`; `frame` draws the viewer's framed
    // panel, as the window shows it, instead of the bare panel; the picture
    // sits where the drawing area sits in a viewer on a screen of
    // `devicePixelRatio`, for every pixel to come out as the viewer's.
    float lineScale = 1.0f;
    bool frame = false;
    double devicePixelRatio = 1.0;
    // The panel an L-system is fitted to, for a picture of another shape
    // than the panel that showed it; 0 × 0: the picture's own size.
    int lsystemPanelWidth = 0;
    int lsystemPanelHeight = 0;
    // An animation (GIF, WebP): `frames` pictures, the first at `angle`, the
    // last at `angleTo`, evenly between; `fps` of them a second.
    int frames = 1;
    double angleTo = 0.0;
    double fps = DefaultFps;
    std::uint64_t maxSvgBytes = DefaultMaxSvgBytes;
    std::uint64_t maxPrimitives = DefaultMaxPrimitives;
    std::string out;
    OutputFormat format = OutputFormat::Png;
    ExportTuning tuning; // the exporter's own choices, but in tests
};

// Fills `name` and `title` from the L-system, or else from the fractal.
void NamePicture(ExportOptions& o);

// The angle of frame `k` (0 to frames - 1) of an animation: the first at
// `angle`, the last at `angleTo`.
double FrameAngle(const ExportOptions& options, int k);
