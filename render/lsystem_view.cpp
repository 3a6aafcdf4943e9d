#include "lsystem_view.h"

#include "core/draw_state.h"

#include <utility>

namespace {

// The start view's world window, as InitDrawState sets it.
constexpr double StartLeft = -2.0;
constexpr double StartRight = 2.0;
constexpr double StartTop = 2.0;

// How often the bounds are measured again when the depth or the offset
// changed while they were measured (Escape, Enter or the bar in between).
constexpr int MaxMeasures = 4;

std::shared_ptr<const LSystem> Selected;
const LSystem* Running = nullptr;
int PanelWidth = 0; // 0: DrawState's
int PanelHeight = 0;

// The bounds of the last drawing, and what they were measured for.
struct MeasuredBounds {
    std::shared_ptr<const LSystem> System;
    int Depth = 0;
    double Offset = 0.0;
    TurtleBounds Bounds;
};
MeasuredBounds Measured;

TurtleBounds BoundsNow(const std::shared_ptr<const LSystem>& system)
{
    for (int attempt = 0;; ++attempt) {
        const int depth = DrawState.Depth;
        const double offset = DrawState.AngleOffset;
        if (Measured.System == system && Measured.Depth == depth && Measured.Offset == offset)
            return Measured.Bounds;
        const TurtleBounds bounds = MeasureLSystem(*system);
        const bool unchanged = DrawState.Depth == depth && DrawState.AngleOffset == offset;
        if (unchanged && Selected == system)
            Measured = {system, depth, offset, bounds};
        if (unchanged || attempt + 1 == MaxMeasures)
            return bounds;
    }
}

} // namespace

void SelectLSystem(std::shared_ptr<const LSystem> system)
{
    Selected = std::move(system);
    if (Measured.System != Selected)
        Measured = {};
}

const std::shared_ptr<const LSystem>& SelectedLSystem() { return Selected; }

const LSystem* RunningLSystem() { return Running; }

void SetLSystemPanel(int width, int height)
{
    const bool set = width > 0 && height > 0;
    PanelWidth = set ? width : 0;
    PanelHeight = set ? height : 0;
}

TurtlePlacement StartViewPlacement(const TurtleBounds& bounds)
{
    const TDrawState& s = DrawState;
    const int width = PanelWidth > 0 ? PanelWidth : s.ViewWidth;
    const int height = PanelWidth > 0 ? PanelHeight : s.ViewHeight;
    const double bottom =
        StartTop - (StartRight - StartLeft) * height / static_cast<double>(width);
    return FitTurtle(bounds, StartLeft, StartRight, bottom, StartTop, LSystemMargin);
}

void DrawSelectedLSystem()
{
    const std::shared_ptr<const LSystem> system = Selected; // alive to the end
    if (!system)
        return;
    struct RunningGuard {
        const LSystem* previous = Running;
        explicit RunningGuard(const LSystem* s) { Running = s; }
        ~RunningGuard() { Running = previous; }
    } running(system.get());
    const TurtlePlacement placement = StartViewPlacement(BoundsNow(system));
    DrawLSystem(*system, placement);
}
