// Branching figures: the tree of thirds, the H-tree, the fern and the binary
// tree of squares. Each pumps window events first thing in every call.

#include "core/draw_state.h"
#include "generator_util.h"
#include "gl_api.h"
#include "renderer.h"

#include <cmath>
#include <numbers>

// ---- Tree (kind 4) ---------------------------------------------------------------

// Five thirds in dark green: trunk, a branch to the left, trunk, a branch to the
// right, trunk. The branches leave at 90 - AngleOffset degrees, so a positive
// angle leans both forward; each pair of turns cancels on the trunk.
void Tree(int level)
{
    EnterCall(level);
    GlApi& gl = Gl();
    gl.Color3f(0.0f, 0.4f, 0.0f);
    gl.PushMatrix();
    gl.Scalef(0.33333334f, 0.33333334f, 1.0f);
    ChildStep<Tree>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(90.0 - AngleOffset());
    ChildStep<Tree>(level);
    RotateZ(-90.0 + AngleOffset());
    ChildStep<Tree>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(-90.0 + AngleOffset());
    ChildStep<Tree>(level);
    RotateZ(90.0 - AngleOffset());
    ChildStep<Tree>(level);
    gl.PopMatrix();
}

// ---- HFractal (kind 14) ----------------------------------------------------------

namespace {

// One half of the central bar of the H-tree.
void DrawHalfBar()
{
    GlApi& gl = Gl();
    gl.PushMatrix();
    gl.Scalef(0.709f, 0.709f, 0.709f);
    DrawUnitSegment();
    gl.PopMatrix();
}

} // namespace

// The H-tree: a central bar whose ends are the midpoints of cross bars, whose
// ends are the midpoints of cross bars again; each half bar 0.709 of the one
// before. The top call places the central bar about the middle of the base;
// every deeper call draws a half bar and the cross bar at its end, its halves
// at 90 + AngleOffset degrees to either side.
void HFractal(int level)
{
    EnterCall(level);
    GlApi& gl = Gl();
    gl.PushMatrix();
    if (CallDraws<HFractal>(level)) {
        if (level == 1) {
            // Origin to the middle of the base, scale 0.2, no net turn.
            gl.Translatef(0.25f, 0.0f, 0.0f);
            gl.Scalef(0.5f, 0.5f, 0.5f);
            RotateZ(-90.0);
            gl.Translatef(0.0f, 0.5f, 0.0f);
            gl.Scalef(0.4f, 0.4f, 0.4f);
            RotateZ(90.0);
            DrawHalfBar();
            HFractal(2);
            RotateZ(180.0);
            DrawHalfBar();
            HFractal(2);
        } else {
            gl.Scalef(0.709f, 0.709f, 0.709f);
            DrawUnitSegment();
            gl.Translatef(1.0f, 0.0f, 0.0f);
            RotateZ(90.0 + AngleOffset());
            HFractal(level + 1);
            RotateZ(180.0 - 2.0 * AngleOffset());
            HFractal(level + 1);
        }
    }
    gl.PopMatrix();
}

// ---- Fern (kind 16) --------------------------------------------------------------

// A curling stem in green, each piece 0.83 of the one before and turned
// clockwise by 5 + AngleOffset degrees; from the far end of every piece a
// leaflet at 0.34 of its scale leaves at right angles to each side, itself a
// whole fern. The top call only places the stem, at 45 degrees from (0.1, -0.2)
// at scale 0.2.
void Fern(int level)
{
    EnterCall(level);
    GlApi& gl = Gl();
    gl.PushMatrix();
    if (CallDraws<Fern>(level)) {
        if (level == 1) {
            gl.Color3f(0.0f, 0.6f, 0.0f);
            gl.Translatef(0.1f, -0.2f, 0.0f);
            RotateZ(45.0);
            gl.Scalef(0.2f, 0.2f, 0.2f);
            Fern(2);
        } else {
            gl.Scalef(0.83f, 0.83f, 0.83f);
            RotateZ(-5.0 - AngleOffset());
            DrawUnitSegment();
            gl.Translatef(1.0f, 0.0f, 0.0f);
            Fern(level + 1);
            gl.Scalef(0.34f, 0.34f, 0.34f);
            RotateZ(90.0);
            Fern(level + 1);
            RotateZ(180.0);
            Fern(level + 1);
        }
    }
    gl.PopMatrix();
}

// ---- BinaryTree (kind 18) --------------------------------------------------------

// A tree of squares outlined in purple: on the top side of each square an
// isosceles triangle with base angles 25 + AngleOffset degrees, and on each of
// its legs a smaller square, the left one the mirror image of the right. The
// top call draws the trunk square and sets the outline mode for both faces, so
// the mirrored squares are outlined too.
void BinaryTree(int level)
{
    EnterCall(level);
    GlApi& gl = Gl();
    gl.PushMatrix();
    if (CallDraws<BinaryTree>(level)) {
        if (level == 1) {
            gl.PolygonMode(FaceSet::FrontAndBack, PolygonFill::Line);
            gl.Color3f(0.5f, 0.0f, 0.5f);
            gl.Translatef(0.42f, -0.4f, 0.0f);
            gl.Scalef(0.17f, 0.17f, 0.17f);
            DrawUnitSquare();
            BinaryTree(2);
        } else {
            const double theta = 25.0 + AngleOffset();
            const double radians = theta * std::numbers::pi / 180.0;
            const double c = std::cos(radians);
            // The apex of the triangle, 0.5 tan θ above the middle of the top side.
            gl.Translatef(0.5f, static_cast<float>(1.0 + 0.5 * std::sin(radians) / c), 0.0f);
            const auto leg = static_cast<float>(1.0 / (2.0 * c));
            gl.Scalef(leg, leg, leg);
            gl.PushMatrix();
            RotateZ(-theta);
            DrawUnitSquare();
            BinaryTree(level + 1);
            gl.PopMatrix();
            gl.Scalef(-1.0f, 1.0f, 1.0f);
            RotateZ(-theta);
            DrawUnitSquare();
            BinaryTree(level + 1);
        }
    }
    gl.PopMatrix();
}
