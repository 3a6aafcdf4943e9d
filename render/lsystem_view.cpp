#include "lsystem_view.h"

#include "core/draw_state.h"
#include "deep_zoom.h"
#include "drawing_context.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The start view's world window, as InitDrawState sets it.
constexpr double StartLeft = -2.0;
constexpr double StartRight = 2.0;
constexpr double StartTop = 2.0;

// How often the bounds are measured again when the depth or the offset
// changed while they were measured (Escape, Enter or the bar in between).
constexpr int MaxMeasures = 4;

TurtleBounds BoundsNow(DrawingContext& c, const std::shared_ptr<const LSystem>& system)
{
    for (int attempt = 0;; ++attempt) {
        const int depth = c.State.Depth;
        const double offset = c.State.AngleOffset;
        const DrawingContext::MeasuredBounds& measured = c.Measured;
        if (measured.System == system && measured.Depth == depth && measured.Offset == offset &&
            measured.Variation == c.Variation)
            return measured.Bounds;
        const TurtleBounds bounds = MeasureLSystem(*system);
        const bool unchanged = c.State.Depth == depth && c.State.AngleOffset == offset;
        if (unchanged && c.SelectedSystem == system)
            c.Measured = {system, depth, offset, c.Variation, bounds};
        if (unchanged || attempt + 1 == MaxMeasures)
            return bounds;
    }
}

// In endless zoom: the box of the full drawing, down to a pixel of the start
// view, so that the picture stays where the start view puts it whatever the
// depth; kept as the measured bounds are, under a depth of -1.
constexpr int FullDrawing = -1;

TurtleBounds FullBoundsNow(DrawingContext& c, const std::shared_ptr<const LSystem>& system)
{
    const double offset = c.State.AngleOffset;
    const DrawingContext::MeasuredBounds& measured = c.Measured;
    if (measured.System == system && measured.Depth == FullDrawing && measured.Offset == offset &&
        measured.Variation == c.Variation)
        return measured.Bounds;
    const double reach = LSystemReach(*system, DeepLSystemLevels);
    const int width =
        std::max(c.LSystemPanelWidth > 0 ? c.LSystemPanelWidth : c.State.ViewWidth, 1);
    if (!std::isfinite(reach))
        return BoundsNow(c, system);
    const TurtleView whole{.MinX = -HUGE_VAL,
                           .MinY = -HUGE_VAL,
                           .MaxX = HUGE_VAL,
                           .MaxY = HUGE_VAL,
                           .Pixel = reach / width};
    const TurtleBounds bounds = MeasureLSystemInView(*system, whole, DeepLSystemLevels);
    if (c.State.AngleOffset == offset && c.SelectedSystem == system)
        c.Measured = {system, FullDrawing, offset, c.Variation, bounds};
    return bounds;
}

// Draws the system for the view of endless zoom; false where the target
// cannot say where the view lies.
//
// The turtle hands its positions over as single-precision vertices, which
// deep in would no longer tell a pixel from the next: so they are given
// about the view's centre and in units of its width (the turtle works them
// out so, in double precision), and the matrix carries them back, by a
// centre and a width that single precision holds exactly.
bool DrawInView(DrawingContext& c, const LSystem& system, const TurtlePlacement& placement)
{
    const DeepView& v = c.Deep.View;
    const auto centreX = static_cast<float>(v.Left() + v.Width / 2.0);
    const auto centreY = static_cast<float>(v.Top() - v.Width / 2.0);
    const auto unit = static_cast<float>(v.Width);
    if (!(unit > 0.0f) || !std::isfinite(unit))
        return false;
    const TurtlePlacement local{.Scale = placement.Scale / unit,
                                .OffsetX = (placement.OffsetX - centreX) / unit,
                                .OffsetY = (placement.OffsetY - centreY) / unit};
    GlApi& gl = *c.Target;
    gl.PushMatrix();
    gl.Translatef(centreX, centreY, 0.0f);
    gl.Scalef(unit, unit, 1.0f);
    DeepPlaneView view;
    if (!DeepViewInPlane(c, local.Scale, local.OffsetX, local.OffsetY, DeepLSystemLevelScale,
                         view)) {
        gl.PopMatrix();
        return false;
    }
    const TurtleStats stats = DrawLSystemInView(system, local,
                                                {.MinX = view.MinX,
                                                 .MinY = view.MinY,
                                                 .MaxX = view.MaxX,
                                                 .MaxY = view.MaxY,
                                                 .Pixel = view.Threshold},
                                                DeepLSystemLevels);
    gl.PopMatrix();
    c.Deep.Deepest = std::max(c.Deep.Deepest, stats.DeepestLevel);
    return true;
}

} // namespace

void SelectLSystem(DrawingContext& c, std::shared_ptr<const LSystem> system)
{
    c.SelectedSystem = std::move(system);
    if (c.Measured.System != c.SelectedSystem)
        c.Measured = {};
    if (c.ViewSummary.System != c.SelectedSystem)
        c.ViewSummary = {};
}

const std::shared_ptr<const LSystem>& SelectedLSystem(const DrawingContext& c)
{
    return c.SelectedSystem;
}

const LSystem* RunningLSystem(const DrawingContext& c) { return c.RunningSystem; }

bool SetLSystemVariation(DrawingContext& c, std::string_view code)
{
    if (!IsVariationCode(code))
        return false;
    c.Variation = std::string(code);
    return true;
}

const std::string& LSystemVariation(const DrawingContext& c) { return c.Variation; }

bool SelectedLSystemHasChance(const DrawingContext& c)
{
    return c.SelectedSystem && c.SelectedSystem->HasChance();
}

void SetLSystemPanel(DrawingContext& c, int width, int height)
{
    const bool set = width > 0 && height > 0;
    c.LSystemPanelWidth = set ? width : 0;
    c.LSystemPanelHeight = set ? height : 0;
}

TurtlePlacement StartViewPlacement(const DrawingContext& c, const TurtleBounds& bounds)
{
    const TDrawState& s = c.State;
    const bool ownPanel = c.LSystemPanelWidth > 0;
    const int width = ownPanel ? c.LSystemPanelWidth : s.ViewWidth;
    const int height = ownPanel ? c.LSystemPanelHeight : s.ViewHeight;
    // One scale serves both axes: a panel of 800 by 600 gives 2 - 4 * 600 / 800 = -1.
    const double bottom = StartTop - (StartRight - StartLeft) * height / static_cast<double>(width);
    return FitTurtle(bounds, StartLeft, StartRight, bottom, StartTop, LSystemMargin);
}

void DrawSelectedLSystem()
{
    DrawingContext& c = Drawing();
    const std::shared_ptr<const LSystem> system = c.SelectedSystem; // alive to the end
    if (!system)
        return;
    const LSystem* before = std::exchange(c.RunningSystem, system.get());
    try {
        if (!c.Deep.Drawing ||
            !DrawInView(c, *system, StartViewPlacement(c, FullBoundsNow(c, system))))
            DrawLSystem(*system, StartViewPlacement(c, BoundsNow(c, system)));
    } catch (...) {
        c.RunningSystem = before;
        throw;
    }
    c.RunningSystem = before;
}
