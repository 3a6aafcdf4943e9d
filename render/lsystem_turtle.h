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
//
// A drawing for a view (DrawLSystemInView) rewrites instead as deep as a box
// of the plane and a pixel's length ask for, passing over what is off the box
// by the change of state its expansion makes (core/lsystem_summary.h).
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
    int MaxNesting = 0;   // deepest '[' nesting reached
    int DeepestLevel = 0; // the most rewritings of a character read (0: the axiom's)
    // DrawLSystemInView only: expansions passed over by their change of
    // state (off screen, or drawing nothing), and drawn as one segment.
    std::uint64_t Skipped = 0;
    std::uint64_t Leaves = 0;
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

// What of the plane is on screen, for a drawing that goes only as deep as the
// screen shows: in the turtle's own plane (the turtle's placement and the
// model-view already undone by the caller).
struct TurtleView {
    double MinX = 0.0, MinY = 0.0, MaxX = 0.0, MaxY = 0.0; // the view's box
    // A length under which detail is not drawn: a pixel's width in the
    // turtle's plane, times the detail threshold the user chose.
    double Pixel = 0.0;
};

// As DrawLSystem, but for the view: an expansion (a symbol rewritten n more
// times) whose bound lies wholly outside the box is not walked — the turtle
// applies its state change across it instead; and a symbol is not rewritten
// further where its whole expansion fits within `Pixel`: it is drawn as its
// leaf (a segment from where it starts to where it ends, in the current
// colour, if the expansion draws anything; nothing otherwise), and the turtle
// moves on in the state the expansion would have left. Rewriting is no longer
// bounded by the context's Depth (the caller sets a hard cap: `maxLevel`),
// only by the pixel.
//
// An expansion "fits within Pixel" when everything it draws lies within
// Pixel of its start (core/lsystem_summary.h: Radius × step ≤ Pixel). One
// that draws nothing is always passed over. One whose brackets do not balance
// on their own, that would take the stack past MaxTurtleStack, or within
// which '@' would reach the step's clamp, is always walked. The summaries are
// worked out once, for the offset the drawing starts with, and again if a
// pump changes it. Pumps as DrawLSystem does; a Depth that drops below the
// one the drawing started with (Escape sets 1) stops all further rewriting,
// so the drawing ends at once, coarsely. The progress (render/progress.h) is
// set at every pump, from the position of the walk in the tree of rewritings
// weighted by the work of a full walk: coarse, but never going back.
TurtleStats DrawLSystemInView(const LSystem& system, const TurtlePlacement& placement,
                              const TurtleView& view, int maxLevel);

// The same walk drawing nothing: the box around what DrawLSystemInView would
// draw. The box of the full drawing at maxLevel is within view.Pixel of it
// when the view's box holds the whole plane (±HUGE_VAL).
TurtleBounds MeasureLSystemInView(const LSystem& system, const TurtleView& view, int maxLevel,
                                  TurtleStats* stats = nullptr);

// A radius about the origin that holds all the drawing at maxLevel
// rewritings draws, at the context's offset, in the turtle's plane; HUGE_VAL
// where the expansion cannot be summed up. For a Pixel to measure with.
double LSystemReach(const LSystem& system, int maxLevel);

// The placement that shows the box as large as fits in the rectangle, with
// `margin` of its width and height left free on each side, centred in it.
TurtlePlacement FitTurtle(const TurtleBounds& bounds, double left, double right, double bottom,
                          double top, double margin);
