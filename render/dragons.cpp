// Dragon curves: a segment is folded into the two legs of the right isosceles
// triangle built on it, and each leg is folded again, level by level. The three
// generators differ only in the side each fold bends to. At the top level each
// first shrinks its base to the middle half of the unit segment, (0.25, 0) to
// (0.75, 0), so the curve's excursions stay inside the window. None of them
// reads AngleOffset.
//
//   HeighwayDragon  kind 9   neighbouring folds bend to opposite sides
//   DragonOut       kind 10  every fold bends left (the Levy C curve)
//   DragonIn        kind 11  its own fold bends right, the rest as DragonOut

#include "core/draw_state.h"
#include "generator_util.h"
#include "gl_api.h"
#include "renderer.h"

#include <cmath>

namespace {

// How every fold starts: the pump, the push, at the top level the move to the
// middle half of the base, and the scale to the length of a leg, 1/sqrt(2) of
// the segment. The caller turns, draws the two legs and pops.
GlApi& BeginFold(int level)
{
    EnterCall(level);
    GlApi& gl = Gl();
    gl.PushMatrix();
    if (level == 1) {
        gl.Translatef(0.25f, 0.0f, 0.0f);
        gl.Scalef(0.5f, 0.5f, 1.0f);
    }
    const auto leg = static_cast<float>(std::sqrt(2.0) / 2.0);
    gl.Scalef(leg, leg, 1.0f);
    return gl;
}

} // namespace

// ---- HeighwayDragon (kind 9) -------------------------------------------------------

void HeighwayFolds(int level)
{
    HeighwayDragon(level, +1);
    HeighwayDragon(level, -1);
}

namespace {

// The child step of a fold: the next level folded to `sign`, or the segment.
// Its bound is that of the folds of either sign.
void HeighwayStep(int level, int sign)
{
    ChildStepBy<HeighwayFolds, DrawUnitSegment>(
        level, [level, sign] { HeighwayDragon(level + 1, sign); }, [] { DrawUnitSegment(); });
}

} // namespace

// The fold bends right for sign +1 and left for sign -1; the first half of every
// fold is folded to the right and the second half to the left, whatever the
// caller's sign, so no segment is ever drawn twice.
void HeighwayDragon(int level, int foldSign)
{
    GlApi& gl = BeginFold(level);
    RotateZ(foldSign * -45.0);
    HeighwayStep(level, +1);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(foldSign * 90.0);
    HeighwayStep(level, -1);
    gl.PopMatrix();
}

// ---- DragonOut (kind 10) -----------------------------------------------------------

// Every segment folds to its left, so each new bump points away from the fold
// above it.
void DragonOut(int level)
{
    GlApi& gl = BeginFold(level);
    RotateZ(45.0);
    ChildStep<DragonOut>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(-90.0);
    ChildStep<DragonOut>(level);
    gl.PopMatrix();
}

// ---- DragonIn (kind 11) ------------------------------------------------------------

// Its own segment folds to the right and both halves are drawn by DragonOut, so
// the bumps of the next level point into the first fold's triangle.
void DragonIn(int level)
{
    GlApi& gl = BeginFold(level);
    RotateZ(-45.0);
    ChildStep<DragonOut>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(90.0);
    ChildStep<DragonOut>(level);
    gl.PopMatrix();
}
