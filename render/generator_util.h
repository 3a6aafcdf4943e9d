// Small helpers shared by the generator files. Header-only so that they
// inline into the drawing path.
#pragma once

#include "core/draw_state.h"
#include "gl_api.h"
#include "progress.h"
#include "renderer.h"

// Rotation about the z axis. The angle is formed in double precision by the
// caller (a constant plus AngleOffset) and handed to OpenGL as a single.
inline void RotateZ(double degrees) { Gl().Rotatef(static_cast<float>(degrees), 0.0f, 0.0f, 1.0f); }

// The common child step: below Depth, the generator's next level draws the
// child; at Depth the leaf primitive does. Depth is read afresh every time, so
// a change made by a nested handler acts on the rest of the drawing.
template <void (*Generator)(int), void (*Leaf)() = DrawUnitSegment>
inline void ChildStep(int level)
{
    if (level < DrawState.Depth)
        Generator(level + 1);
    else
        Leaf();
}

// First thing in every generator call: the call is noted for the drawing's
// progress, then window events are let through.
inline void EnterCall(int level)
{
    NoteCall(level);
    PumpMessages();
}

// The child step that stops at Depth: at Depth, or below it when a nested
// handler has lowered Depth in the middle of the drawing, the leaf primitive
// draws the child; above it the generator's next level does. (A test for
// equality alone would recurse for ever once Depth is lowered below the
// level.) Depth is read afresh every time.
template <void (*Generator)(int), void (*Leaf)()>
inline void ChildStepAtDepth(int level)
{
    if (level >= DrawState.Depth)
        Leaf();
    else
        Generator(level + 1);
}
