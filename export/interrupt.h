// Ctrl-C and termination: the first signal asks the drawing to stop at its
// next primitive; a second one removes the unfinished output and ends the
// program at once.
#pragma once

#include <atomic>

// Also has a write past the file size limit (ulimit -f) fail, not kill.
void InstallInterruptHandlers();
bool InterruptRequested();

namespace interrupt_detail {
// The signals seen, and the stop of the export on this thread alone, if one
// is watched (StopFlag).
extern std::atomic<int> Signals;
extern constinit thread_local const std::atomic<bool>* ThreadStop;
[[noreturn]] void ThrowInterrupted();
} // namespace interrupt_detail

// Throws the export's failure "interrupted" if a stop has been asked for:
// by a signal, or for the export running on this thread (StopFlag). Called
// at every primitive and every generator call of an export, so inline.
inline void ThrowIfInterrupted()
{
    using namespace interrupt_detail;
    if (Signals.load(std::memory_order_relaxed) != 0 ||
        (ThreadStop && ThreadStop->load(std::memory_order_relaxed))) [[unlikely]]
        ThrowInterrupted();
}

// While it lives, a stop asked for one export alone, the one on this thread:
// ThrowIfInterrupted reads `stop` too. For the viewer's background saves,
// each of which can be cancelled by itself.
class StopFlag {
public:
    explicit StopFlag(const std::atomic<bool>& stop);
    ~StopFlag();
    StopFlag(const StopFlag&) = delete;
    StopFlag& operator=(const StopFlag&) = delete;

private:
    const std::atomic<bool>* previous_;
};

// The unfinished file a second signal removes: its name in the directory open
// as the descriptor (which stays open until it is cleared); nullptr for none.
// The name is copied. Only once InstallInterruptHandlers has run (the
// exporter's command line, one file at a time): the viewer, which writes
// files on two threads at once, installs no handler and keeps no name.
void SetFileToRemoveOnSignal(int directory, const char* name);
