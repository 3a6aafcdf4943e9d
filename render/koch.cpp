// Koch-type curves, Cantor dust and the Kremlin battlement: each call replaces
// its base segment by a fixed chain of smaller segments, one push per call,
// DrawUnitSegment at the leaves, and pumps window events first thing.

#include "core/draw_state.h"
#include "generator_util.h"
#include "gl_api.h"
#include "renderer.h"

#include <cmath>
#include <numbers>

// ---- Koch1 (kind 1) --------------------------------------------------------------

// Each segment becomes four of a third of its length, the middle two forming a
// 60-degree peak on the left; AngleOffset is added to each of the three turns.
void Koch1(int level)
{
    EnterCall(level);
    GlApi& gl = Gl();
    gl.PushMatrix();
    gl.Scalef(0.33333334f, 0.33333334f, 1.0f);
    ChildStep<Koch1>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(60.0 + AngleOffset());
    ChildStep<Koch1>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(-120.0 + AngleOffset());
    ChildStep<Koch1>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(60.0 + AngleOffset());
    ChildStep<Koch1>(level);
    gl.PopMatrix();
}

// ---- Koch2 (kind 2) --------------------------------------------------------------

// A rectangular bump over the middle third, 1/3 wide and 2/9 high on the left;
// the upright walls are 2/3 the length of the thirds. AngleOffset is added to
// each of the four turns.
void Koch2(int level)
{
    EnterCall(level);
    GlApi& gl = Gl();
    gl.PushMatrix();
    gl.Scalef(0.33333334f, 0.33333334f, 1.0f);
    ChildStep<Koch2>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(90.0 + AngleOffset());
    gl.Scalef(0.6666667f, 0.6666667f, 1.0f);
    ChildStep<Koch2>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    gl.Scalef(1.5f, 1.5f, 1.0f);
    RotateZ(-90.0 + AngleOffset());
    ChildStep<Koch2>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(-90.0 + AngleOffset());
    gl.Scalef(0.6666667f, 0.6666667f, 1.0f);
    ChildStep<Koch2>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    gl.Scalef(1.5f, 1.5f, 1.0f);
    RotateZ(90.0 + AngleOffset());
    ChildStep<Koch2>(level);
    gl.PopMatrix();
}

// ---- Koch3 (kind 3) --------------------------------------------------------------

// The quadratic Koch curve of eight quarters: a square bump up over the second
// quarter and a square bump down over the third.
void Koch3(int level)
{
    EnterCall(level);
    GlApi& gl = Gl();
    gl.PushMatrix();
    gl.Scalef(0.25f, 0.25f, 1.0f);
    ChildStep<Koch3>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(90.0);
    ChildStep<Koch3>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(-90.0);
    ChildStep<Koch3>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(-90.0);
    ChildStep<Koch3>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    ChildStep<Koch3>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(90.0);
    ChildStep<Koch3>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(90.0);
    ChildStep<Koch3>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(-90.0);
    ChildStep<Koch3>(level);
    gl.PopMatrix();
}

// ---- Koch4 (kind 13) -------------------------------------------------------------

// Three segments of length 1/√5: down at -arctan(1/2), up at right angles to
// it, down again, ending where the base segment ends. The top call shrinks the
// whole picture to 90% of the base, centred on it.
void Koch4(int level)
{
    EnterCall(level);
    const double k = 1.0 / std::sqrt(5.0);
    GlApi& gl = Gl();
    gl.PushMatrix();
    if (level == 1) {
        gl.Translatef(0.05f, 0.0f, 0.0f);
        gl.Scalef(0.9f, 0.9f, 1.0f);
    }
    gl.Scalef(static_cast<float>(k), static_cast<float>(k), 1.0f);
    // The turn is the arccosine of 2k, taken in extended precision.
    const long double turn = -(std::acos(2.0L * k) * 180.0L / std::numbers::pi_v<long double>);
    gl.Rotatef(static_cast<float>(turn), 0.0f, 0.0f, 1.0f);
    ChildStep<Koch4>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(90.0);
    ChildStep<Koch4>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(-90.0);
    ChildStep<Koch4>(level);
    gl.PopMatrix();
}

// ---- CantorDust (kind 6) ---------------------------------------------------------

// The outer thirds of the segment, the middle third left empty.
void CantorDust(int level)
{
    EnterCall(level);
    GlApi& gl = Gl();
    gl.PushMatrix();
    gl.Scalef(0.33333334f, 0.33333334f, 1.0f);
    ChildStep<CantorDust>(level);
    gl.Translatef(2.0f, 0.0f, 0.0f);
    ChildStep<CantorDust>(level);
    gl.PopMatrix();
}

// ---- Kremlin (kind 7) ------------------------------------------------------------

// A swallow-tail battlement in red: a block 4/15 high over the middle third
// whose top dips in a V of two slopes at 30 degrees, each 1/(3√3) long.
void Kremlin(int level)
{
    EnterCall(level);
    GlApi& gl = Gl();
    gl.Color3f(1.0f, 0.0f, 0.0f);
    gl.PushMatrix();
    gl.Scalef(0.33333334f, 0.33333334f, 1.0f);
    ChildStep<Kremlin>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(90.0);
    gl.Scalef(0.8f, 0.8f, 1.0f);
    ChildStep<Kremlin>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    gl.Scalef(1.25f, 1.25f, 1.0f);
    RotateZ(-120.0);
    const double root3 = std::sqrt(3.0);
    const auto slope = static_cast<float>(1.0 / root3);
    gl.Scalef(slope, slope, 1.0f);
    ChildStep<Kremlin>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(60.0);
    ChildStep<Kremlin>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    gl.Scalef(static_cast<float>(root3), static_cast<float>(root3), 1.0f);
    RotateZ(-120.0);
    gl.Scalef(0.8f, 0.8f, 1.0f);
    ChildStep<Kremlin>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    gl.Scalef(1.25f, 1.25f, 1.0f);
    RotateZ(90.0);
    ChildStep<Kremlin>(level);
    gl.PopMatrix();
}
