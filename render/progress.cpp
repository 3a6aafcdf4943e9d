#include "progress.h"

#include "core/draw_state.h"
#include "core/lsystem_count.h"
#include "fractals.h"
#include "drawing_context.h"
#include "gl_api.h"
#include "lsystem_view.h"
#include "recorder.h"
#include "renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace {

// Levels counted on the side; beyond them the counts are extrapolated.
constexpr int CountedLevels = 5;

// One fractal's calls per level and primitives per depth, 1 to CountedLevels
// (index 0 unused).
struct Shape {
    std::array<double, CountedLevels + 1> calls{};
    std::array<double, CountedLevels + 1> primitives{};
};

// Draws the fractal at every counted depth into a counting recorder, in a
// context of its own: nothing let through, and whatever drawing is under way
// on this thread left as it was.
Shape CountShape(const FractalInfo& fractal)
{
    DrawingContext counting;
    InitDrawState(counting.State);
    const CurrentDrawing current(counting);
    Shape shape;
    for (int d = 1; d <= CountedLevels; ++d) {
        Recorder counter(GuaranteedStackEntries, false);
        counting.Bind(counter);
        counting.State.Depth = d;
        counting.ProgressLevel = d;
        counting.ProgressCalls = 0;
        fractal.Generator(1);
        shape.calls[d] = static_cast<double>(counting.ProgressCalls);
        shape.primitives[d] = static_cast<double>(counter.PrimitiveCount());
    }
    counting.Unbind();
    return shape;
}

// The shapes are facts about the 21 fractals, the same for every context:
// each is counted once, by whichever thread first asks for it, and never
// changes after.
const Shape* ShapeOf(int kind)
{
    const FractalInfo* fractal = FindFractal(kind);
    if (!fractal)
        return nullptr;
    static std::array<std::once_flag, Fractals.size()> counted;
    static std::array<Shape, Fractals.size()> shapes;
    const auto index = static_cast<std::size_t>(fractal - Fractals.data());
    std::call_once(counted[index], [&] { shapes[index] = CountShape(*fractal); });
    return &shapes[index];
}

// A count that grows from level to level as a constant plus a geometric
// series: from the last three counted values, the value at `n`.
double Extrapolate(const std::array<double, CountedLevels + 1>& counted, int n)
{
    if (n <= CountedLevels)
        return counted[static_cast<std::size_t>(std::max(n, 1))];
    const double last = counted[CountedLevels];
    const double step = counted[CountedLevels] - counted[CountedLevels - 1];
    const double stepBefore = counted[CountedLevels - 1] - counted[CountedLevels - 2];
    const double beyond = n - CountedLevels;
    if (step <= 0 || stepBefore <= 0)
        return last + step * beyond;
    const double growth = step / stepBefore;
    if (growth == 1.0)
        return last + step * beyond;
    return last + step * growth * (std::pow(growth, beyond) - 1.0) / (growth - 1.0);
}

// The L-system a drawing of LSystemKind in the context draws, or nullptr.
const LSystem* ShownLSystem(const DrawingContext& c)
{
    if (c.RunningSystem)
        return c.RunningSystem;
    return c.SelectedSystem.get();
}

} // namespace

void StartProgress(DrawingContext& c, int depth)
{
    c.ProgressLevel = std::max(depth, 1);
    c.ProgressCalls = 0;
}

void EndProgress(DrawingContext& c)
{
    c.ProgressLevel = 0;
    c.ProgressCalls = 0;
}

double DrawingProgress(const DrawingContext& c)
{
    if (c.ProgressLevel == 0)
        return 1.0;
    const double total = EstimatedCalls(c, c.Running, c.ProgressLevel);
    if (total <= 0)
        return 0.0;
    // The call in progress is not done yet.
    const double done = static_cast<double>(c.ProgressCalls) - 1.0;
    return std::clamp(done / total, 0.0, 1.0);
}

double EstimatedCalls(const DrawingContext& c, int kind, int level)
{
    if (kind == LSystemKind) {
        const LSystem* system = ShownLSystem(c);
        return system ? static_cast<double>(CountCommands(*system, level)) : 0.0;
    }
    const Shape* shape = ShapeOf(kind);
    if (!shape)
        return 0.0;
    if (level <= CountedLevels)
        return shape->calls[static_cast<std::size_t>(std::max(level, 1))];
    // The calls of a level are the children of the calls of the level above.
    const double growth = shape->calls[CountedLevels - 1] > 0
                              ? shape->calls[CountedLevels] / shape->calls[CountedLevels - 1]
                              : 1.0;
    return shape->calls[CountedLevels] * std::pow(growth, level - CountedLevels);
}

double EstimatedPrimitives(const DrawingContext& c, int kind, int depth)
{
    if (kind == LSystemKind) {
        const LSystem* system = ShownLSystem(c);
        return system ? static_cast<double>(CountSegments(*system, depth)) : 0.0;
    }
    const Shape* shape = ShapeOf(kind);
    return shape ? Extrapolate(shape->primitives, depth) : 0.0;
}
