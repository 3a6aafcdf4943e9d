// The turtle that draws an L-system (core/lsystem.h) for the current drawing
// context (render/drawing_context.h), into its target.
//
// The drawing expands the rules recursively as it goes: no rewritten string is
// ever built, so memory grows with the depth and not with the length of the
// drawing. It rewrites while the level is below the drawing's Depth, read
// afresh at every character, so a depth lowered in the middle (Escape) ends it
// coarsely and quickly; every '+' and '-' turns by the system's angle plus the
// drawing's AngleOffset, read afresh at every turn; it pumps window events as
// the generators do. '[' and ']' use the turtle's own stack, never OpenGL's:
// the matrix is not touched at all. Positions are worked out in double
// precision and handed to OpenGL as the vertices of line strips, one strip
// for each run of joined segments of one colour.
#pragma once

#include "core/lsystem.h"

#include <array>
#include <cstdint>

// Where the turtle's plane goes: vertex = Scale × point + Offset.
struct TurtlePlacement {
    double Scale = 1.0;
    double OffsetX = 0.0;
    double OffsetY = 0.0;
};

// The box around every drawn segment, in the turtle's plane.
struct TurtleBounds {
    double MinX = 1.0;
    double MinY = 1.0;
    double MaxX = -1.0;
    double MaxY = -1.0;
    bool Empty() const { return MinX > MaxX; }
};

struct TurtleStats {
    std::uint64_t Commands = 0; // characters read, rewritten ones included
    std::uint64_t Segments = 0;
    std::uint64_t Pushes = 0;
    std::uint64_t Pops = 0;
    int MaxNesting = 0; // deepest '[' nesting reached
};

struct PaletteColor {
    float R;
    float G;
    float B;
};

// Colour 0, where the turtle starts, is the blue every fractal is drawn in.
extern const std::array<PaletteColor, LSystemPaletteSize> LSystemPalette;

// Entries of the turtle's stack. A deeper '[' saves nothing, and its ']'
// restores nothing, so no input can exhaust memory.
inline constexpr int MaxTurtleStack = 1 << 16;
// Characters read between two calls of PumpMessages.
inline constexpr int TurtlePumpInterval = 256;

// Draws the system in line strips, starting at the origin heading along +x
// with step 1 and colour 0. Calls Gl().Color3f for the start colour and for
// every change, and nothing else but Begin, Vertex2f and End.
TurtleStats DrawLSystem(const LSystem& system, const TurtlePlacement& placement);

// The same walk drawing nothing: the box around what DrawLSystem would draw.
TurtleBounds MeasureLSystem(const LSystem& system, TurtleStats* stats = nullptr);

// The placement that shows the box as large as fits in the rectangle, with
// `margin` of its width and height left free on each side, centred in it.
TurtlePlacement FitTurtle(const TurtleBounds& bounds, double left, double right, double bottom,
                          double top, double margin);
