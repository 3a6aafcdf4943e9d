// The benchmark's start-up probe: starts as the program's main() does, notes
// when the first buffer swap has happened, then draws Koch 1 at growing depths
// and notes the memory after each drawing. Prints "name=value" fields for
// uzorgrad_bench, which spawns it and passes the spawn time in
// UZORGRAD_BENCH_SPAWNED_NS (CLOCK_MONOTONIC nanoseconds).
//
// UZORGRAD_PROBE_MODE picks a variant:
//   (unset)   as above; the drawings go through paintNow
//   gl-first  creates and drops an OpenGL context before the window, timed,
//             so that loading the OpenGL driver is seen on its own
//   floor     the drawings are the same OpenGL calls replayed by a bare loop

#include "bench_util.h"
#include "gl_stream.h"

#include "app/glsurface.h"
#include "app/mainwindow.h"
#include "app/program_icon.h"
#include "core/draw_state.h"
#include "render/renderer.h"

#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTimer>

#include <GL/gl.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <string>

// ---- Counting every operator new of the process ------------------------------------

namespace {
std::atomic<long> NewCalls{0};
} // namespace

void* operator new(std::size_t size)
{
    NewCalls.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using bench::Ms;
using bench::NowNs;
using bench::StatusKb;

std::int64_t SpawnedAt()
{
    const char* value = std::getenv("UZORGRAD_BENCH_SPAWNED_NS");
    return value ? std::atoll(value) : 0;
}

bool Mode(const char* name)
{
    const char* mode = std::getenv("UZORGRAD_PROBE_MODE");
    return mode && std::strcmp(mode, name) == 0;
}

// Loads the OpenGL driver by creating, using and dropping a context.
void CreateThrowawayContext()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    context.create();
    if (context.makeCurrent(&surface)) {
        glGetString(GL_RENDERER);
        context.doneCurrent();
    }
}

// One drawing of Koch 1 at the depth, through paintNow or as a bare replay
// of its OpenGL calls, with the memory before and after.
void DrawAndReport(MainWindow& form, int depth, bool floor, const char* suffix = "")
{
    form.drawing().State.FractalKind = 1;
    form.drawing().State.Depth = depth;
    GlStream stream;
    if (floor) {
        GlApi& formGl = *form.drawing().Target;
        GlStreamRecorder recorder(stream);
        form.drawing().Bind(recorder);
        DrawFractal(form.drawing());
        form.drawing().Bind(formGl);
    }

    const long newsBefore = NewCalls.load();
    const auto heapBefore = static_cast<long long>(mallinfo2().uordblks);
    const long rssBefore = StatusKb("VmRSS");
    const std::int64_t t0 = NowNs();
    if (floor) {
        form.surface()->renderContext()->makeCurrent(form.surface());
        const TDrawState& s = form.drawing().State;
        glViewport(s.MarginLeft, s.MarginBottom, s.ViewWidth, s.ViewHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        glPushMatrix();
        glOrtho(s.WorldLeft, s.WorldRight, s.WorldBottom, s.WorldTop, -1.0, 1.0);
        ReplayStream(stream);
        glPopMatrix();
        form.surface()->renderContext()->swapBuffers(form.surface());
    } else {
        form.paintNow();
    }
    const std::int64_t t1 = NowNs();
    const long news = NewCalls.load() - newsBefore;
    const auto heapDelta = static_cast<long long>(mallinfo2().uordblks) - heapBefore;
    std::string p = "d";
    p.append(std::to_string(depth)).append(suffix).append("_");
    std::printf("%sprims=%.0f %srss_kb=%ld %srss_delta_kb=%ld %shwm_kb=%ld %snews=%ld "
                "%sheap_delta=%lld %sms=%.3f\n",
                p.c_str(), std::pow(4.0, depth), p.c_str(), StatusKb("VmRSS"), p.c_str(),
                StatusKb("VmRSS") - rssBefore, p.c_str(), StatusKb("VmHWM"), p.c_str(), news,
                p.c_str(), heapDelta, p.c_str(), Ms(t1 - t0));
}

} // namespace

int main(int argc, char* argv[])
{
    const std::int64_t mainAt = NowNs();
    const std::int64_t spawnedAt = SpawnedAt() ? SpawnedAt() : mainAt;

    // As the program's main(): the application, its icon, the main form, show.
    QApplication app(argc, argv);
    const std::int64_t applicationAt = NowNs();
    QApplication::setWindowIcon(ProgramIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("uzorgrad"));
    const std::int64_t iconAt = NowNs();
    if (Mode("gl-first"))
        CreateThrowawayContext();
    const std::int64_t glAt = NowNs();
    MainWindow window;
    const std::int64_t formAt = NowNs();
    window.show();
    const std::int64_t shownAt = NowNs();

    bool timedOut = false;
    QTimer::singleShot(10'000, [&timedOut] { timedOut = true; });
    while (window.surface()->swapCount() == 0 && !timedOut)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const std::int64_t swapAt = NowNs();
    if (timedOut) {
        std::printf("first_swap_ms=-1\n");
        return 1;
    }
    std::printf("main_ms=%.3f application_ms=%.3f icon_ms=%.3f gl_ms=%.3f form_ms=%.3f "
                "shown_ms=%.3f first_swap_ms=%.3f\n",
                Ms(mainAt - spawnedAt), Ms(applicationAt - spawnedAt), Ms(iconAt - spawnedAt),
                Ms(glAt - spawnedAt), Ms(formAt - spawnedAt), Ms(shownAt - spawnedAt),
                Ms(swapAt - spawnedAt));
    std::printf("start_rss_kb=%ld start_hwm_kb=%ld\n", StatusKb("VmRSS"), StatusKb("VmHWM"));
    if (Mode("gl-first"))
        return 0;

    // Koch 1 at depth 6, 8 and 10: 4 096, 65 536 and 1 048 576 segments;
    // then at depth 6 again, to see what the large drawing left behind.
    window.paintNow(); // the first paint after start-up draws no fractal
    for (const int depth : {6, 8, 10})
        DrawAndReport(window, depth, Mode("floor"));
    DrawAndReport(window, 6, Mode("floor"), "b");
    return 0;
}
