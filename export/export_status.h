// How an export ends, as the exit status says it.
#pragma once

#include <string>

enum ExitStatus : int {
    ExitWritten = 0,
    ExitFailed = 1,  // the system failed: no OpenGL, a write error
    ExitRefused = 2, // bad input, or output beyond a limit
    ExitInterrupted = 130,
};

// The setting of the options a refusal is about, for the caller to name in
// its own terms (the command line names its option).
enum class ExportLimit {
    None,
    Depth,         // deeper than OpenGL's matrix stack holds; the message begins "depth N"
    Size,          // larger than OpenGL draws at once; the message begins "size WxH"
    MaxPrimitives, // more primitives than `maxPrimitives`
    MaxSvgBytes,   // a larger SVG than `maxSvgBytes`
};

// How every failure of an export is reported: thrown, and caught by the
// caller, which says the message (one line, naming no option of the command
// line) and, on the command line, exits with the status.
struct ExportFailure {
    ExitStatus status;
    std::string message;
    ExportLimit limit = ExportLimit::None;
};

inline ExportFailure Interrupted() { return {ExitInterrupted, "interrupted; nothing written"}; }
