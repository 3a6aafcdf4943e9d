// The viewer's pump: what the renderer's PumpMessages does in the middle of a
// drawing. setUpRendering installs it as the pump hook.
#pragma once

#include <chrono>
#include <cstdint>

// Dispatches every window event pending on the GUI thread to its handler, so
// that the handlers run nested inside the drawing. It asks the event loop at
// a drawing's first pump and then once a slice of drawing time has passed
// since it last asked; everything pending when it asks is dispatched before
// it returns.
void DispatchPendingEvents();

// A drawing starts: its first pump asks the event loop, whatever the clock
// says. The renderer calls it through the drawing-start hook.
void RestartPumpTiming();

// The drawing time between two questions to the event loop. With a slice of
// zero every pump asks (the tests use it to stay deterministic).
inline constexpr std::chrono::nanoseconds DefaultPumpSlice = std::chrono::microseconds(500);
void SetPumpSlice(std::chrono::nanoseconds slice);

// How often the pump has asked the event loop since the program started, and
// how often it found something to dispatch: for the benchmark.
struct PumpStatistics {
    std::uint64_t asked = 0;
    std::uint64_t dispatched = 0;
};
PumpStatistics PumpCounts();
