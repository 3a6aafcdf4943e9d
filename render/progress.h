// How far the running drawing has come, and how large a drawing will be,
// without counting ahead.
//
// Every generator call at one level has as many child calls as every other
// call at that level, and each child draws the same tree again: the calls
// form a tree whose levels are uniform. So the calls entered so far at one
// level, out of all the calls at that level, tell how much of the drawing is
// done; and the number of calls per level and of primitives per depth grow
// geometrically beyond the first few levels. Both are counted once per fractal
// on a small drawing on the side (depth 5 at most: a few thousand primitives)
// and extrapolated from there.
//
// The progress of a drawing follows the calls at the level of the depth the
// drawing started with: the finest position there is, and one that keeps its
// meaning when Depth is raised in the middle of the drawing (the rest is then
// drawn deeper and the progress slows down). Lowered below that level, the
// progress stops where it is until the drawing ends.
#pragma once

#include "drawing_context.h"

// Notes a generator call at its level: every generator call does, first thing.
inline void NoteCall(int level)
{
    DrawingContext& c = Drawing();
    if (level == c.ProgressLevel)
        ++c.ProgressCalls;
}

// Notes one command read by the L-system's turtle while it draws: its
// progress counts every command, out of all that the rules say the drawing
// reads (core/lsystem_count.h).
inline void NoteCommand()
{
    DrawingContext& c = Drawing();
    if (c.ProgressLevel != 0)
        ++c.ProgressCalls;
}

// DrawFractal starts and ends following the context's drawing (of the kind
// its Running says) with these.
void StartProgress(DrawingContext& context, int depth);
void EndProgress(DrawingContext& context);

// How much of the context's running drawing is done, from 0 at its start to
// 1 at its end, never going back; 1 while no drawing runs.
double DrawingProgress(const DrawingContext& context);

// The generator calls at `level` of a drawing of the kind at any depth of at
// least that level, and the primitives of a drawing of the kind at `depth`:
// counted for the first levels, extrapolated beyond. 0 for an unknown kind.
// For the L-system (the context's running one, else its selected one),
// counted from its rules: the commands a drawing at `level` reads, and its
// segments (the most line strips it can draw).
double EstimatedCalls(const DrawingContext& context, int kind, int level);
double EstimatedPrimitives(const DrawingContext& context, int kind, int depth);
