// How much a drawing of an L-system at a depth holds, counted from the rules
// without expanding anything: the viewer stops Enter, and the exporter refuses
// a depth, before a drawing would grow past what a person can wait for.
//
// A command is every character the turtle reads, a rewritten one included:
// that is the work of a drawing, also for a system whose variables multiply
// without drawing. Counts saturate at the largest 64-bit value.
#pragma once

#include "lsystem.h"

#include <cstdint>

// The largest drawing the viewer and the exporter make.
inline constexpr std::uint64_t MaxCommandsPerDrawing = 100'000'000;
// The deepest rewriting at all: the drawing recurses once per level.
inline constexpr int MaxRewritings = 1000;

inline constexpr std::uint64_t SaturatedCount = UINT64_MAX;

// Characters the turtle reads in a drawing at this depth (0: the axiom as it
// is); for a system with chance in its rules, the most of any variant.
std::uint64_t CountCommands(const LSystem& system, int depth);
// Segments it draws (F and D read and not rewritten); the most of any variant.
std::uint64_t CountSegments(const LSystem& system, int depth);

// The deepest depth, from 1 to MaxRewritings, whose drawing holds at most
// `limit` commands; 0 when even depth 1 holds more.
int DeepestDepthWithin(const LSystem& system, std::uint64_t limit);
