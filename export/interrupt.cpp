#include "interrupt.h"

#include "export_status.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

std::atomic<int> Signals{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Read by the signal handler: a whole path, or an empty string.
char PendingFile[4096];
std::atomic<bool> PendingFileSet{false};

void OnSignal(int)
{
    if (Signals.fetch_add(1) == 0)
        return; // the drawing sees it at its next primitive
    if (PendingFileSet.load())
        unlink(PendingFile);
    _exit(130);
}

} // namespace

void InstallInterruptHandlers()
{
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

bool InterruptRequested() { return Signals.load(std::memory_order_relaxed) != 0; }

void ThrowIfInterrupted()
{
    if (InterruptRequested())
        throw Interrupted();
}

void SetFileToRemoveOnSignal(const char* path)
{
    PendingFileSet.store(false);
    if (!path || std::strlen(path) >= sizeof PendingFile)
        return;
    std::strcpy(PendingFile, path);
    PendingFileSet.store(true);
}
