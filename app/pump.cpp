// The pump asks the event loop only now and then, and then asks first
// whether anything is pending at all.
//
// When: asking costs a few hundred nanoseconds at best, more than a primitive
// takes to draw, and a drawing pumps up to twice per primitive. So the pump
// reads a monotonic clock (every few pumps, since even a reading costs tens of
// nanoseconds on a virtual machine) and asks once a slice of drawing time,
// half a millisecond, has passed since it last asked, and always at a
// drawing's first pump. A key that waits a fraction of a millisecond is not
// something a person can see; whatever is pending when the pump asks is
// dispatched before the drawing goes on.
//
// How: QCoreApplication::processEvents() always polls the event loop's file
// descriptors, a system call, even when nothing is pending. Qt's event
// dispatcher on Linux runs on GLib's main context, and each of its sources
// (posted events, the X connection's events, window-system events, timers)
// tells in its prepare step, from memory alone, whether it has work:
// everything that wakes the dispatcher marks it, and due timers are found by
// the clock. Only a source that waits on a file descriptor of its own needs
// the poll to be seen. So the pump runs the context's prepare step and
// dispatches with processEvents() when a source has work or some source waits
// on a descriptor besides the context's own wake-up one.
//
// The GLib functions are looked up in the running process, where Qt has
// loaded GLib; with any other event dispatcher the pump always dispatches
// when it asks.

#include "pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>

#include <dlfcn.h>
#include <time.h>

namespace {

// GLib's main-context interface, as far as the pump uses it.
struct GMainContext;
using ContextDefaultFn = GMainContext* (*)();
using ContextAcquireFn = int (*)(GMainContext*);
using ContextReleaseFn = void (*)(GMainContext*);
using ContextPrepareFn = int (*)(GMainContext*, int* priority);
using ContextQueryFn = int (*)(GMainContext*, int maxPriority, int* timeout, void* fds, int nFds);

template <typename Fn>
Fn Lookup(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

class GlibContext {
public:
    // The main context of the GUI thread's event dispatcher, if it is GLib's.
    GlibContext()
    {
        const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib") ||
            QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        const auto contextDefault = Lookup<ContextDefaultFn>("g_main_context_default");
        acquire_ = Lookup<ContextAcquireFn>("g_main_context_acquire");
        release_ = Lookup<ContextReleaseFn>("g_main_context_release");
        prepare_ = Lookup<ContextPrepareFn>("g_main_context_prepare");
        query_ = Lookup<ContextQueryFn>("g_main_context_query");
        if (contextDefault && acquire_ && release_ && prepare_ && query_)
            context_ = contextDefault(); // the main thread's dispatcher runs on it
    }

    // True when no source has work and none waits on a descriptor of its own;
    // false when something may be pending, or if the context is not ours to ask.
    bool Idle() const
    {
        if (!context_ || !acquire_(context_))
            return false;
        int priority = 0;
        bool idle = !prepare_(context_, &priority);
        if (idle) {
            int timeout = 0;
            idle = query_(context_, priority, &timeout, nullptr, 0) <= 1; // the wake-up fd only
        }
        release_(context_);
        return idle;
    }

private:
    GMainContext* context_ = nullptr;
    ContextAcquireFn acquire_ = nullptr;
    ContextReleaseFn release_ = nullptr;
    ContextPrepareFn prepare_ = nullptr;
    ContextQueryFn query_ = nullptr;
};

// ---- When to ask ---------------------------------------------------------------

// Pumps between two readings of the clock while the slice is not zero: a few
// microseconds of drawing at most, next to a slice of half a millisecond.
// Batched drawing makes a pump cheap enough that reading the clock more
// often would show in the drawing's own cost.
constexpr int PumpsPerClockReading = 64;

std::int64_t SliceNs = std::chrono::nanoseconds(DefaultPumpSlice).count();
int PumpsBetweenReadings = PumpsPerClockReading;
int PumpsToReading = 0;     // 0: read the clock at the next pump
std::int64_t NextAskNs = 0; // the clock reading from which the pump asks again
PumpStatistics Counts;

std::int64_t MonotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void AskTheEventLoop()
{
    static const GlibContext Loop;
    ++Counts.asked;
    if (Loop.Idle())
        return;
    ++Counts.dispatched;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The clock read, and the event loop asked if the slice is over. Out of
// line: the pumps in between are a countdown alone, with no stack frame to
// set up (a drawing pumps up to three times a primitive).
[[gnu::noinline]] void ReadTheClock()
{
    PumpsToReading = PumpsBetweenReadings;
    if (MonotonicNs() < NextAskNs)
        return;
    AskTheEventLoop();
    // The slice is drawing time: it starts when the handlers are done.
    NextAskNs = SliceNs > 0 ? MonotonicNs() + SliceNs : 0;
}

} // namespace

void DispatchPendingEvents()
{
    if (--PumpsToReading > 0)
        return;
    ReadTheClock();
}

void RestartPumpTiming()
{
    PumpsToReading = 0;
    NextAskNs = 0;
}

void SetPumpSlice(std::chrono::nanoseconds slice)
{
    SliceNs = std::max<std::int64_t>(0, slice.count());
    PumpsBetweenReadings = SliceNs > 0 ? PumpsPerClockReading : 1;
    RestartPumpTiming();
}

PumpStatistics PumpCounts() { return Counts; }
