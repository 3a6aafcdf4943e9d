// A whole drawing of an L-system on the Recorder, as the viewer draws kind 22:
// the turtle reads exactly what the counts say, its brackets balance, the
// matrix stack is left as it was found, and every vertex is finite (the
// turtle holds them within ±1e30 of its plane); drawn for a view, it draws
// no more than in full, and everything when the whole plane is in view. A
// system with chance in its rules is drawn in a variant the input chooses:
// within its counts, which bound every variant, and the same variant each
// time, in full and for the whole plane.

#include "fuzz_targets.h"

#include "core/draw_state.h"
#include "core/lsystem.h"
#include "core/lsystem_count.h"
#include "core/variation.h"
#include "render/drawing_context.h"
#include "render/lsystem_turtle.h"
#include "render/lsystem_view.h"
#include "render/recorder.h"
#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The largest drawing of one input, in commands read: small enough for
// hundreds of inputs a second. The depth limits themselves are the reader's
// (FuzzLSystemFile checks them).
constexpr std::uint64_t DrawingBudget = 20'000;

} // namespace

void FuzzLSystemDrawing(std::string_view input)
{
    if (input.size() < 3)
        return;
    const auto pick = [input](std::size_t i) { return static_cast<unsigned char>(input[i]); };
    const LSystemFile file = ParseLSystems(input.substr(3), "fuzz.l");
    if (file.Systems.empty())
        return;
    const auto system =
        std::make_shared<const LSystem>(file.Systems[pick(0) % file.Systems.size()]);
    const int depth = std::min(1 + pick(1) % system->DeepestDepth,
                               std::max(1, DeepestDepthWithin(*system, DrawingBudget)));
    const std::uint64_t commands = CountCommands(*system, depth);
    if (commands > DrawingBudget)
        return;

    DrawingContext context;
    TDrawState& s = context.State;
    InitDrawState(s);
    SetClientSize(s, 300, 281);
    s.FirstPaintDone = true;
    s.FractalKind = LSystemKind;
    s.Depth = depth;
    s.AngleOffset = pick(2) * (360.0 / 255.0) - 180.0;
    SelectLSystem(context, system);
    const bool chance = system->HasChance();
    FUZZ_CHECK(SetLSystemVariation(context, VariationOfNumber(1 + pick(1) * 256u + pick(2))));
    Recorder recorder;
    context.Bind(recorder);
    DrawFractal(context);

    FUZZ_CHECK(!s.Busy && RunningKind(context) == 0 && RunningLSystem(context) == nullptr);
    FUZZ_CHECK(recorder.StackDepth() == 1);
    FUZZ_CHECK(!recorder.StackOverflowed() && !recorder.StackUnderflowed());
    FUZZ_CHECK(!recorder.BeginEndMismatch());
    std::uint64_t segments = 0;
    for (const RecordedPrimitive& p : recorder.Primitives()) {
        FUZZ_CHECK(p.mode == PrimitiveMode::LineStrip && p.vertices.size() >= 2);
        segments += p.vertices.size() - 1;
        for (const Vec2& v : p.vertices)
            FUZZ_CHECK(std::isfinite(v.x) && std::isfinite(v.y));
    }
    FUZZ_CHECK(chance ? segments <= CountSegments(*system, depth)
                      : segments == CountSegments(*system, depth));

    TurtleStats stats;
    const CurrentDrawing current(context);
    MeasureLSystem(*system, &stats);
    FUZZ_CHECK(chance ? stats.Commands <= commands : stats.Commands == commands);
    FUZZ_CHECK(stats.Segments == segments);
    FUZZ_CHECK(stats.Pushes == stats.Pops);

    // Drawn for a view: with the whole plane in view and no pixel, every
    // segment, passing over only what draws nothing; with a box about the
    // middle and a coarse pixel, no more, and all finite.
    Recorder viewRecorder;
    context.Bind(viewRecorder);
    const TurtleView plane{-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL, 0.0};
    const TurtleStats whole = DrawLSystemInView(*system, {}, plane, depth);
    FUZZ_CHECK(whole.Segments == segments && whole.Commands <= stats.Commands);
    const TurtleBounds b = MeasureLSystem(*system);
    const double w = b.MaxX - b.MinX;
    const double h = b.MaxY - b.MinY;
    const TurtleView box{b.MinX + w / 3, b.MinY + h / 3, b.MaxX - w / 3, b.MaxY - h / 3,
                         LSystemReach(*system, depth) / 64};
    viewRecorder.ClearRecording();
    const TurtleStats part = DrawLSystemInView(*system, {}, box, depth);
    FUZZ_CHECK(part.Segments <= segments && part.Commands <= commands);
    FUZZ_CHECK(part.DeepestLevel <= depth);
    for (const RecordedPrimitive& p : viewRecorder.Primitives())
        for (const Vec2& v : p.vertices)
            FUZZ_CHECK(std::isfinite(v.x) && std::isfinite(v.y));
    FUZZ_CHECK(!viewRecorder.BeginEndMismatch() && viewRecorder.StackDepth() == 1);
    context.Unbind();
}

UZORGRAD_FUZZ_ENTRY(FuzzLSystemDrawing)
