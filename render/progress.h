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

#include <cstdint>

namespace detail {
extern int ProgressLevel;           // the level whose calls are counted; 0 while none is
extern std::uint64_t ProgressCalls; // the calls entered at that level so far
} // namespace detail

// Notes a generator call at its level: every generator call does, first thing.
inline void NoteCall(int level)
{
    if (level == detail::ProgressLevel)
        ++detail::ProgressCalls;
}

// Notes one command read by the L-system's turtle while it draws: its
// progress counts every command, out of all that the rules say the drawing
// reads (core/lsystem_count.h).
inline void NoteCommand()
{
    if (detail::ProgressLevel != 0)
        ++detail::ProgressCalls;
}

// DrawFractal starts and ends following a drawing with these.
void StartProgress(int kind, int depth);
void EndProgress();

// How much of the running drawing is done, from 0 at its start to 1 at its
// end, never going back; 1 while no drawing runs.
double DrawingProgress();

// The generator calls at `level` of a drawing of the kind at any depth of at
// least that level, and the primitives of a drawing of the kind at `depth`:
// counted for the first levels, extrapolated beyond. 0 for an unknown kind.
// For the L-system (the running one, else the selected one), counted from its
// rules: the commands a drawing at `level` reads, and its segments (the most
// line strips it can draw).
double EstimatedCalls(int kind, int level);
double EstimatedPrimitives(int kind, int depth);
