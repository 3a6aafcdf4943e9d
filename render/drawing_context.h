// Everything one drawing reads and writes: the drawing state, the GlApi it
// draws into, the pump hook, how far it has come, the selected L-system and
// the kind it is drawing. The window owns one, the exporter makes its own for
// every picture, a test makes its own. Contexts share nothing, so two of them
// can draw at once on two threads, each into a target of its own.
//
// While a drawing runs, its context is its thread's current one: the
// generators reach it through Drawing() and Gl(), as they would reach globals,
// at the cost of one thread-local pointer. DrawFractal and PaintView make the
// context they are given current for as long as they run; CurrentDrawing does
// so for anything else that calls the generators or the primitives directly.
#pragma once

#include "core/draw_state.h"
#include "core/variation.h"
#include "deep_zoom.h"
#include "gl_api.h"
#include "lsystem_turtle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

struct LSystem;
class LSystemSummary;

// What the drawing lets happen in between its calls: the viewer handles its
// window's events, the exporter stops when asked to.
using PumpHook = void (*)();

struct DrawingContext {
    DrawingContext(); // the state all zero, as InitDrawState expects to find it; no target

    TDrawState State{};

    // Where the drawing goes; a sink that ignores every call while none is bound.
    GlApi* Target;
    void Bind(GlApi& target) { Target = &target; }
    void Unbind();

    // Called first thing in every generator call (PumpMessages); and as every
    // drawing starts, before its first pump. nullptr: nothing.
    PumpHook Pump = nullptr;
    PumpHook DrawingStarts = nullptr;

    // The running drawing: its kind (0 while none runs) and its progress
    // (render/progress.h): the level whose calls are counted (0 while none
    // is), and the calls entered at that level so far.
    int Running = 0;
    int ProgressLevel = 0;
    std::uint64_t ProgressCalls = 0;

    // The L-system of kind LSystemKind (render/lsystem_view.h): the one
    // selected, the one being drawn, the panel it is fitted to (0 × 0: the
    // drawing state's), and its bounds measured for the last drawing.
    struct MeasuredBounds {
        std::shared_ptr<const LSystem> System;
        int Depth = 0;
        double Offset = 0.0;
        std::string Variation;
        TurtleBounds Bounds;
    };
    std::shared_ptr<const LSystem> SelectedSystem;
    const LSystem* RunningSystem = nullptr;
    int LSystemPanelWidth = 0;
    int LSystemPanelHeight = 0;
    MeasuredBounds Measured;
    // The variation code (core/variation.h) that chooses among the
    // alternatives of a system with chance in its rules: always a valid
    // code (SetLSystemVariation); the summaries hold for every code.
    std::string Variation{DefaultVariation};
    // What rewriting the selected system's symbols does, as the last drawing
    // for a view worked it out (core/lsystem_summary.h): kept, with the
    // system it is of, for the next paint at the same angle, which a pan or
    // a zoom is; worked out afresh it would cost more than the drawing.
    struct KeptSummary {
        std::shared_ptr<const LSystem> System;
        std::shared_ptr<const LSystemSummary> Summary;
    };
    KeptSummary ViewSummary;

    // Endless zoom (render/deep_zoom.h): off unless its owner turns it on.
    DeepZoom Deep;
};

namespace detail {
inline constinit thread_local DrawingContext* CurrentDrawing = nullptr;
}

// The context of the drawing under way on this thread.
inline DrawingContext& Drawing() { return *detail::CurrentDrawing; }

// The target of every drawing call.
inline GlApi& Gl() { return *detail::CurrentDrawing->Target; }

// Makes the context this thread's current one for as long as it lives, and
// the one before current again after.
class CurrentDrawing {
public:
    explicit CurrentDrawing(DrawingContext& context)
        : previous_(std::exchange(detail::CurrentDrawing, &context))
    {
    }
    ~CurrentDrawing() { detail::CurrentDrawing = previous_; }
    CurrentDrawing(const CurrentDrawing&) = delete;
    CurrentDrawing& operator=(const CurrentDrawing&) = delete;

private:
    DrawingContext* previous_;
};
