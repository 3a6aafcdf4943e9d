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
inline void RotateZ(double degrees) { Gl().Rotatef(static_cast<float>(degrees), 0.0f, 0.0f, 1.0f); }

// The common child step: below Depth, the generator's next level draws the
// child; at Depth the leaf primitive does. Depth is read afresh every time, so
// a change made by a nested handler acts on the rest of the drawing.
template <void (*Generator)(int), void (*Leaf)() = DrawUnitSegment>
inline void ChildStep(int level)
{
    if (level < Depth())
        Generator(level + 1);
    else
        Leaf();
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
