// An L-system with chance in its rules against one without, drawing the same
// segments, in one run: the turtle's cost of choosing (a key per rewritten
// symbol, a choice among the alternatives). The two systems have the same
// shape, X = F[+X]F[-X]X, the stochastic one with its brackets' turns
// swapped in one of two alternatives, so every variant draws the segments of
// the deterministic one. Drawn in full at a depth and for a view down to a
// pixel, on a counting Recorder (no display, no OpenGL); the runs of the two
// alternate, and the best of each is kept.
//
//   uzorgrad_lsystem_chance_bench [--runs N] [--depth D]

#include "core/draw_state.h"
#include "core/lsystem.h"
#include "render/drawing_context.h"
#include "render/lsystem_turtle.h"
#include "render/lsystem_view.h"
#include "render/recorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

const char* const Systems = R"(
Fixed {
  Angle 14
  Axiom \90X
  X=F[+X]F[-X]X
  F=FF
}
ByChance {
  Angle 14
  Axiom \90X
  X(1)=F[+X]F[-X]X
  X(1)=F[-X]F[+X]X
  F=FF
}
)";

struct Figure {
    TurtleStats stats;
    double seconds = HUGE_VAL;
};

void Time(Figure& f, const std::function<TurtleStats()>& draw)
{
    const auto start = std::chrono::steady_clock::now();
    f.stats = draw();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    f.seconds = std::min(f.seconds, took.count());
}

void Print(const char* what, const Figure& fixed, const Figure& chance)
{
    std::printf("%-28s %12llu %12llu %10.2f %10.2f %7.3f\n", what,
                static_cast<unsigned long long>(fixed.stats.Segments),
                static_cast<unsigned long long>(chance.stats.Segments), fixed.seconds * 1e3,
                chance.seconds * 1e3, chance.seconds / fixed.seconds);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 7;
    int depth = 9;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--depth") == 0 && i + 1 < argc)
            depth = std::clamp(std::atoi(argv[++i]), 1, 12);
    }
    const LSystemFile file = ParseLSystems(Systems, "bench.l");
    const LSystem* fixed = file.Find("Fixed");
    const LSystem* chance = file.Find("ByChance");
    if (!fixed || !chance) {
        std::fprintf(stderr, "%s", file.ErrorText().c_str());
        return 1;
    }
    DrawingContext context;
    InitDrawState(context.State);
    SetLSystemVariation(context, "KTX");
    Recorder counter(GuaranteedStackEntries, false);
    context.Bind(counter);
    const CurrentDrawing current(context);

    // For a view: the whole plane, a pixel of 1/2048 of the drawing's reach.
    const auto inView = [&](const LSystem& s) {
        const double reach = LSystemReach(s, DeepLSystemLevels);
        const TurtleView view{-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL, reach / 2048.0};
        return DrawLSystemInView(s, {}, view, DeepLSystemLevels);
    };
    Figure fullFixed, fullChance, viewFixed, viewChance;
    for (int i = 0; i < runs; ++i) {
        context.State.Depth = depth;
        Time(fullFixed, [&] { return DrawLSystem(*fixed, {}); });
        Time(fullChance, [&] { return DrawLSystem(*chance, {}); });
        Time(viewFixed, [&] { return inView(*fixed); });
        Time(viewChance, [&] { return inView(*chance); });
    }
    std::printf("X = F[+X]F[-X]X against its two alternatives, code KTX, best of %d runs\n", runs);
    std::printf("%-28s %12s %12s %10s %10s %7s\n", "drawing", "segments", "by chance", "ms",
                "ms chance", "ratio");
    char what[64];
    std::snprintf(what, sizeof what, "in full at depth %d", depth);
    Print(what, fullFixed, fullChance);
    Print("for a view, 2048 pixels", viewFixed, viewChance);
    const bool same = fullFixed.stats.Segments == fullChance.stats.Segments &&
                      viewFixed.stats.Segments == viewChance.stats.Segments;
    if (!same)
        std::printf("the segments differ: the figures do not compare\n");
    return same ? 0 : 1;
}
