// Endless zoom without a window: the double-precision view and its wheel and
// drag; the bounds of every kind's calls, computed from the generators' own
// child steps, against what the calls draw at a deep depth; and the drawing
// whose depth follows the view, on the Recorder.

#include "core/deep_view.h"
#include "core/draw_state.h"
#include "render/deep_zoom.h"
#include "render/drawing_context.h"
#include "render/fractals.h"
#include "render/paint.h"
#include "render/recorder.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// ---- The view ----------------------------------------------------------------------

class DeepViewTest : public ::testing::Test {
protected:
    TDrawState s{};
    DeepView view;

    void SetUp() override
    {
        InitDrawState(s);
        SetClientSize(s, 300, 281); // the drawing area at start-up: 280 by 231
        view = DeepViewOf(s);
    }

    // The world point at the centre of the client pixel (x, y).
    std::pair<double, double> Under(int x, int y) const
    {
        const double pixel = DeepPixel(view, s);
        return {view.Left() + (x - s.MarginLeft + 0.5) * pixel,
                view.Top() - (y - s.MarginTop + 0.5) * pixel};
    }
};

TEST_F(DeepViewTest, StartsFromTheWorldWindowAndLeavesItAlone)
{
    EXPECT_EQ(view.Left(), -2.0);
    EXPECT_EQ(view.Right(), 2.0);
    EXPECT_EQ(view.Top(), 2.0);
    ASSERT_TRUE(DeepZoomAt(view, s, 50, 60, DeepWheelScale(-120)));
    EXPECT_EQ(s.WorldLeft, -2.0f);
    EXPECT_EQ(s.WorldRight, 2.0f);
    EXPECT_EQ(s.WorldTop, 2.0f);
}

// The point under the pointer stays under it (within a quarter of a pixel),
// notch after notch, in and out,
// down to 1e-12 of the start width and back.
TEST_F(DeepViewTest, WheelZoomsAboutThePointerBeyondATrillion)
{
    const int x = 83, y = 141;
    const auto [wx, wy] = Under(x, y);
    const double startWidth = view.Width;
    int notches = 0;
    while (view.Width > 1e-12 * startWidth) {
        ASSERT_TRUE(DeepZoomAt(view, s, x, y, DeepWheelScale(-120))) << "notch " << notches;
        ++notches;
        const auto [ux, uy] = Under(x, y);
        const double pixel = DeepPixel(view, s);
        // Within the rounding of a double at the point, notch after notch.
        ASSERT_NEAR(ux, wx, 0.25 * pixel);
        ASSERT_NEAR(uy, wy, 0.25 * pixel);
    }
    EXPECT_GT(notches, 600);
    // Out again (a notch out grows the width by 1.04, a notch in shrinks it by 0.961).
    int out = 0;
    while (view.Width < startWidth) {
        ASSERT_TRUE(DeepZoomAt(view, s, x, y, DeepWheelScale(120)));
        ++out;
    }
    EXPECT_LT(out, notches * 21 / 20);
    EXPECT_NEAR(Under(x, y).first, wx, 0.25 * DeepPixel(view, s));
    EXPECT_NEAR(Under(x, y).second, wy, 0.25 * DeepPixel(view, s));
}

// Where a pixel would come within a few steps of double precision, the view
// stops; it zooms out again from there.
TEST_F(DeepViewTest, StopsWhereDoublePrecisionEnds)
{
    int accepted = 0;
    for (int notch = 0; notch < 2000; ++notch)
        accepted += DeepZoomAt(view, s, 200, 100, DeepWheelScale(-120)) ? 1 : 0;
    EXPECT_LT(accepted, 2000);
    EXPECT_GT(DeepPixel(view, s), 0.0);
    EXPECT_LT(view.Left(), view.Right());
    EXPECT_TRUE(DeepZoomAt(view, s, 200, 100, DeepWheelScale(120)));
}

// A drag moves the view by the pointer's whole pixels, and back to the very
// same view.
TEST_F(DeepViewTest, DragPansByWholePixels)
{
    for (int i = 0; i < 700; ++i)
        DeepZoomAt(view, s, 120, 90, DeepWheelScale(-120));
    const DeepView before = view;
    const double pixel = DeepPixel(view, s);
    s.DragX = 100;
    s.DragY = 100;
    ASSERT_TRUE(DeepPanTo(view, s, 100 + s.ViewWidth, 100));
    EXPECT_NEAR(view.Left(), before.Left() - s.ViewWidth * pixel, 1e-3 * pixel);
    ASSERT_TRUE(DeepPanTo(view, s, 100, 100));
    EXPECT_EQ(view.Left(), before.Left());
    EXPECT_EQ(view.Right(), before.Right());
    EXPECT_EQ(view.Top(), before.Top());
    EXPECT_EQ(s.DragX, 100);
}

// ---- Bounds ------------------------------------------------------------------------

struct BoundCase {
    const char* name;
    GeneratorFn generator;
    LeafFn leaf; // nullptr: the generator draws at every level
    int kind;    // whose angle range the angles are taken from
};

const BoundCase BoundCases[] = {
    {"Koch1", Koch1, DrawUnitSegment, 1},
    {"Koch2", Koch2, DrawUnitSegment, 2},
    {"Koch3", Koch3, DrawUnitSegment, 3},
    {"Tree", Tree, DrawUnitSegment, 4},
    {"Snowflake", Snowflake, DrawUnitSegment, 5},
    {"CantorDust", CantorDust, DrawUnitSegment, 6},
    {"Kremlin", Kremlin, DrawUnitSegment, 7},
    {"SierpinskiNapkin", SierpinskiNapkin, DrawTriangle, 8},
    {"HeighwayFolds", HeighwayFolds, DrawUnitSegment, 9},
    {"DragonOut", DragonOut, DrawUnitSegment, 10},
    {"DragonIn", DragonIn, DrawUnitSegment, 11},
    {"StarOfDavid", StarOfDavid, nullptr, 12},
    {"Koch4", Koch4, DrawUnitSegment, 13},
    {"HFractal", HFractal, nullptr, 14},
    {"Snowflake2", Snowflake2, nullptr, 15},
    {"Fern", Fern, nullptr, 16},
    {"ArchimedesSpiral", ArchimedesSpiral, nullptr, 17},
    {"BinaryTree", BinaryTree, nullptr, 18},
    {"SolarSign1", SolarSign1, DrawUnitCorner, 19},
    {"SolarSign2", SolarSign2, DrawUnitCorner, 20},
    {"SolarSign3", SolarSign3, DrawUnitCorner, 21},
};

// Angles across the bar's range of the kind: its ends, its zero and two between.
std::vector<double> AnglesOf(int kind)
{
    const FractalInfo& f = *FindFractal(kind);
    const int divisor = f.IsDivisorRow() ? f.AngleDivisor : 1;
    const int zero = AngleZeroPosition(f.BarMax, divisor);
    std::vector<double> angles;
    for (const int position : {0, f.BarMax / 4, zero, f.BarMax * 3 / 4, f.BarMax})
        angles.push_back(position - zero);
    return angles;
}

class BoundTest : public ::testing::TestWithParam<BoundCase> {};

// One call past the first, drawn to a deep depth on the recorder at the
// origin: no vertex lies farther than the call's bound; and every kind is
// contained, at every angle of its bar.
TEST_P(BoundTest, NoVertexOutsideTheCallsBound)
{
    const BoundCase& k = GetParam();
    for (const double angle : AnglesOf(k.kind)) {
        DrawingContext c;
        InitDrawState(c.State);
        c.State.AngleOffset = angle;
        const CallBound bound = MeasureCallBound(c, k.generator, k.leaf);
        ASSERT_TRUE(std::isfinite(bound.Radius)) << k.name << " at " << angle;
        EXPECT_GT(bound.MaxScale, 0.0);
        EXPECT_LT(bound.MaxScale, 1.0);
        // As deep as a quarter of a million primitives allow.
        for (int depth = 3;; ++depth) {
            Recorder recorder(512);
            c.Bind(recorder);
            c.State.Depth = depth;
            {
                const CurrentDrawing current(c);
                k.generator(2);
            }
            c.Unbind();
            double farthest = 0.0;
            for (const RecordedPrimitive& p : recorder.Primitives())
                for (const Vec2& v : p.vertices)
                    farthest = std::max(farthest, std::hypot(double{v.x}, double{v.y}));
            EXPECT_LE(farthest, bound.Radius) << k.name << " at " << angle << ", depth " << depth;
            if (recorder.PrimitiveCount() > 250'000 || depth == 40)
                break;
        }
    }
}

std::string CaseName(const ::testing::TestParamInfo<BoundCase>& row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryKind, BoundTest, ::testing::ValuesIn(BoundCases), CaseName);

// ---- The drawing -------------------------------------------------------------------

// A drawing context as the window's at start-up, in endless zoom or not.
struct Deep {
    DrawingContext c;
    explicit Deep(int kind, bool on)
    {
        InitDrawState(c.State);
        SetClientSize(c.State, 300, 281);
        c.State.FirstPaintDone = true;
        c.State.FractalKind = kind;
        c.Deep.On = on;
        c.Deep.View = DeepViewOf(c.State);
        c.Deep.StackEntries = 512;
    }
    Recorder Paint()
    {
        Recorder r(512);
        c.Bind(r);
        PaintView(c, {.viewport = {0, 0, c.State.ViewWidth, c.State.ViewHeight}, .panel = false});
        c.Unbind();
        return r;
    }
};

class DeepDrawingTest : public ::testing::TestWithParam<FractalInfo> {};

// At the start view every kind reaches well past the first level, draws
// within the stack, and leaves it as it found it; the user's depth plays no
// part.
TEST_P(DeepDrawingTest, FollowsTheViewAtTheStart)
{
    Deep d(GetParam().Kind, true);
    const Recorder r = d.Paint();
    EXPECT_FALSE(r.StackOverflowed());
    EXPECT_FALSE(r.StackUnderflowed());
    EXPECT_EQ(r.StackDepth(), 1);
    EXPECT_GT(d.c.Deep.Deepest, 3);
    EXPECT_LE(d.c.Deep.Deepest, d.c.Deep.MaxLevel);
    d.c.State.Depth = 7;
    const Recorder again = d.Paint();
    EXPECT_EQ(again.PrimitiveCount(), r.PrimitiveCount());
}

// Zoomed into a tiny part of the plane far from the figure, nothing is drawn
// but what the top level draws itself.
TEST_P(DeepDrawingTest, LeavesOutWhatIsOffThePanel)
{
    Deep d(GetParam().Kind, true);
    d.c.Deep.View = {.BaseLeft = 5.0, .BaseTop = 5.0, .Width = 0.001};
    const Recorder far = d.Paint();
    Deep start(GetParam().Kind, true);
    EXPECT_LT(far.PrimitiveCount() * 10, start.Paint().PrimitiveCount() + 10);
}

std::string KindName(const ::testing::TestParamInfo<FractalInfo>& row)
{
    std::string name = row.param.Slug;
    std::erase(name, '-');
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DeepDrawingTest, ::testing::ValuesIn(Fractals), KindName);

// Enter's levels: one level finer reaches one level deeper.
TEST(DeepDetail, AFinerThresholdDrawsALevelDeeper)
{
    Deep d(1, true);
    d.Paint();
    const int deepest = d.c.Deep.Deepest;
    d.c.Deep.Detail = 1;
    d.Paint();
    EXPECT_EQ(d.c.Deep.Deepest, deepest + 1);
    d.c.Deep.Detail = -2;
    d.Paint();
    EXPECT_EQ(d.c.Deep.Deepest, deepest - 2);
}

// With the mode off the drawing is the user's depth, as ever.
TEST(DeepDetail, OffDrawsTheUsersDepth)
{
    Deep d(1, false);
    d.c.State.Depth = 3;
    EXPECT_EQ(d.Paint().PrimitiveCount(), 64u);
}

} // namespace
