// Uzorgrad's benchmark. Runs the real main window on the display it is given
// (bench/run.sh starts a virtual one) and prints its figures as tables:
//
//   1. Drawing: every fractal at the depth where it draws about 100,000
//      primitives, through the real paint cycle on OpenGL and on the counting
//      Recorder.
//   2. Floor: the same OpenGL calls replayed by a bare loop, against our
//      drawing with pumping switched off.
//   3. Pumping: the cost of one pump with nothing pending, and its share of
//      the drawing time of every fractal that pumps.
//   4. Input: Enter and Escape sent through the X server (and posted to Qt's
//      queue) during a long drawing: how soon their handler runs and how soon
//      the drawing ends.
//   5. Start-up: a probe process that starts as the program does, step by
//      step to its first buffer swap, and the real program to its window.
//   6. Memory: after start, and after drawings of growing depth, ours and a
//      bare replay of the same OpenGL calls.
//
// Usage: uzorgrad_bench [--runs N (7)] [--quick] [--kinds 1,3,...]
//                       [--parts drawing,input,startup]

#include "bench_util.h"
#include "gl_stream.h"
#include "x_link.h"

#include "app/glsurface.h"
#include "app/mainwindow.h"
#include "app/pump.h"
#include "core/draw_state.h"
#include "render/fractals.h"
#include "render/recorder.h"
#include "render/renderer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QScrollBar>

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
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
constexpr int StackEntries = 32; // what OpenGL guarantees, and what Mesa has

struct Options {
    int runs = 7;
    bool quick = false;
    std::vector<int> kinds; // empty: all 21
    std::string parts = "drawing,input,startup";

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

void PrintMachine(const TfrmGL& form)
{
    std::printf("Machine\n");
    std::printf("  CPU          %s, %u cores\n", CpuModel().c_str(),
                std::thread::hardware_concurrency());
    std::printf("  OpenGL       %s; %s\n", GlString(GL_RENDERER), GlString(GL_VERSION));
    std::printf("  Qt           %s, platform %s, device pixel ratio %.2f\n", qVersion(),
                qPrintable(QGuiApplication::platformName()), form.Surface()->devicePixelRatio());
    std::printf("  Drawing area %d x %d pixels\n\n", DrawState.ViewWidth, DrawState.ViewHeight);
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
    double paintMs = 0;       // FormPaint with the pump, + glFinish
    double paintNoPumpMs = 0; // FormPaint without it
    double drawMs = 0;        // DrawFractal alone, no pump, + glFinish
    double floorMs = 0;       // the replayed stream, + glFinish
    double recorderMs = 0;    // DrawFractal on the counting Recorder, no pump
    double pumpShare = 0;     // time inside the pump / paint time, pumps timed one by one
    double pumpNs = 0;        // mean time of one pump inside the drawing
    int repeats = 1;          // drawings per timing
};

// Primitives and pumps of a drawing, counted on the Recorder.
std::pair<std::size_t, std::size_t> CountDrawing(int kind, int depth, std::size_t* calls = nullptr)
{
    Recorder counter(StackEntries, false);
    GlApi& previous = BoundGl();
    BindGl(counter);
    DrawState.FractalKind = kind;
    DrawState.Depth = depth;
    PumpCalls = 0;
    SetPumpHook(CountPump);
    DrawFractal();
    SetPumpHook(nullptr);
    BindGl(previous);
    if (calls)
        *calls = counter.CallCount();
    return {counter.PrimitiveCount(), PumpCalls};
}

// The depth whose primitive count is nearest to the target, on a log scale,
// within the depth the matrix stack allows.
int DepthNearTarget(int kind)
{
    const int maxDepth = MaxDrawableDepth(kind, StackEntries);
    int best = 1;
    double bestDistance = 1e300;
    for (int d = 1; d <= maxDepth; ++d) {
        const std::size_t n = CountDrawing(kind, d).first;
        const double distance =
            std::abs(std::log(static_cast<double>(std::max<std::size_t>(n, 1)) / TargetPrimitives));
        if (distance < bestDistance) {
            best = d;
            bestDistance = distance;
        }
        if (n > TargetPrimitives)
            break;
    }
    return best;
}

// The frame FormPaint sets up around DrawFractal, with direct calls: viewport,
// cleared background, identity, and the projection on a pushed matrix.
void BeginFrame()
{
    const TDrawState& s = DrawState;
    glViewport(s.MarginLeft, s.MarginBottom, s.ViewWidth, s.ViewHeight);
    glClearColor(0.9f, 0.9f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glLoadIdentity();
    glPushMatrix();
    glOrtho(s.WorldLeft, s.WorldRight, s.WorldBottom, s.WorldTop, -1.0, 1.0);
    glFinish();
}

void EndFrame() { glPopMatrix(); }

double TimeMs(const std::function<void()>& work)
{
    const std::int64_t t0 = NowNs();
    work();
    return Ms(NowNs() - t0);
}

// The program's pump, each call timed. ClockNs is what one reading of the
// clock adds to a timed interval; it is taken off again.
std::int64_t PumpTimeNs = 0;
double ClockNs = 0;
void TimedPump()
{
    const std::int64_t t0 = NowNs();
    DispatchPendingEvents();
    PumpTimeNs += NowNs() - t0;
    ++PumpCalls;
}

double Best(const std::vector<double>& v) { return *std::ranges::min_element(v); }

KindFigures MeasureKind(TfrmGL& form, GlApi& formGl, const FractalInfo& info, const Options& o)
{
    KindFigures f;
    f.info = &info;
    f.depth = DepthNearTarget(info.Kind);
    std::tie(f.primitives, f.pumps) = CountDrawing(info.Kind, f.depth, &f.glCalls);

    GlStream stream;
    {
        GlStreamRecorder recorder(stream);
        BindGl(recorder);
        DrawState.Depth = f.depth;
        DrawFractal();
        BindGl(formGl);
    }

    // Short drawings are repeated within one timing, to at least 20 ms.
    // The first paint of a fractal may set up Mesa's code for its primitives:
    // the second tells how long one takes.
    SetPumpHook(DispatchPendingEvents);
    double once = 0;
    for (int i = 0; i < 2; ++i)
        once = TimeMs([&form] {
            form.FormPaint();
            glFinish();
        });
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
    const auto paint = [&form] { form.FormPaint(); };
    const auto finish = [] { glFinish(); };
    const auto nothing = [] {};

    std::vector<double> withPump, noPump, draw, floor, rec, share, pumpNs;
    Recorder counter(StackEntries, false);
    for (int run = 0; run < o.runs; ++run) {
        DrawState.FractalKind = info.Kind;
        DrawState.Depth = f.depth;
        DrawState.AngleOffset = 0.0;

        SetPumpHook(DispatchPendingEvents);
        withPump.push_back(timeEach(paint, finish));
        SetPumpHook(nullptr);
        noPump.push_back(timeEach(paint, finish));
        if (info.Pumps) {
            SetPumpHook(TimedPump);
            PumpTimeNs = 0;
            PumpCalls = 0;
            const double ms = timeEach(paint, finish) * n;
            const double pumps = static_cast<double>(PumpCalls);
            const double inPump = static_cast<double>(PumpTimeNs) - pumps * ClockNs;
            const double total = ms * 1e6 - pumps * 2 * ClockNs;
            share.push_back(100.0 * inPump / total);
            pumpNs.push_back(inPump / std::max(pumps, 1.0));
            SetPumpHook(nullptr);
        }

        form.Context()->makeCurrent(form.Surface());
        BeginFrame();
        draw.push_back(timeEach([] { DrawFractal(); }, finish));
        EndFrame();
        BeginFrame();
        floor.push_back(timeEach([&] { ReplayStream(stream); }, finish));
        EndFrame();

        counter.ClearRecording();
        BindGl(counter);
        rec.push_back(timeEach([] { DrawFractal(); }, nothing));
        BindGl(formGl);
    }
    SetPumpHook(DispatchPendingEvents);
    f.paintMs = Best(withPump);
    f.paintNoPumpMs = Best(noPump);
    f.drawMs = Best(draw);
    f.floorMs = Best(floor);
    f.recorderMs = Best(rec);
    f.pumpShare = Median(share);
    f.pumpNs = Median(pumpNs);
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
    double processEventsNs = 0; // QCoreApplication::processEvents alone
    double syscallNs = 0;       // the cheapest system call, for scale
    double clockNs = 0;         // reading the monotonic clock
};

PumpCosts MeasurePumpCosts()
{
    SetPumpHook(DispatchPendingEvents);
    PumpCosts c;
    c.pumpNs = NsPerCall([] { PumpMessages(); }, 200'000);
    c.processEventsNs = NsPerCall([] { QCoreApplication::processEvents(); }, 50'000);
    c.syscallNs = NsPerCall([] { syscall(SYS_getpid); }, 50'000);
    c.clockNs = NsPerCall([] { (void)NowNs(); }, 200'000);
    return c;
}

void PrintDrawingTables(const std::vector<KindFigures>& rows, const PumpCosts& pump,
                        const Options& o)
{
    std::printf("1. Drawing at about %zu primitives (best of %d runs)\n", TargetPrimitives, o.runs);
    std::printf("   paint: the real FormPaint (clear, panel, fractal, swap) with the program's "
                "pump, then glFinish;\n   recorder: DrawFractal on the counting Recorder, no "
                "pump\n");
    std::printf("   %-4s %-16s %5s %9s %9s | %9s %8s | %9s %8s\n", "kind", "fractal", "depth",
                "prims", "GL calls", "paint ms", "ns/prim", "rec ms", "ns/prim");
    for (const KindFigures& f : rows)
        std::printf("   %-4d %-16s %5d %9zu %9zu | %9.2f %8.0f | %9.3f %8.1f%s\n", f.info->Kind,
                    f.info->Slug, f.depth, f.primitives, f.glCalls, f.paintMs,
                    NsPer(f.paintMs, f.primitives), f.recorderMs,
                    NsPer(f.recorderMs, f.primitives),
                    f.repeats > 1 ? "  (a drawing too short to time alone: repeated)" : "");

    std::printf("\n2. Our drawing against the floor (real OpenGL, no pump, glFinish inside the "
                "clock, best of %d;\n   target ratio <= 1.15). ours: DrawFractal through GlApi; "
                "floor: the same calls replayed by a\n   bare loop of gl* calls\n",
                o.runs);
    std::printf("   %-4s %-16s %9s %9s %7s\n", "kind", "fractal", "ours ms", "floor ms", "ratio");
    for (const KindFigures& f : rows) {
        const double ratio = f.drawMs / f.floorMs;
        std::printf("   %-4d %-16s %9.2f %9.2f %7.3f %s\n", f.info->Kind, f.info->Slug, f.drawMs,
                    f.floorMs, ratio, ratio <= 1.15 ? "met" : "MISSED");
    }

    std::printf("\n3. Pumping (target: at most 10 %% of the drawing time). With nothing pending "
                "one pump costs\n   %.0f ns; for scale: QCoreApplication::processEvents() %.0f ns, "
                "a getpid system call %.0f ns,\n   a clock reading %.0f ns\n",
                pump.pumpNs, pump.processEventsNs, pump.syscallNs, pump.clockNs);
    std::printf("   share: every pump of a paint timed (median of %d); paint: best, with and "
                "without the pump\n",
                o.runs);
    std::printf("   before: the share processEvents() at every pump would take, estimated from its "
                "cost\n");
    std::printf("   %-4s %-16s %8s %6s %8s %9s %9s %7s %11s\n", "kind", "fractal", "pumps",
                "/prim", "ns/pump", "paint ms", "no pump", "share", "before");
    for (const KindFigures& f : rows) {
        if (!f.info->Pumps)
            continue;
        const double before = static_cast<double>(f.pumps) * pump.processEventsNs / 1e6;
        std::printf("   %-4d %-16s %8zu %6.2f %8.0f %9.1f %9.1f %6.1f%% %10.0f%% %s\n",
                    f.info->Kind, f.info->Slug, f.pumps,
                    static_cast<double>(f.pumps) / static_cast<double>(f.primitives), f.pumpNs,
                    f.paintMs, f.paintNoPumpMs, f.pumpShare,
                    100.0 * before / (f.paintNoPumpMs + before),
                    f.pumpShare <= 10.0 ? "met" : "MISSED");
    }
    std::printf("\n");
}

// ---- Input during a drawing ------------------------------------------------------

// Notes when the first Enter and Escape of a drawing reach the window's key
// handling. Installed on the application after the main window, so it sees
// every key event just before the form's filter hands it to FormKeyDown.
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
                escapeWhileBusy = DrawState.Busy;
            }
        }
        return false;
    }
};

enum class KeyPath { XServer, QtQueue };

struct InputRun {
    double enterMs = -1;      // Enter sent -> its handler
    double escapeMs = -1;     // Escape sent -> its handler
    double escapeEndMs = -1;  // Escape sent -> FormPaint returned, picture swapped
    double drawingMs = 0;     // the whole cut-short drawing
    bool valid = false;
};

InputRun RunInput(TfrmGL& form, KeyWatch& watch, int kind, int depth, KeyPath path)
{
    DrawState.FractalKind = kind;
    DrawState.Depth = depth;
    DrawState.AngleOffset = 0.0;
    watch.Reset();
    std::atomic<std::int64_t> start{0};
    std::atomic<std::int64_t> enterSent{0};
    std::atomic<std::int64_t> escapeSent{0};
    const auto window = static_cast<unsigned long>(form.winId());
    QObject* receiver = form.ScrollBar1; // the focus widget

    std::thread sender([&] {
        std::optional<XLink> x;
        if (path == KeyPath::XServer)
            x.emplace();
        while (start == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const auto send = [&](std::int64_t at, Qt::Key qtKey, XLink::Key xKey,
                              std::atomic<std::int64_t>& sent) {
            std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
                std::chrono::nanoseconds(at)));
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
    form.FormPaint();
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

void MeasureInput(TfrmGL& form, double koch1NsPerPrimitive, const Options& o)
{
    KeyWatch watch;
    qApp->installEventFilter(&watch);
    {
        // The first key a process gets sets up its keyboard handling: not timed.
        XLink x;
        if (x.IsOpen())
            x.SendKey(static_cast<unsigned long>(form.winId()), XLink::Key::Shift);
        ProcessEventsUntil([] { return false; }, 200);
    }

    // The depth at which Koch 1 takes at least 2.5 seconds uncut.
    int depth = 1;
    while (std::pow(4.0, depth) * koch1NsPerPrimitive < 2.5e9 &&
           depth < MaxDrawableDepth(1, StackEntries))
        ++depth;
    DrawState.FractalKind = 1;
    DrawState.Depth = depth;
    const double uncutMs = TimeMs([&] {
        form.FormPaint();
        glFinish();
    });

    std::printf("4. Input during a drawing: Koch 1 at depth %d, %.0f primitives, %.1f s uncut\n",
                depth, std::pow(4.0, depth), uncutMs / 1000.0);
    std::printf("   Enter sent 0.6 s into the drawing, Escape 1.2 s in; from the send to the key "
                "handler, and to the\n   end of the drawing (FormPaint returned, picture swapped). "
                "Targets: handler <= 5 ms, end <= 20 ms\n");
    std::printf("   %-34s %5s %13s %13s %13s %10s\n", "key path", "runs", "Enter->handler",
                "Esc->handler", "Esc->end", "drawing");
    const int runs = o.quick ? 2 : std::max(3, o.runs);
    for (const KeyPath path : {KeyPath::XServer, KeyPath::QtQueue}) {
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
        const auto worst = [](const std::vector<double>& v) { return *std::ranges::max_element(v); };
        std::printf("   %-34s %5zu %6.3f/%6.3f %6.3f/%6.3f %6.3f/%6.3f %8.0f ms   %s\n", name,
                    enter.size(), Median(enter), worst(enter), Median(escape), worst(escape),
                    Median(end), worst(end), Median(drawing),
                    worst(enter) <= 5 && worst(escape) <= 5 && worst(end) <= 20 ? "met" : "MISSED");
    }
    std::printf("   (figures in ms, median/worst)\n\n");
    qApp->removeEventFilter(&watch);
    DrawState.Depth = 1;
}

// ---- Start-up and memory -----------------------------------------------------------

// Runs a program with the environment extended by `extra`, its standard output
// collected; returns the output, or nothing if it failed. `onStarted` runs in
// this process right after the spawn, with the child's pid and the time just
// before the spawn, which the child also gets in UZORGRAD_BENCH_SPAWNED_NS.
std::optional<std::string> RunProgram(const std::string& path, const std::vector<std::string>& extra,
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
// finish. Returns the program's output.
std::string RunWatchingMap(const std::string& path, const std::vector<std::string>& env,
                           bool end, double& mappedMs)
{
    mappedMs = -1;
    XLink x;
    if (!x.IsOpen())
        return {};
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

void MeasureStartup(const Options& o)
{
    const int runs = o.quick ? 2 : std::max(5, o.runs);
    // The variants take turns, so that they share whatever else the machine does.
    ProbeRuns plain, glFirst, floor;
    std::vector<double> probeMapMs, glFirstMapMs, floorMapMs, mapMs;
    for (int run = 0; run < runs; ++run) {
        RunProbe(nullptr, plain, probeMapMs);
        double mapped = -1;
        RunWatchingMap(UZORGRAD_BINARY, {}, true, mapped);
        if (mapped >= 0)
            mapMs.push_back(mapped);
        RunProbe("gl-first", glFirst, glFirstMapMs);
    }
    RunProbe("floor", floor, floorMapMs);

    std::printf("5. Start-up (median of %zu starts; target: first swap within 300 ms of the "
                "spawn)\n",
                plain.outputs.size());
    if (plain.outputs.empty()) {
        std::printf("   the start-up probe did not run\n");
        return;
    }
    std::printf("   probe: a main() as the program's; the first swap seen through SwapCount\n");
    const char* steps[][2] = {{"main_ms", "spawn -> main() entered (loading, linking)"},
                              {"application_ms", "QApplication built, window icon set"},
                              {"form_ms", "main window built (widgets, OpenGL context)"},
                              {"about_ms", "About box built"},
                              {"shown_ms", "show() returned"},
                              {"first_swap_ms", "first buffer swap"}};
    double previous = 0;
    for (const auto& [field, label] : steps) {
        const double at = plain.Median(field);
        std::printf("     %-46s %7.1f ms  (+%.1f)\n", label, at, at - previous);
        previous = at;
    }
    const double swap = plain.Median("first_swap_ms");
    const double worstSwap = plain.Worst("first_swap_ms");
    std::printf("     first swap: median %.1f ms, worst %.1f ms  %s\n", swap, worstSwap,
                swap <= 300 ? "met" : "MISSED");
    if (!glFirst.outputs.empty())
        std::printf("   with the OpenGL driver loaded first, by a throwaway context: loading it "
                    "takes %.1f ms;\n   the main window then takes %.1f ms and the first swap "
                    "comes %.1f ms after the spawn\n",
                    glFirst.Median("gl_ms") - glFirst.Median("application_ms"),
                    glFirst.Median("form_ms") - glFirst.Median("gl_ms"),
                    glFirst.Median("first_swap_ms"));
    if (!mapMs.empty() && !probeMapMs.empty())
        std::printf("   spawn -> top-level window mapped, seen through the X server: the real "
                    "program %.1f ms\n   (worst %.1f), the probe %.1f ms (worst %.1f)\n",
                    bench::Median(mapMs), *std::ranges::max_element(mapMs),
                    bench::Median(probeMapMs), *std::ranges::max_element(probeMapMs));

    std::printf("\n6. Memory (target: no growth with depth; the drawing path allocates "
                "nothing per primitive)\n");
    std::printf("   after start: RSS %.0f kB, peak %.0f kB. Koch 1 drawn at growing depth in one "
                "process each:\n   ours through FormPaint; floor: the same OpenGL calls "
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
        else {
            std::fprintf(stderr, "usage: uzorgrad_bench [--runs N] [--quick] [--kinds 1,3,...] "
                                 "[--parts drawing,input,startup]\n");
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    TfrmGL form;
    form.show();
    form.activateWindow();
    ProcessEventsUntil([&] { return form.isActiveWindow() && form.Surface()->isExposed(); }, 5000);
    ProcessEventsUntil([] { return false; }, 200);
    if (!form.Surface()->isExposed() || !form.Context()->makeCurrent(form.Surface())) {
        std::fprintf(stderr, "the window did not appear\n");
        return 1;
    }
    form.FormPaint(); // the first paint after start-up draws no fractal
    GlApi& formGl = BoundGl();
    PrintMachine(form);

    const PumpCosts pumpCosts = MeasurePumpCosts();
    ClockNs = pumpCosts.clockNs;
    std::vector<KindFigures> rows;
    if (o.Part("drawing") || o.Part("input")) {
        for (const FractalInfo& info : Fractals) {
            if (!o.Kind(info.Kind) && !(info.Kind == 1 && o.Part("input")))
                continue;
            rows.push_back(MeasureKind(form, formGl, info, o));
            std::fprintf(stderr, "  measured %s\n", info.Slug);
        }
        std::ranges::sort(rows, {}, [](const KindFigures& f) { return f.info->Kind; });
    }
    if (o.Part("drawing"))
        PrintDrawingTables(rows, pumpCosts, o);
    if (o.Part("input")) {
        const auto koch1 =
            std::ranges::find(rows, 1, [](const KindFigures& f) { return f.info->Kind; });
        MeasureInput(form, NsPer(koch1->paintMs, koch1->primitives), o);
    }
    if (o.Part("startup"))
        MeasureStartup(o);
    return 0;
}
