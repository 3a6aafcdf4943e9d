#include "interrupt.h"

#include "export_status.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

std::atomic<int> Signals{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Read by the signal handler: a name in the directory open as PendingDir.
char PendingFile[256];
std::atomic<int> PendingDir{-1};
std::atomic<bool> PendingFileSet{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// Set once, before any file is written, by InstallInterruptHandlers.
std::atomic<bool> HandlersInstalled{false};

// The stop of the export on this thread alone, if one is watched.
constinit thread_local const std::atomic<bool>* ThreadStop = nullptr;

void OnSignal(int)
{
    if (Signals.fetch_add(1) == 0)
        return; // the drawing sees it at its next primitive
    if (PendingFileSet.load())
        unlinkat(PendingDir.load(), PendingFile, 0);
    _exit(130);
}

} // namespace

void InstallInterruptHandlers()
{
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // Past a file size limit a write then fails with its reason, and the
    // unfinished file is removed, rather than the program being killed.
    signal(SIGXFSZ, SIG_IGN);
    HandlersInstalled.store(true);
}

bool InterruptRequested() { return Signals.load(std::memory_order_relaxed) != 0; }

// Called at every primitive and every generator call of an export: the
// signal's count read here rather than through InterruptRequested, which a
// library built position-independent calls and does not inline.
void ThrowIfInterrupted()
{
    if (Signals.load(std::memory_order_relaxed) != 0 ||
        (ThreadStop && ThreadStop->load(std::memory_order_relaxed)))
        throw Interrupted();
}

StopFlag::StopFlag(const std::atomic<bool>& stop) : previous_(std::exchange(ThreadStop, &stop)) {}

StopFlag::~StopFlag() { ThreadStop = previous_; }

void SetFileToRemoveOnSignal(int directory, const char* name)
{
    if (!HandlersInstalled.load())
        return;
    PendingFileSet.store(false);
    if (!name || std::strlen(name) >= sizeof PendingFile)
        return;
    std::strcpy(PendingFile, name);
    PendingDir.store(directory);
    PendingFileSet.store(true);
}
