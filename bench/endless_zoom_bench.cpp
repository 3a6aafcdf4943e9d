// Endless zoom in the window, drawn by OpenGL: for Koch 1, the Heighway
// dragon, the fern, Sierpinski's napkin and the collection's Hilbert curve,
// the paint at zooms 1, 1e-3, 1e-6, 1e-9 and 1e-12 about a point of the curve
// against the mode's start-view paint (target: at most 2×), and the mode's
// start-view paint against the fixed-depth paint of the same detail (the
// deepest level the mode reached; target: at most 1.5×), with the primitives
// each paint draws. Best of N paints (paintNow: the drawing, the flush and
// the swap).
//
//   uzorgrad_endless_zoom_bench [--runs N]      (on a display: bench/endless_zoom.sh)

#include "app/mainwindow.h"
#include "core/deep_view.h"
#include "core/draw_state.h"
#include "core/lsystem.h"
#include "export/drawing.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "render/progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>

namespace {

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int Runs = 5;

// The best of the runs, in ms.
double PaintMs(MainWindow& form)
{
    double best = 1e9;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        form.paintNow();
        best = std::min(best, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

// The primitives one paint draws, counted by a tap between the drawing and
// the window's target (not timed).
std::uint64_t PaintPrimitives(MainWindow& form)
{
    DrawingContext& c = form.drawing();
    GlApi* target = c.Target;
    DrawingTap tap(*target, 1u << 30, nullptr);
    c.Bind(tap);
    form.paintNow();
    c.Bind(*target);
    return tap.Primitives();
}

// The view `zoom` times the start width, the point at the pixel where the
// start view shows it.
void ZoomAbout(MainWindow& form, double x, double y, double zoom)
{
    DrawingContext& c = form.drawing();
    const DeepView start = DeepViewOf(c.State);
    const double pixel = DeepPixel(start, c.State);
    const double px = (x - start.Left()) / pixel, py = (start.Top() - y) / pixel;
    const double width = start.Width * zoom;
    const double newPixel = width / c.State.ViewWidth;
    c.Deep.View = {.BaseLeft = x - px * newPixel, .BaseTop = y + py * newPixel, .Width = width};
}

// The fern's stem curls to this point (as tests/test_endless_zoom.cpp works it out).
std::pair<double, double> FernTip()
{
    const double turn = static_cast<double>(-5.0f) * (std::numbers::pi / 180.0);
    const double k = static_cast<double>(0.83f);
    const double c = k * std::cos(turn), s = k * std::sin(turn);
    const double det = (1.0 - c) * (1.0 - c) + s * s;
    const double px = ((1.0 - c) * c - s * s) / det;
    const double py = ((1.0 - c) * s + s * c) / det;
    const double q = static_cast<double>(0.2f);
    const double r = std::numbers::sqrt2 / 2.0;
    const double fx = static_cast<double>(0.1f) + q * (r * px - r * py);
    const double fy = static_cast<double>(-0.2f) + q * (r * px + r * py);
    return {-1.0 + 2.0 * fx, 2.0 * fy};
}

} // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            Runs = std::max(1, std::atoi(argv[++i]));
    QApplication app(argc, argv);
    MainWindow form;
    form.show();
    Wait(500);

    const LSystemFile collection =
        ReadLSystemFile(UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l");
    const LSystem* hilbert = collection.Find("Hilbert");
    const auto [fernX, fernY] = FernTip();
    struct Case {
        const char* name;
        std::function<void()> choose;
        double x, y; // the point zoomed about; NaN: the L-system's start
    } cases[] = {
        {"koch1", [&] { form.chooseFractal(*FindFractal(1)); }, -1.0, 0.0},
        {"heighway-dragon", [&] { form.chooseFractal(*FindFractal(9)); }, -0.5, 0.0},
        {"fern", [&] { form.chooseFractal(*FindFractal(16)); }, fernX, fernY},
        {"sierpinski", [&] { form.chooseFractal(*FindFractal(8)); }, 0.0, 1.0},
        {"Hilbert", [&] { form.chooseLSystem(std::make_shared<const LSystem>(*hilbert)); }, NAN,
         NAN},
    };

    const TDrawState& s = form.drawing().State;
    std::printf("Endless zoom: paints of %d x %d pixels, best of %d\n", s.ViewWidth, s.ViewHeight,
                Runs);
    std::printf("%-16s %7s %6s %10s %12s %9s %s\n", "drawing", "zoom", "level", "paint ms",
                "primitives", "/ start", "");
    struct Start {
        const char* name;
        int level;
        double ms;
        std::uint64_t primitives;
    };
    std::vector<Start> starts;
    for (const Case& c : cases) {
        c.choose();
        form.setEndlessZoom(true);
        double x = c.x, y = c.y;
        if (std::isnan(x)) {
            const TurtlePlacement p =
                StartViewPlacement(form.drawing(), form.drawing().Measured.Bounds);
            x = p.OffsetX;
            y = p.OffsetY;
        }
        double startMs = 0;
        for (const double zoom : {1.0, 1e-3, 1e-6, 1e-9, 1e-12}) {
            if (zoom == 1.0)
                form.drawing().Deep.View = DeepViewOf(form.drawing().State);
            else
                ZoomAbout(form, x, y, zoom);
            form.paintNow(); // bounds measured, caches warm
            const double ms = PaintMs(form);
            const int level = form.drawing().Deep.Deepest;
            const std::uint64_t primitives = PaintPrimitives(form);
            if (zoom == 1.0) {
                startMs = ms;
                starts.push_back({c.name, level, ms, primitives});
            }
            const double ratio = ms / startMs;
            std::printf("%-16s %7.0e %6d %10.2f %12llu %9.2f %s\n", c.name, zoom, level, ms,
                        static_cast<unsigned long long>(primitives), ratio,
                        ratio <= 2.0 ? "met" : "MISSED");
        }
        form.setEndlessZoom(false);
    }

    std::printf("\nThe mode's start view against the fixed depth of the same detail\n");
    std::printf("%-16s %6s %6s %10s %12s %10s %12s %7s %s\n", "drawing", "level", "depth",
                "mode ms", "primitives", "fixed ms", "primitives", "ratio", "");
    for (std::size_t i = 0; i < starts.size(); ++i) {
        cases[i].choose();
        DrawingContext& c = form.drawing();
        // As deep as the mode reached, within the stack and 20 million primitives.
        int depth = std::min(starts[i].level, form.depthLimit());
        while (depth > 1 && EstimatedPrimitives(c, c.State.FractalKind, depth) > 2e7)
            --depth;
        c.State.Depth = depth;
        form.paintNow();
        const double ms = PaintMs(form);
        const std::uint64_t primitives = PaintPrimitives(form);
        const double ratio = starts[i].ms / ms;
        std::printf("%-16s %6d %6d %10.2f %12llu %10.2f %12llu %7.2f %s%s\n", starts[i].name,
                    starts[i].level, depth, starts[i].ms,
                    static_cast<unsigned long long>(starts[i].primitives), ms,
                    static_cast<unsigned long long>(primitives), ratio,
                    ratio <= 1.5 ? "met" : "MISSED",
                    depth < starts[i].level ? " (fixed depth capped)" : "");
    }
    return 0;
}
