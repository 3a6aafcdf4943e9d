// The pump asks, before dispatching, whether anything is pending at all.
//
// QCoreApplication::processEvents() always polls the event loop's file
// descriptors, a system call, even when nothing is pending; on a virtual
// machine a system call can cost more than drawing a primitive, and a drawing
// pumps up to twice per primitive. Qt's event dispatcher on Linux runs on
// GLib's main context, and each of its sources (posted events, the X
// connection's events, window-system events, timers) tells in its prepare
// step, from memory alone, whether it has work: everything that wakes the
// dispatcher marks it, and due timers are found by the clock. Only a source
// that waits on a file descriptor of its own needs the poll to be seen. So the
// pump runs the context's prepare step and dispatches with processEvents()
// when a source has work or some source waits on a descriptor besides the
// context's own wake-up one. Whatever processEvents() would dispatch is still
// dispatched before the pump returns; only the empty poll is saved.
//
// The GLib functions are looked up in the running process, where Qt has
// loaded GLib; with any other event dispatcher the pump always dispatches.

#include "pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <dlfcn.h>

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

} // namespace

void DispatchPendingEvents()
{
    static const GlibContext Loop;
    if (Loop.Idle())
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
