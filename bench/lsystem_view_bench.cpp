// The L-system turtle drawing only what a view shows, against the full
// drawing, on a counting Recorder (no display, no OpenGL): the collection's
// Hilbert curve in full at depth 12, and for a panel of 512 pixels at the
// start view and zoomed in about a point of the curve, with the rewriting
// capped at 12, 30 and 60 levels. Prints segments drawn, characters read, the
// deepest level and the best time of the runs.
//
//   uzorgrad_lsystem_view_bench [--runs N]

#include "core/draw_state.h"
#include "core/lsystem.h"
#include "render/drawing_context.h"
#include "render/lsystem_turtle.h"
#include "render/recorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr double PanelPixels = 512.0;

struct Figure {
    TurtleStats stats;
    double seconds = HUGE_VAL;
};

Figure Best(int runs, const std::function<TurtleStats()>& draw)
{
    Figure f;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f.stats = draw();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        f.seconds = std::min(f.seconds, took.count());
    }
    return f;
}

void Print(const char* what, const Figure& f, double fullSeconds)
{
    std::printf("%-44s %12llu %12llu %6d %11.4f %9.5f\n", what,
                static_cast<unsigned long long>(f.stats.Segments),
                static_cast<unsigned long long>(f.stats.Commands), f.stats.DeepestLevel,
                f.seconds * 1e3, f.seconds / fullSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));

    const LSystemFile file = ReadLSystemFile(UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l");
    const LSystem* hilbert = file.Find("Hilbert");
    if (!hilbert) {
        std::fprintf(stderr, "no Hilbert curve in the collection\n%s", file.ErrorText().c_str());
        return 1;
    }
    DrawingContext context;
    InitDrawState(context.State);
    Recorder counter(GuaranteedStackEntries, false);
    context.Bind(counter);
    const CurrentDrawing current(context);

    std::printf("Hilbert curve, panel of %.0f pixels, counting Recorder, best of %d runs\n",
                PanelPixels, runs);
    std::printf("%-44s %12s %12s %6s %11s %9s\n", "drawing", "segments", "characters", "level",
                "ms", "of full");
    context.State.Depth = 12;
    const Figure full = Best(runs, [&] { return DrawLSystem(*hilbert, {}); });
    Print("full, depth 12", full, full.seconds);
    const TurtleView plane{-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL, 0.0};
    Print("in view, cap 12, whole plane, no pixel",
          Best(runs, [&] { return DrawLSystemInView(*hilbert, {}, plane, 12); }), full.seconds);

    // The curve rewritten L times fills [0, 2^L - 1] × [-(2^L - 1), 0]; it
    // passes through every point of the grid there, this one among them.
    for (const int cap : {12, 30, 60}) {
        const double side = std::ldexp(1.0, cap) - 1.0;
        const double px = std::round(0.3 * side);
        const double py = -std::round(0.6 * side);
        for (const double zoom : {1.0, 1e-3, 1e-6, 1e-9, 1e-12}) {
            if ((cap == 12 && zoom < 1e-3) || (cap == 30 && zoom < 1e-9) ||
                (cap == 60 && zoom > 1e-9 && zoom < 1.0))
                continue;
            const double width = side * zoom;
            const double cx = zoom == 1.0 ? side / 2 : px;
            const double cy = zoom == 1.0 ? -side / 2 : py;
            const TurtleView view{cx - width / 2, cy - width / 2, cx + width / 2, cy + width / 2,
                                  width / PanelPixels};
            const Figure f = Best(runs, [&] { return DrawLSystemInView(*hilbert, {}, view, cap); });
            char what[64];
            std::snprintf(what, sizeof what, "in view, cap %d, zoom %g", cap, zoom);
            Print(what, f, full.seconds);
        }
    }
    context.Unbind();
    return 0;
}
