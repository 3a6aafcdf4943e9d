/*
 * Readies a drawing context from the export options, paints it into a given OpenGL target, and
 * watches the drawing as it runs. SetUpDrawState comes first, since the surface size and the
 * estimate are both read from the state it fills. EstimateDrawing can then refuse a drawing before
 * a primitive is drawn. A stop request leaves the paint as an exception, from the pump or from
 * DrawingTap, and PaintPicture unbinds the target on its way out.
 */
#include "drawing.h"

#include "core/draw_state.h"
#include "interrupt.h"
#include "offscreen_gl.h"
#include "export_status.h"
#include "render/drawing_context.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "render/paint.h"
#include "render/progress.h"
#include "render/renderer.h"

#include <iomanip>
#include <sstream>
#include <utility>

// A lineScale of 1 gives 6 pixels, 2.5 gives 12.
double LineReach(const ExportOptions& options) { return 2.0 + 4.0 * options.lineScale; }

void SetUpDrawState(DrawingContext& c, const ExportOptions& options)
{
    TDrawState& s = c.State;
    InitDrawState(s);
    const auto device = [&options](int logical) {
        return ToDevicePixels(logical, options.devicePixelRatio);
    };
    // The margins are scaled in place, so InitDrawState must have just reset them; scaling them
    // twice would apply the ratio twice.
    s.MarginLeft = device(s.MarginLeft);
    s.MarginRight = device(s.MarginRight);
    s.MarginTop = device(s.MarginTop);
    s.MarginBottom = device(s.MarginBottom);
    s.ViewWidth = options.width;
    s.ViewHeight = options.height;
    s.WorldLeft = options.left;
    s.WorldRight = options.right;
    s.WorldTop = options.top;
    UpdateViewScale(s);
    UpdateWorldBottom(s);
    s.FractalKind = options.fractal->Kind;
    SelectLSystem(c, options.lsystem); // nullptr for one of the 21
    // A variation that is refused falls back to the default instead of stopping the export.
    if (!SetLSystemVariation(c, options.variation))
        SetLSystemVariation(c, DefaultVariation);
    SetLSystemPanel(c, options.lsystemPanelWidth, options.lsystemPanelHeight);
    s.Depth = options.depth;
    c.Deep.On = options.byPixel;
    c.Deep.KeepsDepth = false; // a band's drawing sets these (png_export.cpp)
    c.Deep.Part.reset();
    if (options.byPixel) {
        c.Deep.View = options.view;
        c.Deep.Detail = options.detail;
        c.Deep.MarginPixels = LineReach(options);
    }
    s.AngleOffset = options.angle;
    // Other fractals keep the divisor InitDrawState left.
    if (options.fractal->IsDivisorRow())
        s.AngleDivisor = options.fractal->AngleDivisor;
    s.Busy = false;
    s.FirstPaintDone = true; // the viewer's first paint shows no fractal
    // The pump stops a drawing between its calls; the tap (DrawingTap) stops
    // it at its next primitive.
    c.Pump = ThrowIfInterrupted;
    c.DrawingStarts = nullptr;
}

bool UseViewersSurface(OffscreenGl& context, const TDrawState& s, const ExportOptions& o)
{
    const int strip = ToDevicePixels(BarStripHeight, o.devicePixelRatio);
    // With a height of 1000, margins of 10 and 50 and a strip of 30, the surface is 1030 high.
    return context.UseWindowLikeSurface(o.width + s.MarginLeft + s.MarginRight,
                                        o.height + s.MarginTop + s.MarginBottom - strip);
}

ViewPaint PictureView(const ExportOptions& options, PixelRect viewport, bool project)
{
    if (options.frame)
        return {.viewport = viewport, .clear = BackgroundGrey, .panel = true, .project = project};
    return {.viewport = viewport,
            .clear = options.transparent ? Transparent : PanelGrey,
            .panel = false,
            .project = project};
}

void PaintPicture(DrawingContext& c, GlApi& target, const ViewPaint& view)
{
    c.Bind(target);
    try {
        PaintView(c, view);
    } catch (...) {
        // Unbinds on failure too, so the context does not keep a target that the caller may
        // destroy next.
        c.Unbind();
        throw;
    }
    c.Unbind();
}

// ---- DrawingTap ------------------------------------------------------------------

DrawingTap::DrawingTap(GlApi& target, std::uint64_t step, std::function<void(std::uint64_t)> onStep)
    : ForwardingGlApi(target), step_(step == 0 ? 1 : step), next_(step_), onStep_(std::move(onStep))
{
}

void DrawingTap::Begin(PrimitiveMode mode)
{
    ThrowIfInterrupted(); // between primitives, never inside one
    Target().Begin(mode);
}

void DrawingTap::End()
{
    Target().End();
    // With a step of 100, a drawing of 250 primitives reports 100 and 200; the last 50 go
    // unreported here.
    if (++primitives_ == next_) {
        next_ += step_;
        if (onStep_)
            onStep_(primitives_);
    }
}

// ---- Estimate ------------------------------------------------------------------------

std::uint64_t EstimateDrawing(const DrawingContext& c, const ExportOptions& options)
{
    const double estimate = EstimatedPrimitives(c, options.fractal->Kind, options.depth);
    // An estimate equal to the maximum still passes.
    if (estimate > static_cast<double>(options.maxPrimitives)) {
        std::ostringstream message;
        // Three digits suit an estimate: 1234567 reads 1.23e+06.
        message << options.name << " at depth " << options.depth << " would draw about "
                << std::setprecision(3) << estimate << " primitives, more than "
                << options.maxPrimitives;
        throw ExportFailure{ExitRefused, message.str(), ExportLimit::MaxPrimitives};
    }
    return static_cast<std::uint64_t>(estimate);
}
