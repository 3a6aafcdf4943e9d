// The benchmark's bare probe: the least a Qt program with an OpenGL window
// does before its first picture. A QApplication, one top-level QWindow with
// its own QOpenGLContext, and at the first expose a clear, one line and a
// buffer swap.
// Prints "name=value" fields for uzorgrad_bench, which spawns it and passes
// the spawn time in UZORGRAD_BENCH_SPAWNED_NS (CLOCK_MONOTONIC nanoseconds),
// as it does for the start-up probe; our first swap is measured against it.

#include "bench_util.h"

#include <QApplication>
#include <QExposeEvent>
#include <QOpenGLContext>
#include <QTimer>
#include <QWindow>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

namespace {

using bench::Ms;
using bench::NowNs;

class BareWindow final : public QWindow {
public:
    BareWindow()
    {
        setSurfaceType(QSurface::OpenGLSurface);
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
        setFormat(format);
        resize(300, 300);
        create();
        context_.setFormat(format);
        context_.create();
    }

    std::int64_t firstSwapAt = 0;

protected:
    void exposeEvent(QExposeEvent*) override
    {
        if (!isExposed() || firstSwapAt || !context_.makeCurrent(this))
            return;
        glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // One line 2 pixels wide: llvmpipe builds its line rasteriser when
        // the first line is drawn, which every real first picture pays for.
        glLineWidth(2.0f);
        glColor3f(0.0f, 0.0f, 1.0f);
        glBegin(GL_LINES);
        glVertex2f(-0.5f, 0.0f);
        glVertex2f(0.5f, 0.0f);
        glEnd();
        context_.swapBuffers(this);
        firstSwapAt = NowNs();
    }

private:
    QOpenGLContext context_;
};

} // namespace

int main(int argc, char* argv[])
{
    const std::int64_t mainAt = NowNs();
    const char* spawned = std::getenv("UZORGRAD_BENCH_SPAWNED_NS");
    const std::int64_t spawnedAt = spawned ? std::atoll(spawned) : mainAt;

    QApplication app(argc, argv);
    const std::int64_t applicationAt = NowNs();
    BareWindow window;
    const std::int64_t windowAt = NowNs();
    window.show();
    const std::int64_t shownAt = NowNs();

    bool timedOut = false;
    QTimer::singleShot(10'000, [&timedOut] { timedOut = true; });
    while (!window.firstSwapAt && !timedOut)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (timedOut) {
        std::printf("first_swap_ms=-1\n");
        return 1;
    }
    std::printf("main_ms=%.3f application_ms=%.3f form_ms=%.3f shown_ms=%.3f first_swap_ms=%.3f\n",
                Ms(mainAt - spawnedAt), Ms(applicationAt - spawnedAt), Ms(windowAt - spawnedAt),
                Ms(shownAt - spawnedAt), Ms(window.firstSwapAt - spawnedAt));
    return 0;
}
