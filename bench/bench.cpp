// Uzorgrad's benchmark. Runs the real main window on the display it is given
// (bench/run.sh starts a virtual one) and prints its figures as tables:
//
//   1. Drawing: every fractal at the depth where it draws about 100,000
//      primitives, through the real paint cycle on OpenGL and on the counting
//      Recorder.
//   2. Floors: the same primitives pre-transformed in vertex arrays (the
//      rasteriser's own cost) against the paint; the same immediate-mode
//      calls replayed by a bare loop; the paint of a window that draws in
//      immediate mode, and the batched paint's speed-up over it.
//   3. Pumping: the cost of one pump with nothing pending, and the paint of
//      every fractal that pumps with the program's pump against without it.
//   4. Input: Enter and Escape sent through the X server (and posted to Qt's
//      queue) during a long drawing: how soon their handler runs and how soon
//      the drawing ends.
//   5. Start-up: a probe process that starts as the program does, step by
//      step to its first buffer swap, and the real program to its window.
//   6. Memory: after start, and after drawings of growing depth, ours and a
//      bare replay of the same OpenGL calls.
//   7. Instructions (where valgrind is installed): the paint of every
//      fractal that pumps, with the pump and without, counted by callgrind in
//      a child process; a ratio that other work on the machine cannot move.
//   8. Smoothing: the paint of every fractal with smooth lines against the
//      plain paint (smoothing_bench.cpp).
//   9. Saving: the window's key handler and paint while a poster is saved
//      in the background, against the same with no save (save_bench.cpp).
//
// Usage: uzorgrad_bench [--runs N (7)] [--quick] [--kinds 1,3,...]
//                       [--parts drawing,input,startup,instructions,smoothing,saving]

#include "bench_util.h"
#include "gl_stream.h"
#include "probe_drawing.h"
#include "save_bench.h"
#include "smoothing_bench.h"
#include "x_link.h"

#include "app/glsurface.h"
#include "app/mainwindow.h"
#include "app/pump.h"
#include "core/draw_state.h"
#include "gl/opengl_target.h"
#include "render/fractals.h"
#include "render/progress.h"
#include "render/recorder.h"
#include "render/renderer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QScrollBar>

#include <GL/gl.h>

// Valgrind's client requests: they do nothing when not run under callgrind.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define UZORGRAD_HAVE_CALLGRIND 1
#else
#define UZORGRAD_HAVE_CALLGRIND 0
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using bench::Median;
using bench::Ms;
using bench::NowNs;

namespace {

constexpr std::size_t TargetPrimitives = 100'000;
constexpr int StackEntries = GuaranteedStackEntries; // what Mesa has too

// The window measured, and the drawing context it draws with.
MainWindow* Window = nullptr;
DrawingContext& Context() { return Window->drawing(); }

struct Options {
    int runs = 7;
    bool quick = false;
    std::vector<int> kinds; // empty: all 21
    std::string parts = "drawing,input,startup,instructions,smoothing,saving";
    // Set in the child that callgrind runs: the paints to count, each with the
    // no-pump paint's time outside valgrind, in ms.
    std::map<int, double> callgrindChild;

    bool Part(const char* name) const { return parts.find(name) != std::string::npos; }
    bool Kind(int kind) const { return kinds.empty() || std::ranges::count(kinds, kind) > 0; }
};

// ---- Set-up ----------------------------------------------------------------------

void ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    const std::int64_t deadline = NowNs() + std::int64_t{timeoutMs} * 1'000'000;
    while (!done() && NowNs() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::string CpuModel()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown";
}

const char* GlString(GLenum name)
{
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "?";
}

void PrintMachine(const MainWindow& form)
{
    std::printf("Machine\n");
    std::printf("  CPU          %s, %u cores\n", CpuModel().c_str(),
                std::thread::hardware_concurrency());
    std::printf("  OpenGL       %s; %s\n", GlString(GL_RENDERER), GlString(GL_VERSION));
    std::printf("  Qt           %s, platform %s, device pixel ratio %.2f\n", qVersion(),
                qPrintable(QGuiApplication::platformName()), form.surface()->devicePixelRatio());
    std::printf("  Drawing area %d x %d pixels\n\n", Context().State.ViewWidth,
                Context().State.ViewHeight);
}

// ---- Drawing ---------------------------------------------------------------------

std::size_t PumpCalls = 0;
void CountPump() { ++PumpCalls; }

struct KindFigures {
    const FractalInfo* info = nullptr;
    int depth = 0;
    std::size_t primitives = 0;
    std::size_t pumps = 0;
    std::size_t glCalls = 0;
    double paintMs = 0;       // paintNow with the pump, + glFinish
    double paintNoPumpMs = 0; // paintNow without it
    double paintCpuMs = 0;    // the same two in the process's CPU time
    double paintNoPumpCpuMs = 0;
    double asks = 0;             // times the pump asked the event loop in one paint
    double drawMs = 0;           // DrawFractal alone, no pump, + glFinish
    double floorMs = 0;          // the replayed stream, + glFinish
    double arrayFloorMs = 0;     // the pre-transformed arrays, + glFinish
    double immediatePaintMs = 0; // paintNow of the immediate-mode window, with the pump
    double recorderMs = 0;       // DrawFractal on the counting Recorder, no pump
    int repeats = 1;             // drawings per timing
};

// Primitives and pumps of a drawing, counted on the Recorder.
std::pair<std::size_t, std::size_t> CountDrawing(int kind, int depth, std::size_t* calls = nullptr)
{
    Recorder counter(StackEntries, false);
    GlApi& previous = *Context().Target;
    Context().Bind(counter);
    Context().State.FractalKind = kind;
    Context().State.Depth = depth;
    PumpCalls = 0;
    Context().Pump = CountPump;
    DrawFractal(Context());
    Context().Pump = nullptr;
    Context().Bind(previous);
    if (calls)
        *calls = counter.CallCount();
    return {counter.PrimitiveCount(), PumpCalls};
}

// The depth whose primitive count is nearest to the target, on a log scale,
// within the depth the matrix stack allows.
int DepthNearTarget(int kind, std::size_t target = TargetPrimitives)
{
    const int maxDepth = MaxDrawableDepth(Context(), kind, StackEntries);
    int best = 1;
    double bestDistance = 1e300;
    for (int d = 1; d <= maxDepth; ++d) {
        const std::size_t n = CountDrawing(kind, d).first;
        const double distance = std::abs(std::log(static_cast<double>(std::max<std::size_t>(n, 1)) /
                                                  static_cast<double>(target)));
        if (distance < bestDistance) {
            best = d;
            bestDistance = distance;
        }
        if (n > target)
            break;
    }
    return best;
}

// The frame paintNow sets up around DrawFractal, with direct calls: viewport,
// cleared background, identity, and the projection on a pushed matrix.
void BeginFrame()
{
    const TDrawState& s = Context().State;
    glViewport(s.MarginLeft, s.MarginBottom, s.ViewWidth, s.ViewHeight);
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    glOrtho(s.WorldLeft, s.WorldRight, s.WorldBottom, s.WorldTop, -1.0, 1.0);
    glFinish();
}

void EndFrame() { glPopMatrix(); }

// The same frame through the GlApi, for our drawing: a batched binding keeps
// the projection on its own stack.
void BeginFrame(GlApi& gl)
{
    const TDrawState& s = Context().State;
    gl.Viewport(s.MarginLeft, s.MarginBottom, s.ViewWidth, s.ViewHeight);
    gl.ClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    gl.ClearColorBuffer();
    gl.LoadIdentity();
    gl.PushMatrix();
    gl.Ortho(s.WorldLeft, s.WorldRight, s.WorldBottom, s.WorldTop, -1.0, 1.0);
    glFinish();
}

// The window that draws in immediate mode, beside the program's own, with a
// drawing context of its own.
MainWindow* Immediate = nullptr;

// A paint of the immediate-mode window, with the program's pump, + glFinish:
// the picture the program's window holds, drawn by it.
void PaintImmediately()
{
    Immediate->drawing().State = Context().State;
    Immediate->paintNow();
    glFinish();
}

// On Wayland a buffer swap waits until the compositor has said that it
// showed the frame before (weston here: about 60 times a second), so paints
// back to back would time the compositor's clock, 11-17 ms each whatever
// was drawn. There the paints are timed one at a time, each after a pause
// longer than a frame, with the events taken meanwhile.
bool SwapWaitsForTheCompositor()
{
    static const bool waits = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return waits;
}

void AwaitFrameDone()
{
    if (!SwapWaitsForTheCompositor())
        return;
    const std::int64_t until = NowNs() + 25'000'000;
    while (NowNs() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

double TimeMs(const std::function<void()>& work)
{
    const std::int64_t t0 = NowNs();
    work();
    return Ms(NowNs() - t0);
}

// The process's CPU time, in ms: all its threads, llvmpipe's included. A
// shared machine takes the processor away now and then; this clock does not
// count those gaps.
double CpuNowMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The pump as the program installs it.
void InstallProgramPump()
{
    Context().Pump = DispatchPendingEvents;
    Context().DrawingStarts = RestartPumpTiming;
}

double Best(const std::vector<double>& v) { return *std::ranges::min_element(v); }

KindFigures MeasureKind(MainWindow& form, GlApi& formGl, const FractalInfo& info, const Options& o)
{
    KindFigures f;
    f.info = &info;
    f.depth = DepthNearTarget(info.Kind);
    std::tie(f.primitives, f.pumps) = CountDrawing(info.Kind, f.depth, &f.glCalls);

    GlStream stream;
    {
        GlStreamRecorder recorder(stream);
        Context().Bind(recorder);
        Context().State.Depth = f.depth;
        DrawFractal(Context());
        Context().Bind(formGl);
    }
    ArrayStream arrays;
    {
        Recorder recorder(StackEntries, true);
        Context().Bind(recorder);
        recorder.LoadIdentity();
        recorder.PushMatrix();
        const TDrawState& s = Context().State;
        recorder.Ortho(s.WorldLeft, s.WorldRight, s.WorldBottom, s.WorldTop, -1.0, 1.0);
        DrawFractal(Context());
        recorder.PopMatrix();
        Context().Bind(formGl);
        arrays = ArraysOf(recorder.Primitives());
    }
    auto& target = dynamic_cast<OpenGlTarget&>(formGl);

    // Short drawings are repeated within one timing, to at least 20 ms.
    // The first paint of a fractal may set up Mesa's code for its primitives:
    // the second tells how long one takes.
    InstallProgramPump();
    double once = 0;
    for (int i = 0; i < 2; ++i) {
        AwaitFrameDone();
        once = TimeMs([&form] {
            form.paintNow();
            glFinish();
        });
    }
    f.repeats = std::clamp(static_cast<int>(std::ceil(20.0 / std::max(once, 1e-3))), 1, 1000);
    const int n = f.repeats;
    const auto timeEach = [n](const std::function<void()>& work, const std::function<void()>& end) {
        return TimeMs([&] {
                   for (int i = 0; i < n; ++i)
                       work();
                   end();
               }) /
               n;
    };
    // A paint swaps: where the swap waits for the compositor (Wayland), each
    // one is timed alone, after the last frame is done with.
    const auto timeEachPaint = [n, &timeEach](const std::function<void()>& work,
                                              const std::function<void()>& end) {
        if (!SwapWaitsForTheCompositor())
            return timeEach(work, end);
        double total = 0;
        for (int i = 0; i < n; ++i) {
            AwaitFrameDone();
            total += TimeMs([&] {
                work();
                end();
            });
        }
        return total / n;
    };
    const auto paint = [&form] { form.paintNow(); };
    const auto finish = [] { glFinish(); };
    const auto nothing = [] {};

    std::vector<double> withPump, noPump, withPumpCpu, noPumpCpu, asks, draw, floor, arrayFloor,
        immediatePaint, rec;
    Recorder counter(StackEntries, false);
    // One paint with the program's pump or without any, in wall and CPU time.
    const auto timePaint = [&](bool pump) {
        if (pump)
            InstallProgramPump();
        else
            Context().Pump = nullptr;
        const std::uint64_t asked = PumpCounts().asked;
        const double cpu0 = CpuNowMs();
        const double ms = timeEachPaint(paint, finish);
        const double cpuMs = (CpuNowMs() - cpu0) / n;
        (pump ? withPump : noPump).push_back(ms);
        (pump ? withPumpCpu : noPumpCpu).push_back(cpuMs);
        if (pump)
            asks.push_back(static_cast<double>(PumpCounts().asked - asked) / n);
    };
    for (int run = 0; run < o.runs; ++run) {
        Context().State.FractalKind = info.Kind;
        Context().State.Depth = f.depth;
        Context().State.AngleOffset = 0.0;

        // Taking turns at which comes first, so that neither has the warmer start.
        timePaint(run % 2 == 0);
        timePaint(run % 2 != 0);
        Context().Pump = nullptr;

        form.surface()->renderContext()->makeCurrent(form.surface());
        BeginFrame(formGl);
        draw.push_back(timeEach(
            [&target] {
                DrawFractal(Context());
                target.Flush();
            },
            finish));
        formGl.PopMatrix();
        target.Flush();
        BeginFrame();
        floor.push_back(timeEach([&] { ReplayStream(stream); }, finish));
        arrayFloor.push_back(timeEach([&] { ReplayArrays(arrays); }, finish));
        EndFrame();

        InstallProgramPump();
        immediatePaint.push_back(timeEachPaint([] { PaintImmediately(); }, nothing));
        Context().Pump = nullptr;
        form.surface()->renderContext()->makeCurrent(form.surface());

        counter.ClearRecording();
        Context().Bind(counter);
        rec.push_back(timeEach([] { DrawFractal(Context()); }, nothing));
        Context().Bind(formGl);
    }
    InstallProgramPump();
    f.paintMs = Best(withPump);
    f.paintNoPumpMs = Best(noPump);
    f.paintCpuMs = Best(withPumpCpu);
    f.paintNoPumpCpuMs = Best(noPumpCpu);
    f.asks = Median(asks);
    f.drawMs = Best(draw);
    f.floorMs = Best(floor);
    f.arrayFloorMs = Best(arrayFloor);
    f.immediatePaintMs = Best(immediatePaint);
    f.recorderMs = Best(rec);
    return f;
}

double NsPer(double ms, std::size_t n) { return n ? ms * 1e6 / static_cast<double>(n) : 0.0; }

// Nanoseconds per call of `work`, the median of five batches.
double NsPerCall(const std::function<void()>& work, int calls)
{
    for (int i = 0; i < calls / 10; ++i)
        work();
    std::vector<double> samples;
    for (int run = 0; run < 5; ++run) {
        const std::int64_t t0 = NowNs();
        for (int i = 0; i < calls; ++i)
            work();
        samples.push_back(static_cast<double>(NowNs() - t0) / calls);
    }
    return Median(samples);
}

struct PumpCosts {
    double pumpNs = 0;          // PumpMessages with the program's hook, nothing pending
    double askNs = 0;           // the same, when every pump asks the event loop
    double processEventsNs = 0; // QCoreApplication::processEvents alone
    double syscallNs = 0;       // the cheapest system call, for scale
    double clockNs = 0;         // reading the monotonic clock
};

PumpCosts MeasurePumpCosts()
{
    InstallProgramPump();
    const CurrentDrawing current(Context()); // the pump as it runs inside a drawing
    PumpCosts c;
    c.pumpNs = NsPerCall([] { PumpMessages(); }, 2'000'000);
    SetPumpSlice(std::chrono::nanoseconds(0));
    c.askNs = NsPerCall([] { PumpMessages(); }, 200'000);
    SetPumpSlice(DefaultPumpSlice);
    c.processEventsNs = NsPerCall([] { QCoreApplication::processEvents(); }, 50'000);
    c.syscallNs = NsPerCall([] { syscall(SYS_getpid); }, 50'000);
    c.clockNs = NsPerCall([] { (void)NowNs(); }, 200'000);
    return c;
}

void PrintDrawingTables(const std::vector<KindFigures>& rows, const PumpCosts& pump,
                        const Options& o)
{
    std::printf("1. Drawing at about %zu primitives (best of %d runs)\n", TargetPrimitives, o.runs);
    std::printf("   paint: the real paintNow (clear, panel, fractal, swap) with the program's "
                "pump, then glFinish;\n   recorder: DrawFractal on the counting Recorder, no "
                "pump\n");
    std::printf("   %-4s %-16s %5s %9s %9s | %9s %8s | %9s %8s\n", "kind", "fractal", "depth",
                "prims", "GL calls", "paint ms", "ns/prim", "rec ms", "ns/prim");
    for (const KindFigures& f : rows)
        std::printf("   %-4d %-16s %5d %9zu %9zu | %9.2f %8.0f | %9.3f %8.1f%s\n", f.info->Kind,
                    f.info->Slug, f.depth, f.primitives, f.glCalls, f.paintMs,
                    NsPer(f.paintMs, f.primitives), f.recorderMs, NsPer(f.recorderMs, f.primitives),
                    f.repeats > 1 ? "  (a drawing too short to time alone: repeated)" : "");

    std::printf("\n2. Against the floors (real OpenGL, glFinish inside the clock, best of %d).\n"
                "   paint: as in table 1; arrays: the same primitives already in normalised "
                "device coordinates,\n   one glDrawArrays per run of equal state, the "
                "rasteriser's own cost (target: paint <= 1.3 x\n   arrays); ours: DrawFractal "
                "through the batched GlApi, no pump; calls: the immediate-mode calls\n   "
                "replayed by a bare loop; immediate: the paint of a window that draws in "
                "immediate mode, with\n   the pump; speed-up: immediate / paint\n",
                o.runs);
    std::printf("   %-4s %-16s %9s %9s %7s %9s %9s %10s %8s\n", "kind", "fractal", "paint ms",
                "arrays ms", "ratio", "ours ms", "calls ms", "immediate", "speed-up");
    for (const KindFigures& f : rows) {
        const double ratio = f.paintMs / f.arrayFloorMs;
        std::printf("   %-4d %-16s %9.2f %9.2f %7.3f %9.2f %9.2f %10.2f %8.1f %s\n", f.info->Kind,
                    f.info->Slug, f.paintMs, f.arrayFloorMs, ratio, f.drawMs, f.floorMs,
                    f.immediatePaintMs, f.immediatePaintMs / f.paintMs,
                    ratio <= 1.3 ? "met" : "MISSED");
    }
    std::printf("\n3. Pumping (target: the paint with the pump at most 1.03 x the paint without "
                "it). A pump that does\n   not ask the event loop costs %.1f ns; one that asks, "
                "with nothing pending, %.0f ns; for scale:\n   QCoreApplication::processEvents() "
                "%.0f ns, a getpid system call %.0f ns, a clock reading %.0f ns\n",
                pump.pumpNs, pump.askNs, pump.processEventsNs, pump.syscallNs, pump.clockNs);
    std::printf("   paint: best of %d, with the program's pump and without any, in turns; ratio: "
                "wall clock, and\n   the process's CPU time (llvmpipe's threads included), which "
                "leaves out the times the\n   shared machine ran something else. asks: the pump's "
                "questions to the event loop in one paint.\n   cost: pumps x the cost of a pump "
                "and asks x the cost of asking, over the paint without the pump\n",
                o.runs);
    std::printf("   %-4s %-16s %8s %6s %6s %9s %9s %7s %7s %7s\n", "kind", "fractal", "pumps",
                "/prim", "asks", "paint ms", "no pump", "ratio", "cpu", "cost");
    for (const KindFigures& f : rows) {
        const double ratio = f.paintMs / f.paintNoPumpMs;
        const double cpuRatio = f.paintCpuMs / f.paintNoPumpCpuMs;
        const double costMs =
            (static_cast<double>(f.pumps) * pump.pumpNs + f.asks * pump.askNs) / 1e6;
        std::printf("   %-4d %-16s %8zu %6.2f %6.0f %9.1f %9.1f %7.3f %7.3f %6.1f%% %s\n",
                    f.info->Kind, f.info->Slug, f.pumps,
                    static_cast<double>(f.pumps) / static_cast<double>(f.primitives), f.asks,
                    f.paintMs, f.paintNoPumpMs, ratio, cpuRatio, 100.0 * costMs / f.paintNoPumpMs,
                    ratio <= 1.03 ? "met" : "MISSED");
    }
    std::printf("\n");
}

// The deep drawings the batching was made for: the batched paint against the
// immediate-mode paint, both with the program's pump, and against the probe
// (probe_drawing.h): the same segments by a hand-written recursion into one
// vertex array, in the same frame of the window's context.
template <int Children>
double ProbeMs(MainWindow& form, GlApi& formGl, const probe::Shape<Children>& shape, int depth)
{
    form.surface()->renderContext()->makeCurrent(form.surface());
    BeginFrame(formGl);
    probe::StartCapture capture(formGl);
    Context().Bind(capture);
    try {
        DrawFractal(Context());
    } catch (const probe::StartCapture::Captured&) {
    }
    Context().Bind(formGl);
    formGl.PopMatrix();
    dynamic_cast<OpenGlTarget&>(formGl).Flush();
    const TDrawState& s = Context().State;
    probe::Probe<Children> p(shape);
    return TimeMs([&] {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(s.MarginLeft, s.MarginBottom, s.ViewWidth, s.ViewHeight);
        glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(0.0f, 0.0f, 1.0f);
        glLineWidth(2.0f);
        p.Draw(capture.start, depth);
        glFinish();
    });
}

void MeasureSpeedUp(MainWindow& form, GlApi& formGl, const Options& o)
{
    const struct {
        int kind;
        int depth;
    } cases[] = {{1, 10}, {3, 6}};
    const int runs = std::min(o.runs, 3);
    std::printf("   Deep drawings, best of %d (target: batched at least 10 x faster than immediate "
                "mode, and at\n   most 1.3 x the probe's: the same segments by a hand-written "
                "recursion into one vertex array)\n",
                runs);
    std::printf("   %-4s %-16s %5s %9s %12s %9s %7s %12s %8s\n", "kind", "fractal", "depth",
                "prims", "batched ms", "probe ms", "/probe", "immediate ms", "speed-up");
    InstallProgramPump();
    for (const auto& c : cases) {
        if (!o.Kind(c.kind))
            continue;
        Context().State.FractalKind = c.kind;
        Context().State.Depth = c.depth;
        Context().State.AngleOffset = 0.0;
        std::vector<double> batched, immediate, bare;
        for (int run = 0; run < runs; ++run) {
            batched.push_back(TimeMs([&form] {
                form.paintNow();
                glFinish();
            }));
            bare.push_back(c.kind == 1 ? ProbeMs(form, formGl, probe::Koch1, c.depth)
                                       : ProbeMs(form, formGl, probe::Koch3, c.depth));
            immediate.push_back(TimeMs([] { PaintImmediately(); }));
        }
        const double speedUp = Best(immediate) / Best(batched);
        const double overProbe = Best(batched) / Best(bare);
        std::printf("   %-4d %-16s %5d %9zu %12.1f %9.1f %7.2f %12.1f %8.1f %s %s\n", c.kind,
                    FindFractal(c.kind)->Slug, c.depth, CountDrawing(c.kind, c.depth).first,
                    Best(batched), Best(bare), overProbe, Best(immediate), speedUp,
                    speedUp >= 10.0 ? "met" : "MISSED", overProbe <= 1.3 ? "met" : "MISSED");
    }
    std::printf("\n");
}

// ---- Input during a drawing ------------------------------------------------------

// Notes when the first Enter and Escape of a drawing reach the window's key
// handling. Installed on the application after the main window, so it sees
// every key event just before the form's filter hands it to handleKey.
class KeyWatch final : public QObject {
public:
    std::atomic<std::int64_t> enterAt{0};
    std::atomic<std::int64_t> escapeAt{0};
    bool escapeWhileBusy = false;

    void Reset()
    {
        enterAt = 0;
        escapeAt = 0;
        escapeWhileBusy = false;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return && enterAt == 0)
                enterAt = NowNs();
            if (key == Qt::Key_Escape && escapeAt == 0) {
                escapeAt = NowNs();
                escapeWhileBusy = Context().State.Busy;
            }
        }
        return false;
    }
};

enum class KeyPath { XServer, QtQueue };

struct InputRun {
    double enterMs = -1;     // Enter sent -> its handler
    double escapeMs = -1;    // Escape sent -> its handler
    double escapeEndMs = -1; // Escape sent -> paintNow returned, picture swapped
    double drawingMs = 0;    // the whole cut-short drawing
    bool valid = false;
};

InputRun RunInput(MainWindow& form, KeyWatch& watch, int kind, int depth, KeyPath path)
{
    Context().State.FractalKind = kind;
    Context().State.Depth = depth;
    Context().State.AngleOffset = 0.0;
    watch.Reset();
    std::atomic<std::int64_t> start{0};
    std::atomic<std::int64_t> enterSent{0};
    std::atomic<std::int64_t> escapeSent{0};
    const auto window = static_cast<unsigned long>(form.winId());
    QObject* receiver = form.angleBar(); // the focus widget

    std::thread sender([&] {
        std::optional<XLink> x;
        if (path == KeyPath::XServer)
            x.emplace();
        while (start == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const auto send = [&](std::int64_t at, Qt::Key qtKey, XLink::Key xKey,
                              std::atomic<std::int64_t>& sent) {
            std::this_thread::sleep_until(
                std::chrono::steady_clock::time_point(std::chrono::nanoseconds(at)));
            sent = NowNs();
            if (x)
                x->SendKey(window, xKey);
            else
                QCoreApplication::postEvent(receiver,
                                            new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier));
        };
        send(start + 600'000'000, Qt::Key_Return, XLink::Key::Return, enterSent);
        send(start + 1'200'000'000, Qt::Key_Escape, XLink::Key::Escape, escapeSent);
    });

    start = NowNs();
    form.paintNow();
    glFinish();
    const std::int64_t end = NowNs();
    sender.join();
    ProcessEventsUntil([] { return false; }, 50); // let the key releases go by

    InputRun r;
    r.drawingMs = Ms(end - start);
    if (watch.enterAt && watch.escapeAt && watch.escapeWhileBusy) {
        r.valid = true;
        r.enterMs = Ms(watch.enterAt - enterSent);
        r.escapeMs = Ms(watch.escapeAt - escapeSent);
        r.escapeEndMs = Ms(end - escapeSent);
    }
    return r;
}

double Worst(const std::vector<double>& v) { return *std::ranges::max_element(v); }

// The key handler's target: 2 ms median, 5 ms at worst.
bool HandlerMet(const std::vector<double>& v) { return Median(v) <= 2 && Worst(v) <= 5; }

void MeasureInput(MainWindow& form, double koch1NsPerPrimitive,
                  const std::vector<KindFigures>& rows, const Options& o)
{
    // The tables before leave the immediate-mode window's context current
    // and may leave it the active window: the keys are the main window's.
    form.activateWindow();
    ProcessEventsUntil([&form] { return form.isActiveWindow(); }, 2000);
    form.surface()->renderContext()->makeCurrent(form.surface());
    InstallProgramPump();
    KeyWatch watch;
    qApp->installEventFilter(&watch);
    const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
    {
        // The first key a process gets sets up its keyboard handling: not timed.
        XLink x;
        if (onX && x.IsOpen())
            x.SendKey(static_cast<unsigned long>(form.winId()), XLink::Key::Shift);
        ProcessEventsUntil([] { return false; }, 200);
    }

    // The depth at which Koch 1 takes at least 2.5 seconds uncut.
    int depth = 1;
    while (std::pow(4.0, depth) * koch1NsPerPrimitive < 2.5e9 &&
           depth < MaxDrawableDepth(Context(), 1, StackEntries))
        ++depth;
    Context().State.FractalKind = 1;
    Context().State.Depth = depth;
    const double uncutMs = TimeMs([&] {
        form.paintNow();
        glFinish();
    });

    std::printf("4. Input during a drawing: Koch 1 at depth %d, %.0f primitives, %.1f s uncut\n",
                depth, std::pow(4.0, depth), uncutMs / 1000.0);
    std::printf("   Enter sent 0.6 s into the drawing, Escape 1.2 s in; from the send to the key "
                "handler, and to the\n   end of the drawing (paintNow returned, picture swapped). "
                "Targets: handler <= 2 ms median, 5 ms\n   worst; end <= 20 ms\n");
    std::printf("   %-34s %5s %13s %13s %13s %10s\n", "key path", "runs", "Enter->handler",
                "Esc->handler", "Esc->end", "drawing");
    const int runs = o.quick ? 2 : std::max(3, o.runs);
    for (const KeyPath path : {KeyPath::XServer, KeyPath::QtQueue}) {
        if (path == KeyPath::XServer && !onX) {
            std::printf("   %-34s (no X server on %s)\n", "X server (XSendEvent to the window)",
                        qPrintable(QGuiApplication::platformName()));
            continue;
        }
        std::vector<double> enter, escape, end, drawing;
        for (int run = 0; run < runs; ++run) {
            const InputRun r = RunInput(form, watch, 1, depth, path);
            if (!r.valid)
                continue;
            enter.push_back(r.enterMs);
            escape.push_back(r.escapeMs);
            end.push_back(r.escapeEndMs);
            drawing.push_back(r.drawingMs);
        }
        const char* name = path == KeyPath::XServer ? "X server (XSendEvent to the window)"
                                                    : "Qt queue (postEvent from a thread)";
        if (enter.empty()) {
            std::printf("   %-34s no valid run\n", name);
            continue;
        }
        std::printf("   %-34s %5zu %6.3f/%6.3f %6.3f/%6.3f %6.3f/%6.3f %8.0f ms   %s\n", name,
                    enter.size(), Median(enter), Worst(enter), Median(escape), Worst(escape),
                    Median(end), Worst(end), Median(drawing),
                    HandlerMet(enter) && HandlerMet(escape) && Worst(end) <= 20 ? "met" : "MISSED");
    }
    std::printf("   (figures in ms, median/worst)\n\n");

    // Every other fractal that can draw for seconds, Escape through the X
    // server (or, without one, Qt's queue).
    std::printf("   Escape in a drawing of seconds of every fractal that can draw that long "
                "(the spiral and the\n   binary tree never do), %s; Enter 0.6 s in, Escape 1.2 s "
                "in. Targets: handler <= 2 ms median,\n   5 ms worst; end <= 20 ms\n",
                onX ? "through the X server" : "posted to Qt's queue");
    std::printf("   %-4s %-16s %5s %5s %13s %13s %10s\n", "kind", "fractal", "depth", "runs",
                "Esc->handler", "Esc->end", "drawing");
    const double koch1Ns = koch1NsPerPrimitive;
    for (const int kind : {15, 16, 19, 20, 21}) {
        if (!o.Kind(kind) && !o.kinds.empty())
            continue;
        const auto row =
            std::ranges::find(rows, kind, [](const KindFigures& f) { return f.info->Kind; });
        const double nsPerPrimitive =
            row != rows.end() ? NsPer(row->paintMs, row->primitives) : koch1Ns;
        int kindDepth = 1;
        while (EstimatedPrimitives(Context(), kind, kindDepth) * nsPerPrimitive < 2.5e9 &&
               kindDepth < MaxDrawableDepth(Context(), kind, StackEntries))
            ++kindDepth;
        std::vector<double> escape, end, drawing;
        for (int run = 0; run < runs; ++run) {
            const InputRun r =
                RunInput(form, watch, kind, kindDepth, onX ? KeyPath::XServer : KeyPath::QtQueue);
            if (!r.valid)
                continue;
            escape.push_back(r.escapeMs);
            end.push_back(r.escapeEndMs);
            drawing.push_back(r.drawingMs);
        }
        if (escape.empty()) {
            std::printf("   %-4d %-16s %5d no valid run\n", kind, FindFractal(kind)->Slug,
                        kindDepth);
            continue;
        }
        std::printf("   %-4d %-16s %5d %5zu %6.3f/%6.3f %6.3f/%6.3f %7.0f ms   %s\n", kind,
                    FindFractal(kind)->Slug, kindDepth, escape.size(), Median(escape),
                    Worst(escape), Median(end), Worst(end), Median(drawing),
                    HandlerMet(escape) && Worst(end) <= 20 ? "met" : "MISSED");
    }
    std::printf("   (figures in ms, median/worst)\n\n");
    qApp->removeEventFilter(&watch);
    Context().State.Depth = 1;
}

// ---- Start-up and memory -----------------------------------------------------------

// Runs a program with the environment extended by `extra`, its standard output
// collected; returns the output, or nothing if it failed. `onStarted` runs in
// this process right after the spawn, with the child's pid and the time just
// before the spawn, which the child also gets in UZORGRAD_BENCH_SPAWNED_NS.
std::optional<std::string>
RunProgram(const std::string& path, const std::vector<std::string>& extra,
           const std::function<void(pid_t, std::int64_t)>& onStarted = {})
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    const std::int64_t t0 = NowNs();
    env.push_back("UZORGRAD_BENCH_SPAWNED_NS=" + std::to_string(t0));
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }
    if (onStarted)
        onStarted(pid, t0);
    std::string out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

// "name=value" fields of the probe's output.
double Field(const std::string& out, const std::string& name)
{
    const std::size_t at = out.find(name + "=");
    return at == std::string::npos ? -1.0 : std::stod(out.substr(at + name.size() + 1));
}

// Runs a program and notes, through the X server, when its top-level window
// is mapped (-1 if it is not within 10 s); `end` then ends it, or leaves it to
// finish. Returns the program's output. Without an X server (on Wayland) a
// program left to finish runs unwatched, and one to be ended does not run.
std::string RunWatchingMap(const std::string& path, const std::vector<std::string>& env, bool end,
                           double& mappedMs)
{
    mappedMs = -1;
    XLink x;
    if (!x.IsOpen())
        return end ? std::string() : RunProgram(path, env).value_or(std::string());
    x.WatchTopLevelMaps();
    const std::optional<std::string> out =
        RunProgram(path, env, [&](pid_t pid, std::int64_t spawnedAt) {
            if (const std::int64_t at = x.WaitForTopLevelMap(spawnedAt + 10'000'000'000))
                mappedMs = Ms(at - spawnedAt);
            if (end)
                kill(pid, SIGTERM);
        });
    return out.value_or(std::string());
}

struct ProbeRuns {
    std::vector<std::string> outputs;
    double Median(const std::string& name) const
    {
        std::vector<double> v;
        for (const std::string& out : outputs)
            if (const double x = Field(out, name); x >= 0)
                v.push_back(x);
        return bench::Median(v);
    }
    double Worst(const std::string& name) const
    {
        double worst = -1;
        for (const std::string& out : outputs)
            worst = std::max(worst, Field(out, name));
        return worst;
    }
};

// One run of the probe in the mode (nullptr: plain); its map time is noted.
void RunProbe(const char* mode, ProbeRuns& runs, std::vector<double>& mapMs)
{
    std::vector<std::string> env;
    if (mode)
        env.push_back(std::string("UZORGRAD_PROBE_MODE=") + mode);
    double mapped = -1;
    const std::string out = RunWatchingMap(UZORGRAD_STARTUP_PROBE, env, false, mapped);
    if (Field(out, "first_swap_ms") >= 0)
        runs.outputs.push_back(out);
    if (mapped >= 0)
        mapMs.push_back(mapped);
}

// One run of the bare probe; its map time is noted.
void RunBareProbe(ProbeRuns& runs, std::vector<double>& mapMs)
{
    double mapped = -1;
    const std::string out = RunWatchingMap(UZORGRAD_BARE_PROBE, {}, false, mapped);
    if (Field(out, "first_swap_ms") >= 0)
        runs.outputs.push_back(out);
    if (mapped >= 0)
        mapMs.push_back(mapped);
}

void MeasureStartup(const Options& o)
{
    const int runs = o.quick ? 2 : std::max(5, o.runs);
    // The variants take turns, so that they share whatever else the machine does.
    ProbeRuns plain, bareRuns, glFirst, floor;
    std::vector<double> probeMapMs, bareMapMs, glFirstMapMs, floorMapMs, mapMs, ratios;
    for (int run = 0; run < runs; ++run) {
        const std::size_t before = plain.outputs.size() + bareRuns.outputs.size();
        RunBareProbe(bareRuns, bareMapMs);
        RunProbe(nullptr, plain, probeMapMs);
        if (plain.outputs.size() + bareRuns.outputs.size() == before + 2)
            ratios.push_back(Field(plain.outputs.back(), "first_swap_ms") /
                             Field(bareRuns.outputs.back(), "first_swap_ms"));
        double mapped = -1;
        RunWatchingMap(UZORGRAD_BINARY, {}, true, mapped);
        if (mapped >= 0)
            mapMs.push_back(mapped);
        RunProbe("gl-first", glFirst, glFirstMapMs);
    }
    RunProbe("floor", floor, floorMapMs);

    std::printf("5. Start-up (median of %zu starts, the variants in turns; target: our first swap "
                "at most 1.15 x\n   the bare probe's, from the same spawn clock)\n",
                plain.outputs.size());
    if (plain.outputs.empty() || bareRuns.outputs.empty()) {
        std::printf("   the start-up probes did not run\n");
        return;
    }
    std::printf("   ours: a main() as the program's, the first swap seen through swapCount; bare: "
                "QApplication,\n   one QWindow with a QOpenGLContext, clear, a 2-pixel line and "
                "swap at the first expose. ms from\n   the spawn (+ the step)\n");
    std::printf("     %-44s %16s %16s\n", "", "bare", "ours");
    struct Step {
        const char* field;
        const char* label;
        bool inBare;
    };
    const Step steps[] = {{"main_ms", "main() entered (loading, linking)", true},
                          {"application_ms", "QApplication built", true},
                          {"icon_ms", "window icon and desktop name set", false},
                          {"form_ms", "window built (ours: widgets; OpenGL context)", true},
                          {"shown_ms", "show() returned", true},
                          {"first_swap_ms", "first buffer swap", true}};
    double previousOurs = 0;
    double previousBare = 0;
    for (const Step& step : steps) {
        const double ours = plain.Median(step.field);
        char bareText[32] = "-";
        if (step.inBare) {
            const double b = bareRuns.Median(step.field);
            std::snprintf(bareText, sizeof bareText, "%.1f (+%.1f)", b, b - previousBare);
            previousBare = b;
        }
        std::printf("     %-44s %16s %7.1f (+%6.1f)\n", step.label, bareText, ours,
                    ours - previousOurs);
        previousOurs = ours;
    }
    const double ratio = bench::Median(ratios);
    std::printf("     first swap: ours median %.1f ms (worst %.1f), bare %.1f ms (worst %.1f);\n"
                "     ours / bare, run by run: median %.3f  %s\n",
                plain.Median("first_swap_ms"), plain.Worst("first_swap_ms"),
                bareRuns.Median("first_swap_ms"), bareRuns.Worst("first_swap_ms"), ratio,
                ratio <= 1.15 ? "met" : "MISSED");
    if (!glFirst.outputs.empty())
        std::printf("   with the OpenGL driver loaded first, by a throwaway context: loading it "
                    "takes %.1f ms;\n   our window then takes %.1f ms and the first swap "
                    "comes %.1f ms after the spawn\n",
                    glFirst.Median("gl_ms") - glFirst.Median("icon_ms"),
                    glFirst.Median("form_ms") - glFirst.Median("gl_ms"),
                    glFirst.Median("first_swap_ms"));
    if (!mapMs.empty() && !probeMapMs.empty() && !bareMapMs.empty())
        std::printf("   spawn -> top-level window mapped, seen through the X server: the real "
                    "program %.1f ms\n   (worst %.1f), our probe %.1f ms (worst %.1f), the bare "
                    "probe %.1f ms (worst %.1f)\n",
                    bench::Median(mapMs), *std::ranges::max_element(mapMs),
                    bench::Median(probeMapMs), *std::ranges::max_element(probeMapMs),
                    bench::Median(bareMapMs), *std::ranges::max_element(bareMapMs));

    std::printf("\n6. Memory (target: no growth with depth; the drawing path allocates "
                "nothing per primitive)\n");
    std::printf("   after start: RSS %.0f kB, peak %.0f kB. Koch 1 drawn at growing depth in one "
                "process each:\n   ours through paintNow; floor: the same OpenGL calls "
                "replayed by a bare loop.\n   new: operator new calls during the drawing; heap: "
                "malloc's bytes in use, after - before\n",
                plain.Median("start_rss_kb"), plain.Median("start_hwm_kb"));
    std::printf("   %-10s %9s | %9s %9s %9s %6s %11s | %11s\n", "depth", "prims", "RSS kB",
                "+RSS kB", "peak kB", "new", "heap +B", "floor heap+");
    const std::string& ours = plain.outputs.front();
    const std::string bare = floor.outputs.empty() ? std::string() : floor.outputs.front();
    for (const char* row : {"6", "8", "10", "6 again"}) {
        std::string p = "d";
        p.append(std::string_view(row).substr(0, std::string_view(row).find(' ')));
        if (std::string_view(row).ends_with("again"))
            p.append("b");
        p.append("_");
        if (Field(ours, p + "prims") < 0)
            continue;
        std::printf("   %-10s %9.0f | %9.0f %9.0f %9.0f %6.0f %11.0f | %11.0f\n", row,
                    Field(ours, p + "prims"), Field(ours, p + "rss_kb"),
                    Field(ours, p + "rss_delta_kb"), Field(ours, p + "hwm_kb"),
                    Field(ours, p + "news"), Field(ours, p + "heap_delta"),
                    Field(bare, p + "heap_delta"));
    }
    std::printf("\n");
}

// ---- Instructions, counted by callgrind ----------------------------------------------

// Primitives per counted paint: a tenth of the timed ones, as valgrind runs
// some tens of times slower.
constexpr std::size_t CountedPrimitives = TargetPrimitives / 10;

// In the child that callgrind runs: each pumping fractal painted without the
// pump and with it, collected one paint at a time and dumped under its name.
// A paint at the same depth, not collected, comes first: whatever Mesa sets up
// for a drawing of that size is not counted against either. The pump's slice
// is wall time: it is stretched by valgrind's slowdown of that first paint, so
// that the pump asks the event loop as often per primitive as it does outside;
// and so is the time after which a drawing shows its progress in the title,
// so that it does not become a long drawing only because valgrind slows it.
void CallgrindChild(MainWindow& form, const Options& o)
{
    for (const auto& [kind, nativeMs] : o.callgrindChild) {
        const FractalInfo* info = FindFractal(kind);
        if (!info)
            continue;
        Context().State.FractalKind = kind;
        Context().State.AngleOffset = 0.0;
        // The first paint of a fractal sets up Mesa's code for its primitives.
        Context().State.Depth = 2;
        InstallProgramPump();
        form.paintNow();
        glFinish();
        Context().State.Depth = DepthNearTarget(kind, CountedPrimitives);
        Context().Pump = nullptr;
        const std::int64_t t0 = NowNs();
        form.paintNow();
        glFinish();
        const double slowdown = nativeMs > 0 ? std::max(1.0, Ms(NowNs() - t0) / nativeMs) : 1.0;
        SetPumpSlice(
            std::chrono::duration_cast<std::chrono::nanoseconds>(DefaultPumpSlice * slowdown));
        form.setLongDrawingMs(
            static_cast<int>(std::min(1e9, MainWindow::LongDrawingMs * slowdown)));
        std::uint64_t asks = 0;
        for (const bool pump : {false, true}) {
            if (pump)
                InstallProgramPump();
            else
                Context().Pump = nullptr;
            const std::uint64_t asked = PumpCounts().asked;
#if UZORGRAD_HAVE_CALLGRIND
            CALLGRIND_TOGGLE_COLLECT;
#endif
            form.paintNow();
            glFinish();
#if UZORGRAD_HAVE_CALLGRIND
            CALLGRIND_TOGGLE_COLLECT;
            const std::string name = std::to_string(kind) + (pump ? "-pump" : "-none");
            CALLGRIND_DUMP_STATS_AT(name.c_str());
#endif
            asks = PumpCounts().asked - asked;
        }
        SetPumpSlice(DefaultPumpSlice);
        form.setLongDrawingMs(MainWindow::LongDrawingMs);
        std::printf("asks-%d=%llu\n", kind, static_cast<unsigned long long>(asks));
    }
}

// The instructions of every dump callgrind wrote into the folder, by the name
// the dump was made under.
std::map<std::string, double> ReadCallgrindDumps(const std::filesystem::path& folder)
{
    std::map<std::string, double> counts;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        std::string line;
        std::string name;
        double instructions = -1;
        while (std::getline(in, line)) {
            constexpr std::string_view Trigger = "desc: Trigger: Client Request: ";
            if (line.starts_with(Trigger))
                name = line.substr(Trigger.size());
            else if (line.starts_with("summary: ") || line.starts_with("totals: "))
                instructions = std::stod(line.substr(line.find(':') + 2));
        }
        if (!name.empty() && instructions >= 0)
            counts[name] = instructions;
    }
    return counts;
}

bool HaveValgrind()
{
    return UZORGRAD_HAVE_CALLGRIND && std::system("valgrind --version >/dev/null 2>&1") == 0;
}

void MeasureInstructions(const std::vector<KindFigures>& rows)
{
    std::printf("7. Instructions: each pumping fractal's paint at about %zu primitives "
                "(paintNow and glFinish,\n   llvmpipe in the calling thread), counted by "
                "callgrind "
                "with the pump and without; target ratio\n   <= 1.03. The pump's slice is "
                "stretched by valgrind's slowdown, so that it asks as often per\n   primitive as "
                "outside\n",
                CountedPrimitives);
    if (!HaveValgrind()) {
        std::printf("   valgrind is not installed, or the benchmark was built without its "
                    "headers\n\n");
        return;
    }
    // The no-pump paint's time at the counted depth, from the timed one.
    std::string kinds;
    for (const KindFigures& f : rows) {
        const int depth = DepthNearTarget(f.info->Kind, CountedPrimitives);
        const double ms = f.paintNoPumpMs *
                          static_cast<double>(CountDrawing(f.info->Kind, depth).first) /
                          static_cast<double>(f.primitives);
        kinds +=
            (kinds.empty() ? "" : ",") + std::to_string(f.info->Kind) + "=" + std::to_string(ms);
    }
    char folderTemplate[] = "/tmp/uzorgrad-callgrind-XXXXXX";
    if (kinds.empty() || !mkdtemp(folderTemplate))
        return;
    const std::filesystem::path folder(folderTemplate);
    const std::string command =
        "LP_NUM_THREADS=0 valgrind --tool=callgrind --collect-atstart=no --dump-instr=no "
        "--callgrind-out-file=" +
        (folder / "out").string() + " /proc/" + std::to_string(getpid()) +
        "/exe --callgrind-child " + kinds + " >" + (folder / "asks").string() + " 2>/dev/null";
    const int status = std::system(command.c_str());
    const std::map<std::string, double> counts = ReadCallgrindDumps(folder);
    std::string asksText;
    {
        std::ifstream in(folder / "asks");
        asksText.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::filesystem::remove_all(folder);
    if (status != 0 || counts.empty()) {
        std::printf("   the callgrind run failed\n\n");
        return;
    }
    std::printf("   %-4s %-16s %5s %13s %13s %7s %6s\n", "kind", "fractal", "depth", "with pump",
                "without", "ratio", "asks");
    for (const KindFigures& f : rows) {
        const auto with = counts.find(std::to_string(f.info->Kind) + "-pump");
        const auto without = counts.find(std::to_string(f.info->Kind) + "-none");
        if (with == counts.end() || without == counts.end())
            continue;
        const double ratio = with->second / without->second;
        std::printf("   %-4d %-16s %5d %13.0f %13.0f %7.4f %6.0f %s\n", f.info->Kind, f.info->Slug,
                    DepthNearTarget(f.info->Kind, CountedPrimitives), with->second, without->second,
                    ratio, Field(asksText, "asks-" + std::to_string(f.info->Kind)),
                    ratio <= 1.03 ? "met" : "MISSED");
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--runs" && hasValue)
            o.runs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--quick") {
            o.quick = true;
            o.runs = 1;
        } else if (arg == "--kinds" && hasValue) {
            for (const char* p = argv[++i]; *p;) {
                char* end = nullptr;
                o.kinds.push_back(static_cast<int>(std::strtol(p, &end, 10)));
                p = *end ? end + 1 : end;
            }
        } else if (arg == "--parts" && hasValue)
            o.parts = argv[++i];
        else if (arg == "--callgrind-child" && hasValue) {
            for (const char* p = argv[++i]; *p;) {
                char* end = nullptr;
                const int kind = static_cast<int>(std::strtol(p, &end, 10));
                const double ms = *end == '=' ? std::strtod(end + 1, &end) : 0.0;
                o.callgrindChild[kind] = ms;
                p = *end ? end + 1 : end;
            }
        } else {
            std::fprintf(stderr, "usage: uzorgrad_bench [--runs N] [--quick] [--kinds 1,3,...] "
                                 "[--parts drawing,input,startup,instructions,smoothing,saving]\n");
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    MainWindow form;
    Window = &form;
    GlApi& formGl = *Context().Target;
    std::unique_ptr<MainWindow> immediateForm; // beside it, to compare with
    if (o.callgrindChild.empty()) {
        immediateForm = std::make_unique<MainWindow>(GlPath::Immediate);
        Immediate = immediateForm.get();
        immediateForm->show();
        ProcessEventsUntil([&] { return immediateForm->surface()->isExposed(); }, 5000);
        immediateForm->paintNow(); // its first paint draws no fractal either
    }
    form.show();
    form.activateWindow();
    ProcessEventsUntil([&] { return form.isActiveWindow() && form.surface()->isExposed(); }, 5000);
    ProcessEventsUntil([] { return false; }, 200);
    if (!form.surface()->isExposed() ||
        !form.surface()->renderContext()->makeCurrent(form.surface())) {
        std::fprintf(stderr, "the window did not appear\n");
        return 1;
    }
    form.paintNow(); // the first paint after start-up draws no fractal
    if (!o.callgrindChild.empty()) {
        CallgrindChild(form, o);
        return 0;
    }
    PrintMachine(form);

    const PumpCosts pumpCosts = MeasurePumpCosts();
    std::vector<KindFigures> rows;
    if (o.Part("drawing") || o.Part("input") || o.Part("instructions")) {
        for (const FractalInfo& info : Fractals) {
            if (!o.Kind(info.Kind) && !(info.Kind == 1 && o.Part("input")))
                continue;
            rows.push_back(MeasureKind(form, formGl, info, o));
            std::fprintf(stderr, "  measured %s\n", info.Slug);
        }
        std::ranges::sort(rows, {}, [](const KindFigures& f) { return f.info->Kind; });
    }
    if (o.Part("drawing")) {
        PrintDrawingTables(rows, pumpCosts, o);
        MeasureSpeedUp(form, formGl, o);
    }
    if (o.Part("input")) {
        const auto koch1 =
            std::ranges::find(rows, 1, [](const KindFigures& f) { return f.info->Kind; });
        MeasureInput(form, NsPer(koch1->paintMs, koch1->primitives), rows, o);
    }
    if (o.Part("startup"))
        MeasureStartup(o);
    if (o.Part("instructions")) {
        std::vector<KindFigures> asked;
        std::ranges::copy_if(rows, std::back_inserter(asked),
                             [&o](const KindFigures& f) { return o.Kind(f.info->Kind); });
        MeasureInstructions(asked);
    }
    if (o.Part("smoothing"))
        MeasureSmoothing(form, o.kinds, o.runs, [](int kind) { return DepthNearTarget(kind); });
    if (o.Part("saving"))
        MeasureBackgroundSave(form, o.runs);
    return 0;
}
