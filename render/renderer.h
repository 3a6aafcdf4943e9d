// The fractal renderer: the unit primitives, the dispatcher and the 21
// generators. Every generator call draws in a local frame whose base segment
// runs from (0,0) to (1,0), takes its level (1 at the top), reads Depth and
// AngleOffset of the current drawing's state afresh at every test and turn,
// and leaves the matrix stack as it found it. The generators and primitives
// draw for the current drawing context (render/drawing_context.h).
//
//   drawing_context.cpp  the context of a drawing, its sink target
//   draw_fractal.cpp  PumpMessages, DrawFractal
//   progress.cpp      how far a drawing has come; how large one will be
//   primitives.h      the unit primitives and the frame square
//   koch.cpp          Koch1, Koch2, Koch3, Koch4, CantorDust, Kremlin
//   trees.cpp         Tree, HFractal, Fern, BinaryTree
//   snowflakes.cpp    Snowflake, Snowflake2, SierpinskiNapkin, StarOfDavid
//   dragons.cpp       HeighwayDragon, DragonOut, DragonIn
//   spiral_solar.cpp  DrawArc, ArchimedesSpiral, SolarSign1..3
//   fractals.cpp      the table of the 21 fractals and their depth limits
//   paint.cpp         the paint of a view: panel, projection, fractal
//   lsystem_turtle.cpp  the turtle that draws an L-system (kind 22)
//   lsystem_view.cpp    the selected L-system, fitted to the start view
#pragma once

#include "primitives.h"

// ---- Entry -------------------------------------------------------------------

struct DrawingContext;

// Draws the fractal of the context's FractalKind at its Depth into its
// target, with Busy set while the generator runs and the context current on
// this thread meanwhile. The very first call for a context draws nothing (the
// first paint shows only the frame). A drawing left by an exception leaves
// Busy false and the matrix stack as it found it.
void DrawFractal(DrawingContext& context);

// The kind of the context's drawing in progress, or 0 while none is.
int RunningKind(const DrawingContext& context);

// Lets the current drawing's pump hook run: the viewer handles every pending
// window event, nested in the drawing. Every generator calls it first thing
// in every call.
void PumpMessages();

// ---- Unit primitives (one begin/end block each) -------------------------------

// DrawUnitSegment, DrawUnitRiser, DrawUnitCorner, DrawTriangle,
// DrawTriangleOutline, DrawUnitSquare, DrawFrameSquare: primitives.h.
void DrawArc(double startAngle, double endAngle, double step); // unit circle, radians

// ---- Generators, by the kind that selects them --------------------------------

void Koch1(int level);                        // 1
void Koch2(int level);                        // 2
void Koch3(int level);                        // 3
void Tree(int level);                         // 4
void Snowflake(int level);                    // 5
void CantorDust(int level);                   // 6
void Kremlin(int level);                      // 7
void SierpinskiNapkin(int level);             // 8
void HeighwayDragon(int level, int foldSign); // 9
void DragonOut(int level);                    // 10
void DragonIn(int level);                     // 11
void StarOfDavid(int level);                  // 12
void Koch4(int level);                        // 13
void HFractal(int level);                     // 14
void Snowflake2(int level);                   // 15
void Fern(int level);                         // 16
void ArchimedesSpiral(int level);             // 17
void BinaryTree(int level);                   // 18
void SolarSign1(int level);                   // 19
void SolarSign2(int level);                   // 20
void SolarSign3(int level);                   // 21

// Both folds of a Heighway dragon's call, one over the other: what endless
// zoom (render/deep_zoom.h) measures the bound of kind 9's calls on, since a
// child of either sign lies within the bound of both.
void HeighwayFolds(int level);
