/*
 * Holds a context's choice of L-system and draws it fitted to the start view. A drawing first gets
 * the system's bounds, from the context's Measured or from a walk that draws nothing, turns them
 * into a scale and offset, and then walks again to draw. Both walks handle window events, so the
 * selection, depth and angle offset can change under them; the drawing therefore holds its own
 * reference to the system, and bounds are kept only if nothing changed.
 */
#include "lsystem_view.h"

#include "core/draw_state.h"
#include "drawing_context.h"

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
        if (measured.System == system && measured.Depth == depth && measured.Offset == offset)
            return measured.Bounds;
        const TurtleBounds bounds = MeasureLSystem(*system);
        const bool unchanged = c.State.Depth == depth && c.State.AngleOffset == offset;
        if (unchanged && c.SelectedSystem == system)
            c.Measured = {system, depth, offset, bounds};
        // The fourth measurement is used even if it is out of date, so steady changes cannot hold
        // up the drawing for ever.
        if (unchanged || attempt + 1 == MaxMeasures)
            return bounds;
    }
}

} // namespace

void SelectLSystem(DrawingContext& c, std::shared_ptr<const LSystem> system)
{
    c.SelectedSystem = std::move(system);
    // Selecting the same system again keeps its bounds.
    if (c.Measured.System != c.SelectedSystem)
        c.Measured = {};
}

const std::shared_ptr<const LSystem>& SelectedLSystem(const DrawingContext& c)
{
    return c.SelectedSystem;
}

const LSystem* RunningLSystem(const DrawingContext& c) { return c.RunningSystem; }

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
    // The previous value is put back on both ways out, so a drawing nested in another leaves the
    // outer one's system in place.
    const LSystem* before = std::exchange(c.RunningSystem, system.get());
    try {
        DrawLSystem(*system, StartViewPlacement(c, BoundsNow(c, system)));
    } catch (...) {
        c.RunningSystem = before;
        throw;
    }
    c.RunningSystem = before;
}
