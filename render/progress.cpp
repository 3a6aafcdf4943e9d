#include "progress.h"

#include "core/draw_state.h"
#include "core/lsystem_count.h"
#include "fractals.h"
#include "gl_api.h"
#include "lsystem_view.h"
#include "recorder.h"
#include "renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

int detail::ProgressLevel = 0;
std::uint64_t detail::ProgressCalls = 0;

namespace {

// Levels counted on the side; beyond them the counts are extrapolated.
constexpr int CountedLevels = 5;

// One fractal's calls per level and primitives per depth, 1 to CountedLevels
// (index 0 unused).
struct Shape {
    std::array<double, CountedLevels + 1> calls{};
    std::array<double, CountedLevels + 1> primitives{};
};

// Draws the fractal at every counted depth into a counting recorder, with
// nothing let through and the drawing state, the bound target and the
// progress of a running drawing left as they were.
Shape CountShape(const FractalInfo& fractal)
{
    const PumpPause quiet;
    GlApi& bound = BoundGl();
    const int depth = DrawState.Depth;
    const int level = detail::ProgressLevel;
    const std::uint64_t calls = detail::ProgressCalls;

    Shape shape;
    for (int d = 1; d <= CountedLevels; ++d) {
        Recorder counter(32, false);
        BindGl(counter);
        DrawState.Depth = d;
        detail::ProgressLevel = d;
        detail::ProgressCalls = 0;
        fractal.Generator(1);
        shape.calls[d] = static_cast<double>(detail::ProgressCalls);
        shape.primitives[d] = static_cast<double>(counter.PrimitiveCount());
    }

    BindGl(bound);
    DrawState.Depth = depth;
    detail::ProgressLevel = level;
    detail::ProgressCalls = calls;
    return shape;
}

const Shape* ShapeOf(int kind)
{
    static std::map<int, Shape> shapes;
    if (const auto known = shapes.find(kind); known != shapes.end())
        return &known->second;
    const FractalInfo* fractal = FindFractal(kind);
    if (!fractal)
        return nullptr;
    return &shapes.emplace(kind, CountShape(*fractal)).first->second;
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

int ProgressKind = 0;

// The L-system a drawing of LSystemKind draws, or nullptr.
const LSystem* ShownLSystem()
{
    if (const LSystem* running = RunningLSystem())
        return running;
    return SelectedLSystem().get();
}

} // namespace

void StartProgress(int kind, int depth)
{
    ProgressKind = kind;
    detail::ProgressLevel = std::max(depth, 1);
    detail::ProgressCalls = 0;
}

void EndProgress()
{
    ProgressKind = 0;
    detail::ProgressLevel = 0;
    detail::ProgressCalls = 0;
}

double DrawingProgress()
{
    if (detail::ProgressLevel == 0)
        return 1.0;
    const double total = EstimatedCalls(ProgressKind, detail::ProgressLevel);
    if (total <= 0)
        return 0.0;
    // The call in progress is not done yet.
    const double done = static_cast<double>(detail::ProgressCalls) - 1.0;
    return std::clamp(done / total, 0.0, 1.0);
}

double EstimatedCalls(int kind, int level)
{
    if (kind == LSystemKind) {
        const LSystem* system = ShownLSystem();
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

double EstimatedPrimitives(int kind, int depth)
{
    if (kind == LSystemKind) {
        const LSystem* system = ShownLSystem();
        return system ? static_cast<double>(CountSegments(*system, depth)) : 0.0;
    }
    const Shape* shape = ShapeOf(kind);
    return shape ? Extrapolate(shape->primitives, depth) : 0.0;
}
