// Small helpers shared by the generator files. Header-only so that they
// inline into the drawing path.
#pragma once

#include "core/draw_state.h"
#include "drawing_context.h"
#include "gl_api.h"
#include "progress.h"
#include "renderer.h"

// The current drawing's Depth and AngleOffset, read afresh at every call, so
// that a change made by a nested handler acts on the rest of the drawing.
inline int Depth() { return Drawing().State.Depth; }
inline double AngleOffset() { return Drawing().State.AngleOffset; }

// Rotation about the z axis. The angle is formed in double precision by the
// caller (a constant plus AngleOffset) and handed to OpenGL as a single.
inline void RotateZ(double degrees) { Gl().RotateZ(static_cast<float>(degrees)); }

// A child step: below Depth, `enter` draws the child (its next level); at
// Depth `leaf` draws the leaf primitive. Depth is read afresh every time, so
// a change made by a nested handler acts on the rest of the drawing.
//
// In endless zoom (render/deep_zoom.h) the child's place on the panel decides
// instead: entered, drawn as the leaf, or left out. `Bound` and `BoundLeaf`
// name the call whose bound that takes: the child's generator and its leaf.
template <void (*Bound)(int), void (*BoundLeaf)(), typename Enter, typename Leaf>
inline void ChildStepBy(int level, Enter enter, Leaf leaf)
{
    DrawingContext& c = Drawing();
    if (c.Deep.On) [[unlikely]] {
        switch (DeepChildStep(c, Bound, BoundLeaf, level + 1)) {
        case DeepStep::Enter: enter(); break;
        case DeepStep::Leaf: leaf(); break;
        case DeepStep::Skip: break;
        }
        return;
    }
    if (level < c.State.Depth)
        enter();
    else
        leaf();
}

// The common child step: the generator's next level, or the leaf.
template <void (*Generator)(int), void (*Leaf)() = DrawUnitSegment>
inline void ChildStep(int level)
{
    ChildStepBy<Generator, Leaf>(
        level, [level] { Generator(level + 1); }, [] { Leaf(); });
}

// For the generators that draw at every level and test their own level on
// entry: whether the call at `level` draws. At Depth otherwise; in endless
// zoom, where its parent was not under the threshold and its figure is on
// the panel.
template <void (*Generator)(int)>
inline bool CallDraws(int level)
{
    DrawingContext& c = Drawing();
    if (c.Deep.On) [[unlikely]]
        return level == 1 || DeepCallDraws(c, Generator, level);
    return level <= c.State.Depth;
}

// For a generator whose parent decides the depth and whose every call draws:
// in endless zoom only, whether the call at `level` is left out.
template <void (*Generator)(int)>
inline bool DeepSkipsCall(int level)
{
    DrawingContext& c = Drawing();
    return c.Deep.On && level > 1 && !DeepCallDraws(c, Generator, level);
}

// First thing in every generator call: the call is noted for the drawing's
// progress, then window events are let through.
inline void EnterCall(int level)
{
    DrawingContext& c = Drawing();
    if (level == c.ProgressLevel)
        ++c.ProgressCalls;
    if (c.Pump)
        c.Pump();
}
