/*
 * Times the window's paint with smoothing on and off for each chosen fractal and prints a table
 * row with the two times and their ratio. MeasureSmoothing writes kind, angle and depth into the
 * form's own drawing state, sizes the number of repeats from one timed paint, and lets PaintMs
 * average that many. The smoothing setting is put back at the end; kind, angle and depth stay as
 * the last row left them.
 */
#include "smoothing_bench.h"

#include "app/mainwindow.h"
#include "app/pump.h"
#include "core/draw_state.h"
#include "render/fractals.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace {

double PaintMs(MainWindow& form, int repeats)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        form.paintNow();
    // One glFinish after all the repeats: without it the clock could stop while queued drawing was
    // still to be done.
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
               .count() /
           repeats;
}

} // namespace

void MeasureSmoothing(MainWindow& form, const std::vector<int>& kinds, int runs,
                      const std::function<int(int kind)>& depthOf)
{
    const bool wasSmooth = form.smoothing();
    form.setSmoothing(true);
    const int samples = form.smoothSamples();
    form.setSmoothing(false);
    std::printf("8. Smoothing (target: the smooth paint at most 3 x the plain one): paintNow and "
                "glFinish,\n   best of %d, smooth and plain in turns; %d samples a pixel%s\n",
                runs, samples, samples < 2 ? " (none offered: both plain)" : "");
    std::printf("   kind fractal          depth  plain ms  smooth ms  ratio\n");
    for (const FractalInfo& info : Fractals) {
        if (!kinds.empty() && std::ranges::find(kinds, info.Kind) == kinds.end())
            continue;
        const int depth = depthOf(info.Kind);
        TDrawState& state = form.drawing().State;
        state.FractalKind = info.Kind;
        state.AngleOffset = 0.0;
        state.Depth = depth;
        form.paintNow();
        const auto start = std::chrono::steady_clock::now();
        form.paintNow();
        glFinish();
        const double once =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // Enough paints for about 20 ms a measurement: a 4 ms paint is repeated 5 times, one of
        // over 20 ms once. The floor of 0.001 ms keeps the quotient finite.
        const int repeats = std::clamp(static_cast<int>(20.0 / std::max(once, 1e-3)), 1, 1000);
        double best[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        for (int run = 0; run < 2 * runs; ++run) {
            // Runs 0 to 3 go smooth, plain, plain, smooth.
            const bool smooth = (run % 2 == 0) == (run / 2 % 2 == 0); // which goes first alternates
            form.setSmoothing(smooth);
            form.paintNow(); // the framebuffer made, outside the timing
            best[smooth ? 1 : 0] = std::min(best[smooth ? 1 : 0], PaintMs(form, repeats));
        }
        form.setSmoothing(false);
        std::printf("   %4d %-16s %5d %9.2f %10.2f %6.2f\n", info.Kind, info.Slug, depth, best[0],
                    best[1], best[1] / best[0]);
    }
    form.setSmoothing(wasSmooth);
}
