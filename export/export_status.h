// How an export ends, as the exit status says it.
#pragma once

#include <string>

enum ExitStatus : int {
    ExitWritten = 0,
    ExitFailed = 1,      // the system failed: no OpenGL, a write error
    ExitRefused = 2,     // bad input, or output beyond a limit
    ExitInterrupted = 130,
};

// How every failure of an export is reported: thrown, and caught in main,
// which says the message (one line) and exits with the status.
struct ExportFailure {
    ExitStatus status;
    std::string message;
};

inline ExportFailure Interrupted() { return {ExitInterrupted, "interrupted; nothing written"}; }

// Primitives from which a drawing counts as long: its count is announced
// before it is drawn, and a progress bar follows it on a terminal.
inline constexpr unsigned long long LongDrawing = 100000;
