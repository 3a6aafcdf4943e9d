// The bend played: frames a second in the window while "Анимировать угол"
// plays, for Koch 1, the Heighway dragon and an L-system (Hilbert) at the
// depths whose paint is nearest 20, 50 and 200 ms, beside the paint at a new
// angle, which is what a frame costs (the dragon, which the bar does not
// bend, has nothing to play); and uzorgrad-render's time a frame of an
// animation against one PNG export of the same drawing.
// Run it with bench/animation.sh.

#include "app/angle_animation.h"
#include "app/glsurface.h"
#include "app/mainwindow.h"
#include "core/draw_state.h"
#include "core/lsystem.h"
#include "render/fractals.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The best of three paints at the depth, in ms.
double PaintMs(MainWindow& form, int depth)
{
    form.drawing().State.Depth = depth;
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        form.paintNow();
        best = std::min(best, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

// The best of three paints, each at an angle one step of the bar from the
// last, as the animation's frames are drawn, in ms: an L-system measures its
// bounds once more at every new angle.
double NewAnglePaintMs(MainWindow& form)
{
    QScrollBar* bar = form.angleBar();
    const int start = bar->value();
    const int step = start < bar->maximum() ? 1 : -1;
    double best = 1e9;
    for (int i = 1; i <= 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        bar->setValue(start + (i % 2) * step); // paints at once
        best = std::min(best, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    bar->setValue(start);
    return best;
}

// The depth whose paint is nearest `targetMs` on a log scale.
int DepthFor(MainWindow& form, double targetMs, int limit, double& ms)
{
    int bestDepth = 1;
    double bestDistance = 1e9;
    for (int depth = 1; depth <= limit; ++depth) {
        const double t = PaintMs(form, depth);
        const double distance = std::fabs(std::log(t / targetMs));
        if (distance < bestDistance) {
            bestDistance = distance;
            bestDepth = depth;
            ms = t;
        }
        if (t > targetMs * 4)
            break;
    }
    form.drawing().State.Depth = bestDepth;
    return bestDepth;
}

double ExportSeconds(const QStringList& args)
{
    QTemporaryDir dir;
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(UZORGRAD_RENDER_EXE), args);
    process.waitForFinished(600000);
    if (process.exitCode() != 0)
        std::fprintf(stderr, "export failed: %s\n", process.readAllStandardError().constData());
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    MainWindow form;
    form.show();
    Wait(500);

    const LSystemFile collection =
        ReadLSystemFile(UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l");
    const LSystem* hilbert = collection.Find("Hilbert");
    struct Case {
        const char* name;
        const char* exportArgs; // what uzorgrad-render draws the same with
        std::function<void()> choose;
    } cases[] = {
        {"koch1", "--kind koch1", [&] { form.chooseFractal(*FindFractal(1)); }},
        {"heighway-dragon", "--kind heighway-dragon", [&] { form.chooseFractal(*FindFractal(9)); }},
        {"Hilbert (L-system)",
         "--lsystem " UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l --name Hilbert",
         [&] { form.chooseLSystem(std::make_shared<const LSystem>(*hilbert)); }},
    };

    std::printf("Window: frames a second while the bend plays (%d s of play each)\n", 4);
    std::printf("%-20s %6s %9s %9s %10s %10s %10s\n", "drawing", "depth", "paint ms", "new-angle",
                "fps", "1000/new", "bar steps/s");
    struct Measured {
        const Case* c;
        int depth;
    };
    std::vector<Measured> measured;
    for (const Case& c : cases) {
        for (const double target : {20.0, 50.0, 200.0}) {
            c.choose();
            Wait(100);
            double ms = 0;
            const int depth = DepthFor(form, target, form.depthLimit(), ms);
            if (target == 50.0)
                measured.push_back({&c, depth});
            if (!form.findChild<QAction*>(QStringLiteral("AnimateAngle"))->isEnabled()) {
                std::printf("%-20s %6d %9.1f   the bar does not bend it: nothing to play\n", c.name,
                            depth, ms);
                continue;
            }
            const double newAngleMs = NewAnglePaintMs(form);
            QScrollBar* bar = form.angleBar();
            const double barSteps =
                (bar->maximum() - bar->minimum()) * 1000.0 / AngleAnimation::SweepMs;
            const int swaps = form.surface()->swapCount();
            form.toggleAnimation();
            QElapsedTimer clock;
            clock.start();
            Wait(4000);
            const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
            const int frames = form.surface()->swapCount() - swaps;
            form.toggleAnimation();
            std::printf("%-20s %6d %9.1f %9.1f %10.1f %10.1f %10.1f\n", c.name, depth, ms,
                        newAngleMs, frames / seconds, 1000.0 / newAngleMs, barSteps);
            std::fflush(stdout);
        }
    }

    std::printf("\nuzorgrad-render: an animation's time a frame against one PNG (the 50 ms depths,"
                " 280x231, 50 frames)\n");
    std::printf("%-20s %6s %9s %11s %11s %8s %8s\n", "drawing", "depth", "png s", "gif s/frame",
                "webp s/fr.", "gif/png", "webp/png");
    for (const Measured& m : measured) {
        QStringList base = QString::fromUtf8(m.c->exportArgs).split(' ');
        base << "--depth" << QString::number(m.depth) << "--angle"
             << "0";
        const double png = ExportSeconds(base + QStringList{"--out", "a.png"});
        const QStringList anim{"--angle-to", "60", "--frames", "50"};
        const double gif = ExportSeconds(base + anim + QStringList{"--out", "a.gif"}) / 50;
        const double webp = ExportSeconds(base + anim + QStringList{"--out", "a.webp"}) / 50;
        std::printf("%-20s %6d %9.3f %11.3f %11.3f %8.2f %8.2f\n", m.c->name, m.depth, png, gif,
                    webp, gif / png, webp / png);
        std::fflush(stdout);
    }
    return 0;
}
