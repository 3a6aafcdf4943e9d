#include "animation_export.h"

#include "core/draw_state.h"
#include "drawing.h"
#include "export_progress.h"
#include "export_status.h"
#include "frame_encoder.h"
#include "interrupt.h"
#include "offscreen_gl.h"
#include "offscreen_picture.h"
#include "supersample.h"
#include "output_file.h"
#include "render/drawing_context.h"
#include "render/paint.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

std::unique_ptr<FrameEncoder> MakeGifEncoder(const ExportOptions& options, OutputFile& out);
std::unique_ptr<FrameEncoder> MakeWebpEncoder(const ExportOptions& options, OutputFile& out);

std::unique_ptr<FrameEncoder> MakeFrameEncoder(const ExportOptions& options, OutputFile& out)
{
    if (options.format == OutputFormat::Gif)
        return MakeGifEncoder(options, out);
    return MakeWebpEncoder(options, out);
}

namespace {

// Progress counts each frame as this many units, whatever its primitives, so
// that even a quick animation counts as long and shows its frames on a
// terminal (uzorgrad-render shows a bar from 100000 on).
constexpr std::uint64_t FrameUnits = 100000;

// Where the frames are drawn: where a PNG of the size is drawn when it is one
// band. Best the viewer's surface, the picture where its drawing area is,
// so that every frame has the viewer's pixels; else, and always for smooth
// lines, a framebuffer object (multisampled for them, unless they are
// supersampled) with the same margins below and to the left.
class FrameSurface {
public:
    // s: set up for the options, its margins in their pixels.
    FrameSurface(const OffscreenPicture& offscreen, const TDrawState& s)
        : width_(offscreen.drawn.width), height_(offscreen.drawn.height)
    {
        const ExportOptions& o = offscreen.drawn;
        const GlLimits& limits = offscreen.limits;
        x0_ = s.MarginLeft;
        y0_ = s.MarginBottom;
        const bool fits = o.width <= limits.viewportWidth && o.height <= limits.viewportHeight;
        if (fits && !o.smooth && UseViewersSurface(*offscreen.context, s, o))
            return;
        if (x0_ + o.width > limits.renderbufferSide || y0_ + o.height > limits.renderbufferSide)
            throw ExportFailure{ExitRefused,
                                "size " + std::to_string(o.width) + "x" + std::to_string(o.height) +
                                    " is larger than this OpenGL draws at once",
                                ExportLimit::Size};
        framebuffer_ = Framebuffer::Create(*offscreen.context, x0_ + o.width, y0_ + o.height,
                                           offscreen.FramebufferSamples());
    }

    int X0() const { return x0_; }
    int Y0() const { return y0_; }

    // A drawn frame made ready to be read: its samples averaged, if it has any.
    void Resolve()
    {
        if (framebuffer_)
            framebuffer_->Resolve(x0_ + width_, y0_ + height_);
    }

private:
    int width_;
    int height_;
    int x0_ = 0;
    int y0_ = 0;
    std::unique_ptr<Framebuffer> framebuffer_;
};

// Refuses more primitives in all the frames than allowed.
std::uint64_t CheckPrimitives(const DrawingContext& c, const ExportOptions& o)
{
    const std::uint64_t primitives = EstimateDrawing(c, o);
    if (primitives > o.maxPrimitives / static_cast<std::uint64_t>(o.frames))
        throw ExportFailure{ExitRefused,
                            std::to_string(o.frames) + " frames of " + o.name + " at depth " +
                                std::to_string(o.depth) + " would draw about " +
                                std::to_string(primitives) + " primitives each, more than " +
                                std::to_string(o.maxPrimitives) + " in all",
                            ExportLimit::MaxPrimitives};
    return primitives;
}

} // namespace

void ExportAnimation(DrawingContext& drawing, const ExportOptions& picture, OutputFile& out,
                     ExportProgress& progress)
{
    // The frames as drawn; the encoder takes them at the picture's size.
    const OffscreenPicture offscreen(drawing, picture);
    const ExportOptions& o = offscreen.drawn;
    const bool supersampled = offscreen.supersampled;
    const std::uint64_t primitives = std::max<std::uint64_t>(CheckPrimitives(drawing, o), 1);
    FrameSurface surface(offscreen, drawing.State);
    const std::unique_ptr<FrameEncoder> encoder = MakeFrameEncoder(picture, out);

    int frame = 0;
    std::uint64_t drawnBefore = 0;
    PictureTarget target(drawing, o, false, [&](std::uint64_t drawn) {
        const double inFrame = std::min(1.0, static_cast<double>(drawn - drawnBefore) /
                                                 static_cast<double>(primitives));
        progress.Advance(
            static_cast<std::uint64_t>((frame + inFrame) * static_cast<double>(FrameUnits)));
    });

    progress.Begin(
        FrameUnits * static_cast<std::uint64_t>(o.frames),
        std::to_string(o.frames) + " frames of " + std::to_string(primitives) +
            " primitives each (OpenGL: " + offscreen.context->Description() + ")",
        [&] { return "frame " + std::to_string(frame) + "/" + std::to_string(o.frames); });

    const auto w = static_cast<std::size_t>(o.width);
    const auto h = static_cast<std::size_t>(o.height);
    const auto pictureWidth = static_cast<std::size_t>(picture.width);
    const auto pictureHeight = static_cast<std::size_t>(picture.height);
    std::vector<std::uint8_t> read(w * h * 4);
    std::vector<std::uint8_t> pixels(pictureWidth * pictureHeight * 4);
    ExportOptions at = o;
    for (frame = 0; frame < o.frames; ++frame) {
        at.angle = FrameAngle(o, frame);
        SetUpDrawState(drawing, at);
        drawnBefore = target.Primitives();
        target.Paint(drawing,
                     PictureView(at, {surface.X0(), surface.Y0(), o.width, o.height}, true));
        surface.Resolve();
        ReadPixels(surface.X0(), surface.Y0(), o.width, o.height, PixelOrder::Rgba, read.data());
        ThrowIfOpenGlFailed();
        // OpenGL's rows go up, the encoders' down.
        for (std::size_t row = 0; row < pictureHeight; ++row) {
            std::uint8_t* to = pixels.data() + row * pictureWidth * 4;
            if (supersampled) {
                const std::size_t drawnRow = h - SupersampleSide * (row + 1);
                AverageSquares(reinterpret_cast<const Rgba8*>(read.data() + drawnRow * w * 4),
                               o.width, reinterpret_cast<Rgba8*>(to), picture.width);
            } else {
                std::memcpy(to, read.data() + (h - 1 - row) * w * 4, w * 4);
            }
        }
        encoder->Add(pixels.data());
        ThrowIfInterrupted();
        progress.Advance(static_cast<std::uint64_t>(frame + 1) * FrameUnits);
    }
    frame = o.frames;
    encoder->Finish();
    progress.Finish();
    ThrowIfInterrupted();
    out.Commit();
}
