// Snowflakes and triangle fractals: figures of three- and six-fold symmetry
// about the middle of the base segment, (0.5, 0) of the unit frame.
//
//   Snowflake         kind 5   three arms that fork into Ys, segments
//   Snowflake2        kind 15  six feathered arms, risers
//   SierpinskiNapkin  kind 8   Sierpinski's triangle, filled triangles
//   StarOfDavid       kind 12  hexagrams on the points of hexagrams

#include "core/draw_state.h"
#include "generator_util.h"
#include "gl_api.h"
#include "renderer.h"

// ---- Snowflake (kind 5) ------------------------------------------------------------

// Three arms leave the centre 120 degrees apart; every arm is a half-length
// stem that forks at its end into two arms turned by +60 and -60 degrees, so
// each segment becomes a Y. AngleOffset is added to every turn.
void Snowflake(int level)
{
    EnterCall(level);
    GlApi& gl = Gl();
    gl.PushMatrix();
    gl.Scalef(0.5f, 0.5f, 1.0f);
    if (level > 1)
        DrawUnitSegment(); // the stem; the top level has none
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(60.0 + AngleOffset());
    ChildStep<Snowflake>(level);
    RotateZ(-120.0 + AngleOffset());
    ChildStep<Snowflake>(level);
    if (level == 1) {
        RotateZ(-120.0 + AngleOffset());
        ChildStep<Snowflake>(level);
    }
    gl.PopMatrix();
}

// ---- Snowflake2 (kind 15) ----------------------------------------------------------

// Six arms 60 degrees apart. Every segment (the caller's riser, already drawn)
// is split into two halves, each feathered in turn, and from its midpoint two
// side branches 0.7 of a half long leave at +(45 + AngleOffset) and
// -(45 + AngleOffset) degrees, drawn and feathered. A call past Depth returns
// at once, after its pump.
void Snowflake2(int level)
{
    EnterCall(level);
    if (!CallDraws<Snowflake2>(level))
        return;
    GlApi& gl = Gl();
    if (level == 1) {
        gl.PushMatrix();
        gl.Translatef(0.5f, 0.0f, 0.0f);
        gl.Scalef(0.5f, 0.5f, 1.0f);
        for (int arm = 0; arm < 6; ++arm) {
            RotateZ(60.0);
            DrawUnitRiser();
            Snowflake2(2);
        }
        gl.PopMatrix();
        return;
    }
    gl.PushMatrix();
    gl.Scalef(0.5f, 0.5f, 1.0f);
    Snowflake2(level + 1); // the first half
    gl.Translatef(0.0f, 1.0f, 0.0f);
    Snowflake2(level + 1); // the second half
    gl.PushMatrix();
    RotateZ(45.0 + AngleOffset());
    gl.Scalef(0.7f, 0.7f, 1.0f);
    DrawUnitRiser();
    Snowflake2(level + 1);
    gl.PopMatrix();
    RotateZ(-45.0 - AngleOffset());
    gl.Scalef(0.7f, 0.7f, 1.0f);
    DrawUnitRiser();
    Snowflake2(level + 1);
    gl.PopMatrix();
}

// ---- SierpinskiNapkin (kind 8) -----------------------------------------------------

// A triangle becomes its three corner triangles of half the size, leaving the
// middle open; the triangles of the last level are drawn in the polygon mode in
// force (filled, as DrawFractal leaves it). AngleOffset plays no part.
void SierpinskiNapkin(int level)
{
    EnterCall(level);
    GlApi& gl = Gl();
    gl.PushMatrix();
    gl.Scalef(0.5f, 0.5f, 1.0f);
    if (level == 1)
        gl.Translatef(1.0f, 0.0f, 0.0f); // centre the figure on (0.5, 0)
    for (int corner = 0; corner < 3; ++corner) {
        gl.PushMatrix();
        gl.Translatef(0.0f, 0.5f, 0.0f);
        ChildStep<SierpinskiNapkin, DrawTriangle>(level);
        gl.PopMatrix();
        RotateZ(120.0);
    }
    gl.PopMatrix();
}

// ---- StarOfDavid (kind 12) ---------------------------------------------------------

// A hexagram of two triangle outlines, the second turned by 60 + AngleOffset
// against the first; below Depth each of its six points holds a hexagram a third
// of its size. Every level draws its stars, not only the last.
void StarOfDavid(int level)
{
    EnterCall(level);
    if (DeepSkipsCall<StarOfDavid>(level))
        return;
    GlApi& gl = Gl();
    gl.PushMatrix();
    if (level == 1) {
        gl.Translatef(0.5f, 0.0f, 0.0f);
        gl.Scalef(2.0f, 2.0f, 1.0f);
    }
    gl.Scalef(0.33333334f, 0.33333334f, 1.0f);
    DrawTriangleOutline();
    RotateZ(60.0 + AngleOffset());
    DrawTriangleOutline();
    const DeepZoom& deep = Drawing().Deep;
    if (level < Depth() || (deep.On && !deep.KeepsDepth)) { // in endless zoom the points decide
        for (int point = 0; point < 6; ++point) {
            gl.PushMatrix();
            gl.Translatef(0.0f, 0.33333334f, 0.0f);
            StarOfDavid(level + 1);
            gl.PopMatrix();
            RotateZ(60.0 + AngleOffset());
        }
    }
    gl.PopMatrix();
}
