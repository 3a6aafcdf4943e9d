// The fractal renderer: the unit primitives, the dispatcher and the 21
// generators. Every generator call draws in a local frame whose base segment
// runs from (0,0) to (1,0), takes its level (1 at the top), reads Depth and
// AngleOffset of the drawing state afresh at every test and turn, and leaves
// the matrix stack as it found it.
//
//   draw_fractal.cpp  the bound GlApi, PumpMessages, DrawFractal
//   progress.cpp      how far a drawing has come; how large one will be
//   primitives.cpp    the unit primitives and the frame square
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

// ---- Entry -------------------------------------------------------------------

// Draws the fractal of DrawState.FractalKind at DrawState.Depth into the bound
// GlApi, with Busy set while the generator runs. The very first call after
// start-up draws nothing (the first paint shows only the frame). A drawing
// left by an exception leaves Busy false and the matrix stack as it found it.
void DrawFractal();

// The kind of the drawing in progress, or 0 while none is.
int RunningKind();

// Lets the application handle every pending window event, nested in the
// drawing. Every generator calls it first thing in every call.
using PumpHook = void (*)();
PumpHook SetPumpHook(PumpHook hook); // nullptr: pumping does nothing; gives the previous one
void PumpMessages();
// Called as every drawing starts, before its first pump: where a pump that
// asks the event loop only now and then restarts its timing. nullptr: nothing.
void SetDrawingStartHook(PumpHook hook);

// While it lives, pumping and the drawing-start hook do nothing, and the hooks
// in force come back after it: for drawing something on the side.
class PumpPause {
public:
    PumpPause();
    ~PumpPause();
    PumpPause(const PumpPause&) = delete;
    PumpPause& operator=(const PumpPause&) = delete;

private:
    PumpHook pump_;
    PumpHook drawingStarts_;
};

// ---- Unit primitives (one begin/end block each) -------------------------------

void DrawUnitSegment();     // line strip (0,0) (1,0)
void DrawUnitRiser();       // line strip (0,0) (0,1)
void DrawUnitCorner();      // line strip (0,0) (0,1) (1,1)
void DrawTriangle();        // triangle of circumradius 0.5 about the origin, apex up
void DrawTriangleOutline(); // its outline, closed by repeating the apex
void DrawUnitSquare();      // quad (0,0) (1,0) (1,1) (0,1)
void DrawFrameSquare();     // quad (-1,-1) (-1,1) (1,1) (1,-1): clockwise, a back face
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
