#include "interrupt.h"

#include "export_status.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace interrupt_detail {

std::atomic<int> Signals{0};
static_assert(std::atomic<int>::is_always_lock_free);
constinit thread_local const std::atomic<bool>* ThreadStop = nullptr;

void ThrowInterrupted() { throw Interrupted(); }

} // namespace interrupt_detail

using interrupt_detail::Signals;
using interrupt_detail::ThreadStop;

namespace {

// Read by the signal handler: a name in the directory open as PendingDir.
char PendingFile[256];
std::atomic<int> PendingDir{-1};
std::atomic<bool> PendingFileSet{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// Set once, before any file is written, by InstallInterruptHandlers.
std::atomic<bool> HandlersInstalled{false};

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
