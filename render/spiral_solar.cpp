// The spiral of quarter circles in a golden rectangle, the three solar signs,
// and the arc primitive the spiral draws with. Each generator pumps window
// events first thing in every call.
//
//   DrawArc           polyline along the unit circle between two angles
//   ArchimedesSpiral  kind 17  squares cut off golden rectangles, with arcs
//   SolarSign1        kind 19  a cross of corners, each made of three corners
//   SolarSign2        kind 20  the same, the second and third corners mirrored
//   SolarSign3        kind 21  SolarSign1's mirror image

#include "core/draw_state.h"
#include "generator_util.h"
#include "gl_api.h"
#include "renderer.h"

#include <cmath>
#include <numbers>

// ---- DrawArc -----------------------------------------------------------------------

// One line strip along the unit circle about the origin, from startAngle to
// endAngle (radians), a vertex every step, then always the vertex at endAngle.
// The running angle advances by repeated addition. The step must be positive.
void DrawArc(double startAngle, double endAngle, double step)
{
    GlApi& gl = Gl();
    gl.Begin(PrimitiveMode::LineStrip);
    double angle = startAngle;
    while (angle <= endAngle) {
        gl.Vertex2f(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
        angle += step;
    }
    gl.Vertex2f(static_cast<float>(std::cos(endAngle)), static_cast<float>(std::sin(endAngle)));
    gl.End();
}

// ---- ArchimedesSpiral (kind 17) ----------------------------------------------------

// The outline of a golden rectangle; then every level cuts the unit square off
// the end of the current golden rectangle with a blue line and draws a red
// quarter circle inside it. The rest is again a golden rectangle, a quarter
// turn clockwise and GoldenRatio times smaller, for the next level; the arcs
// join into one spiral. Leaves the polygon mode at line and, from Depth 2 on,
// the colour red.
void ArchimedesSpiral(int level)
{
    EnterCall(level);
    GlApi& gl = Gl();
    gl.PushMatrix();
    if (CallDraws<ArchimedesSpiral>(level)) {
        if (level == 1) {
            gl.PolygonMode(FaceSet::FrontAndBack, PolygonFill::Line);
            gl.Translatef(0.02f, -0.3f, 0.0f);
            gl.Scalef(0.6f, 0.6f, 0.6f);
            const auto width = static_cast<float>(Drawing().State.GoldenRatio);
            gl.Begin(PrimitiveMode::Polygon);
            gl.Vertex2f(0.0f, 0.0f);
            gl.Vertex2f(0.0f, 1.0f);
            gl.Vertex2f(width, 1.0f);
            gl.Vertex2f(width, 0.0f);
            gl.End();
            ArchimedesSpiral(2);
        } else {
            gl.Translatef(1.0f, 0.0f, 0.0f);
            gl.Color3f(0.0f, 0.0f, 1.0f);
            DrawUnitRiser(); // cuts the unit square off the rectangle
            gl.Color3f(1.0f, 0.0f, 0.0f);
            DrawArc(std::numbers::pi / 2.0, std::numbers::pi, std::numbers::pi / 50.0);
            gl.Translatef(0.0f, 1.0f, 0.0f);
            const auto shrink = static_cast<float>(1.0 / Drawing().State.GoldenRatio);
            gl.Scalef(shrink, shrink, shrink);
            RotateZ(-90.0);
            ArchimedesSpiral(level + 1);
        }
    }
    gl.PopMatrix();
}

// ---- Solar signs (kinds 19, 20, 21) ------------------------------------------------

namespace {

// The first level, common to the three signs: four corners turned by quarter
// turns about (0.5, 0), a cross of arms each bent to the right at its end.
// AngleOffset does not enter here.
template <void (*Sign)(int)>
void SolarCross()
{
    GlApi& gl = Gl();
    gl.PushMatrix();
    gl.Translatef(0.5f, 0.0f, 0.0f);
    gl.Scalef(0.4f, 0.4f, 1.0f);
    for (int arm = 0; arm < 4; ++arm) {
        RotateZ(90.0);
        ChildStep<Sign, DrawUnitCorner>(1);
    }
    gl.PopMatrix();
}

} // namespace

// Below the first level every corner becomes three half-size corners, each a
// quarter turn (plus AngleOffset) clockwise from the one before.
void SolarSign1(int level)
{
    EnterCall(level);
    if (level == 1) {
        SolarCross<SolarSign1>();
        return;
    }
    GlApi& gl = Gl();
    gl.PushMatrix();
    gl.Scalef(0.5f, 0.5f, 1.0f);
    gl.Translatef(1.0f, 1.0f, 0.0f);
    for (int corner = 0; corner < 3; ++corner) {
        ChildStep<SolarSign1, DrawUnitCorner>(level);
        RotateZ(-90.0 - AngleOffset());
    }
    gl.PopMatrix();
}

// Below the first level every corner becomes a half-size corner at its origin
// and two mirrored ones from its middle, a quarter turn (plus AngleOffset)
// apart; a mirrored corner builds its own children mirrored.
void SolarSign2(int level)
{
    EnterCall(level);
    if (level == 1) {
        SolarCross<SolarSign2>();
        return;
    }
    GlApi& gl = Gl();
    gl.PushMatrix();
    gl.Scalef(0.5f, 0.5f, 1.0f);
    ChildStep<SolarSign2, DrawUnitCorner>(level);
    gl.Translatef(1.0f, 1.0f, 0.0f);
    gl.Scalef(-1.0f, 1.0f, 1.0f); // mirror the x axis
    for (int corner = 0; corner < 2; ++corner) {
        ChildStep<SolarSign2, DrawUnitCorner>(level);
        RotateZ(90.0 + AngleOffset());
    }
    gl.PopMatrix();
}

// SolarSign1 mirrored in the corner's first leg: the three half-size corners
// stand in the x-mirrored frame.
void SolarSign3(int level)
{
    EnterCall(level);
    if (level == 1) {
        SolarCross<SolarSign3>();
        return;
    }
    GlApi& gl = Gl();
    gl.PushMatrix();
    gl.Scalef(-0.5f, 0.5f, 1.0f);
    gl.Translatef(1.0f, 1.0f, 0.0f);
    for (int corner = 0; corner < 3; ++corner) {
        ChildStep<SolarSign3, DrawUnitCorner>(level);
        RotateZ(-90.0 - AngleOffset());
    }
    gl.PopMatrix();
}
