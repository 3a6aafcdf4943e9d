// The drawing state, pan and zoom: plain arithmetic on a TDrawState, checked
// figure by figure without a window.
//
//   Start values and the view scale
//   Pan: PanTo
//   Zoom: ZoomBy and the wheel's factor
//   Empty drawing area and the world window's limit

#include "core/draw_state.h"
#include "core/pan_zoom.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

// The drawing state under test, zero as a context's is before InitDrawState.
TDrawState DrawState{};

// The viewer's start: a client area of 300 by 281, so a drawing area of 280
// by 231, and the world window -2..2 with its top at 2.
void StartState()
{
    InitDrawState(DrawState);
    SetClientSize(DrawState, 300, 281);
}

struct WorldWindow {
    float left, right, top;
};

WorldWindow CurrentWindow()
{
    return {DrawState.WorldLeft, DrawState.WorldRight, DrawState.WorldTop};
}

void ExpectWindow(const WorldWindow& expected)
{
    EXPECT_FLOAT_EQ(DrawState.WorldLeft, expected.left);
    EXPECT_FLOAT_EQ(DrawState.WorldRight, expected.right);
    EXPECT_FLOAT_EQ(DrawState.WorldTop, expected.top);
}

void ExpectSameWindow(const WorldWindow& before)
{
    EXPECT_EQ(DrawState.WorldLeft, before.left);
    EXPECT_EQ(DrawState.WorldRight, before.right);
    EXPECT_EQ(DrawState.WorldTop, before.top);
}

// gtest's row names: letters, digits and underscores.
std::string RowName(std::string name)
{
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

} // namespace

// ---- Start values and the view scale ---------------------------------------------

TEST(DrawStateInit, StartValues)
{
    InitDrawState(DrawState);
    const TDrawState& s = DrawState;
    EXPECT_EQ(s.Depth, 1);
    EXPECT_EQ(s.FractalKind, 1);
    EXPECT_EQ(s.AngleOffset, 0.0);
    EXPECT_EQ(s.AngleDivisor, 1);
    EXPECT_FALSE(s.Busy);
    EXPECT_EQ(s.MarginLeft, 10);
    EXPECT_EQ(s.MarginRight, 10);
    EXPECT_EQ(s.MarginTop, 40);
    EXPECT_EQ(s.MarginBottom, 10);
    EXPECT_EQ(s.WorldLeft, -2.0f);
    EXPECT_EQ(s.WorldRight, 2.0f);
    EXPECT_EQ(s.WorldTop, 2.0f);
    EXPECT_EQ(s.TriangleLowY, 0.25);
    EXPECT_EQ(s.TriangleHalfSide, 0.4330127018922193);
    EXPECT_EQ(s.GoldenRatio, 1.618033988749895);
    // The view is 0 by 0 until the first resize.
    EXPECT_TRUE(std::isinf(s.PixelSize) && s.PixelSize > 0);
    EXPECT_TRUE(std::isnan(s.AspectRatio));
}

struct ViewScaleRow {
    const char* name;
    int clientWidth, clientHeight;
    float pixelSize, aspectRatio, worldBottom;
};

void PrintTo(const ViewScaleRow& row, std::ostream* os) { *os << row.name; }

class ViewScale : public ::testing::TestWithParam<ViewScaleRow> {};

// Wider enlarges the picture; higher or lower shows more or less below, at the
// same scale, the top staying at 2. WorldBottom = 2 - 4 × height / width.
TEST_P(ViewScale, FollowsTheClientSize)
{
    const ViewScaleRow& row = GetParam();
    InitDrawState(DrawState);
    SetClientSize(DrawState, row.clientWidth, row.clientHeight);
    UpdateWorldBottom(DrawState);
    EXPECT_FLOAT_EQ(DrawState.PixelSize, row.pixelSize);
    EXPECT_FLOAT_EQ(DrawState.AspectRatio, row.aspectRatio);
    EXPECT_FLOAT_EQ(DrawState.WorldBottom, row.worldBottom);
    EXPECT_EQ(DrawState.WorldTop, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ViewScale,
    ::testing::Values(ViewScaleRow{"start", 300, 281, 0.014285714f, 1.2121212f, -1.3f},
                      ViewScaleRow{"twice_as_wide", 580, 281, 0.0071428571f, 2.4242424f, 0.35f},
                      ViewScaleRow{"twice_as_high", 300, 512, 0.014285714f, 0.60606061f, -4.6f},
                      // No height: the bottom edge falls on the top one.
                      ViewScaleRow{"no_height", 300, 50, 0.014285714f,
                                   std::numeric_limits<float>::infinity(), 2.0f}),
    [](const auto& row) { return RowName(row.param.name); });

// ---- Pan -------------------------------------------------------------------------

struct PanRow {
    const char* name;
    int fromX, fromY, toX, toY;
    WorldWindow after;
};

void PrintTo(const PanRow& row, std::ostream* os) { *os << row.name; }

class Pan : public ::testing::TestWithParam<PanRow> {};

// The picture follows the pointer pixel for pixel: right or down moves it
// right or down, so the world window the other way.
TEST_P(Pan, MovesTheWorldWindowWithThePointer)
{
    const PanRow& row = GetParam();
    StartState();
    DrawState.DragX = row.fromX;
    DrawState.DragY = row.fromY;
    const float pixelSize = DrawState.PixelSize;
    const float aspectRatio = DrawState.AspectRatio;
    EXPECT_TRUE(PanTo(DrawState, row.toX, row.toY));
    ExpectWindow(row.after);
    EXPECT_EQ(DrawState.DragX, row.toX);
    EXPECT_EQ(DrawState.DragY, row.toY);
    // The width does not change, so neither does the scale.
    EXPECT_EQ(DrawState.PixelSize, pixelSize);
    EXPECT_EQ(DrawState.AspectRatio, aspectRatio);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Pan,
    ::testing::Values(
        // 10 pixels right and 5 up.
        PanRow{"right_and_up", 100, 100, 110, 95, {-2.1428571f, 1.8571428f, 1.9285715f}},
        // 28 pixels left and down: 0.4 world units each way.
        PanRow{"left_and_down", 100, 100, 72, 128, {-1.6f, 2.4f, 2.4f}},
        PanRow{"no_move", 100, 100, 100, 100, {-2.0f, 2.0f, 2.0f}}),
    [](const auto& row) { return RowName(row.param.name); });

TEST(Drag, StepsAddUp)
{
    // Two steps of a drag land where one step there would.
    StartState();
    DrawState.DragX = 100;
    DrawState.DragY = 100;
    ASSERT_TRUE(PanTo(DrawState, 105, 98));
    ASSERT_TRUE(PanTo(DrawState, 110, 95));
    ExpectWindow({-2.1428571f, 1.8571428f, 1.9285715f});
}

// Zoomed in as far as it goes and the window then enlarged, a pixel is finer
// than single precision can show. A pan along the same numbers loses nothing
// and is taken; one towards coarser numbers is refused.
TEST(Drag, AtTheFinestZoomAPanThatLosesNothingIsTaken)
{
    StartState();
    DrawState.WorldLeft = 1.0f;
    DrawState.WorldRight = 5.0f;
    UpdateViewScale(DrawState);
    while (ZoomBy(DrawState, ZoomInFactor)) {
    }
    SetClientSize(DrawState, 600, 562);
    const auto stepsNow = [] {
        return PixelInPrecisionSteps(DrawState, DrawState.WorldLeft, DrawState.WorldRight,
                                     DrawState.WorldTop);
    };
    const double finest = stepsNow();
    ASSERT_LT(finest, 1.0);
    DrawState.DragX = 300;
    DrawState.DragY = 300;
    const WorldWindow before = CurrentWindow();
    ASSERT_TRUE(PanTo(DrawState, 200, 300)); // 100 pixels sideways, still between 2 and 4
    EXPECT_GT(DrawState.WorldLeft, before.left);
    EXPECT_EQ(DrawState.WorldTop, before.top);
    EXPECT_GE(stepsNow(), finest);
    // Past 4 a step of single precision is twice as long.
    const WorldWindow here = CurrentWindow();
    EXPECT_FALSE(PanTo(DrawState, 200 - static_cast<int>(2.0 / DrawState.PixelSize), 300));
    ExpectSameWindow(here);
}

// ---- Zoom ------------------------------------------------------------------------

TEST(Wheel, OneStepPerEventWhateverTheDelta)
{
    // The single nearest to 1/1.02, and 1.02 as a single.
    EXPECT_EQ(ZoomInFactor, 0.98039216f);
    EXPECT_EQ(static_cast<double>(ZoomOutFactor), 1.0199999809265137);
    struct Row {
        int delta;
        float factor;
    };
    // Towards the user zooms in, away or zero out; the size of the delta does
    // not matter.
    for (const Row row : {Row{-120, ZoomInFactor}, Row{-1, ZoomInFactor}, Row{-960, ZoomInFactor},
                          Row{0, ZoomOutFactor}, Row{1, ZoomOutFactor}, Row{120, ZoomOutFactor}}) {
        SCOPED_TRACE(row.delta);
        EXPECT_EQ(WheelZoomFactor(row.delta), row.factor);
    }
}

struct ZoomRow {
    const char* name;
    float factor;
    WorldWindow after;
    double widthRatio; // the new width over the old one: 2 × factor - 1
};

void PrintTo(const ZoomRow& row, std::ostream* os) { *os << row.name; }

class Zoom : public ::testing::TestWithParam<ZoomRow> {};

TEST_P(Zoom, ScalesAboutTheCentre)
{
    const ZoomRow& row = GetParam();
    StartState();
    EXPECT_TRUE(ZoomBy(DrawState, row.factor));
    ExpectWindow(row.after);
    const double width = static_cast<double>(DrawState.WorldRight) - DrawState.WorldLeft;
    EXPECT_NEAR(width / 4.0, row.widthRatio, 1e-6);
    // The scale follows the width; the aspect ratio stays.
    EXPECT_FLOAT_EQ(DrawState.PixelSize, static_cast<float>(width / 280.0));
    EXPECT_FLOAT_EQ(DrawState.AspectRatio, 1.2121212f);
    // The centre stays at x 0 and at y 2 - 231 × 4 / 280 / 2 = 0.35.
    UpdateWorldBottom(DrawState);
    EXPECT_NEAR((DrawState.WorldLeft + DrawState.WorldRight) / 2.0, 0.0, 1e-6);
    EXPECT_NEAR((DrawState.WorldTop + DrawState.WorldBottom) / 2.0, 0.35, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, Zoom,
    ::testing::Values(
        ZoomRow{"in", ZoomInFactor, {-1.9215686f, 1.9215686f, 1.9352942f}, 0.96078432},
        ZoomRow{"out", ZoomOutFactor, {-2.08f, 2.08f, 2.066f}, 1.04}),
    [](const auto& row) { return RowName(row.param.name); });

TEST(ZoomSteps, OutThenInIsNotTheWayBack)
{
    StartState();
    ASSERT_TRUE(ZoomBy(DrawState, ZoomOutFactor));
    ASSERT_TRUE(ZoomBy(DrawState, ZoomInFactor));
    const double width = static_cast<double>(DrawState.WorldRight) - DrawState.WorldLeft;
    EXPECT_NEAR(width / 4.0, 0.99921565, 1e-6);
}

TEST(ZoomSteps, ZoomingInStopsWhereSinglePrecisionNoLongerTellsThePixelsApart)
{
    // With the view centred on x 1, 358 steps in from a width of 4 would still
    // move the edges, to a window of a few steps of single precision. Zooming
    // in stops before, where a pixel would become smaller than one step at the
    // edges: every step until then moves both edges, and from then on a step
    // is refused and changes nothing.
    StartState();
    DrawState.WorldLeft = -1.0f;
    DrawState.WorldRight = 3.0f;
    UpdateViewScale(DrawState);
    int zoomed = 0;
    for (int step = 0; step < 500; ++step) {
        const WorldWindow before = CurrentWindow();
        if (ZoomBy(DrawState, ZoomInFactor)) {
            ASSERT_EQ(zoomed, step) << "zoomed in again after a refusal";
            ASSERT_TRUE(DrawState.WorldLeft != before.left && DrawState.WorldRight != before.right);
            ++zoomed;
        } else {
            ExpectSameWindow(before);
        }
    }
    EXPECT_EQ(zoomed, 292); // a width of about 280 steps of single precision at x 1
    EXPECT_LT(DrawState.WorldLeft, DrawState.WorldRight);
    EXPECT_NEAR(DrawState.WorldLeft, 1.0f, 1e-4f);
    EXPECT_GE(PixelInPrecisionSteps(DrawState, DrawState.WorldLeft, DrawState.WorldRight,
                                    DrawState.WorldTop),
              1.0);
}

// ---- Empty drawing area and the world window's limit ------------------------------

struct EmptyRow {
    const char* name;
    int clientWidth, clientHeight;
};

void PrintTo(const EmptyRow& row, std::ostream* os) { *os << row.name; }

class EmptyView : public ::testing::TestWithParam<EmptyRow> {};

// With no drawing area neither a pan nor a zoom has a scale to go by: both are
// refused, and the world window, the drag point and the scale stay finite and
// as they were.
TEST_P(EmptyView, PanAndZoomChangeNothing)
{
    const EmptyRow& row = GetParam();
    StartState();
    SetClientSize(DrawState, row.clientWidth, row.clientHeight);
    ASSERT_TRUE(ViewIsEmpty(DrawState));
    DrawState.DragX = 100;
    DrawState.DragY = 100;
    const WorldWindow before = CurrentWindow();
    const float pixelSize = DrawState.PixelSize;

    EXPECT_FALSE(PanTo(DrawState, 150, 50));
    EXPECT_FALSE(ZoomBy(DrawState, ZoomInFactor));
    EXPECT_FALSE(ZoomBy(DrawState, ZoomOutFactor));
    ExpectSameWindow(before);
    EXPECT_EQ(DrawState.DragX, 100);
    EXPECT_EQ(DrawState.DragY, 100);
    EXPECT_EQ(DrawState.PixelSize, pixelSize);

    // Once there is a drawing area again, both work.
    SetClientSize(DrawState, 300, 281);
    EXPECT_TRUE(PanTo(DrawState, 110, 95));
    EXPECT_TRUE(ZoomBy(DrawState, ZoomInFactor));
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmptyView,
                         ::testing::Values(EmptyRow{"no_height", 300, 50},
                                           EmptyRow{"below_no_height", 300, 40},
                                           EmptyRow{"no_width", 20, 281},
                                           EmptyRow{"below_no_width", 10, 281}),
                         [](const auto& row) { return RowName(row.param.name); });

TEST(WorldLimit, ZoomingOutStopsShortOfInfinity)
{
    // Without a limit single precision overflows after 2,245 steps out.
    StartState();
    int accepted = 0;
    for (int step = 0; step < 3000; ++step)
        accepted += ZoomBy(DrawState, ZoomOutFactor) ? 1 : 0;
    EXPECT_GT(accepted, 1000);
    EXPECT_LT(accepted, 2245);
    for (float edge : {DrawState.WorldLeft, DrawState.WorldRight, DrawState.WorldTop}) {
        EXPECT_TRUE(std::isfinite(edge));
        EXPECT_LE(std::fabs(edge), WorldLimit);
    }
    EXPECT_GT(DrawState.WorldRight - DrawState.WorldLeft, 1e29f);
    EXPECT_TRUE(std::isfinite(DrawState.PixelSize));

    // A refused step changes nothing; zooming in works again at once.
    const WorldWindow before = CurrentWindow();
    EXPECT_FALSE(ZoomBy(DrawState, ZoomOutFactor));
    ExpectSameWindow(before);
    EXPECT_TRUE(ZoomBy(DrawState, ZoomInFactor));
}

TEST(WorldLimit, APanBeyondTheLimitIsRefused)
{
    StartState();
    while (ZoomBy(DrawState, ZoomOutFactor)) {
    }
    DrawState.DragX = 0;
    DrawState.DragY = 0;
    const WorldWindow before = CurrentWindow();
    // A whole view's width to the left would move the right edge past the limit.
    EXPECT_FALSE(PanTo(DrawState, -280, 0));
    ExpectSameWindow(before);
    EXPECT_EQ(DrawState.DragX, 0);
    // A small step within the limit is taken.
    EXPECT_TRUE(PanTo(DrawState, 1, 1));
    EXPECT_EQ(DrawState.DragX, 1);
    // Edges right at the limit are within it: a pan along them is taken.
    DrawState.WorldLeft = -WorldLimit;
    DrawState.WorldRight = WorldLimit;
    DrawState.WorldTop = 0.0f;
    UpdateViewScale(DrawState);
    EXPECT_TRUE(PanTo(DrawState, 1, 11));
    EXPECT_EQ(DrawState.WorldLeft, -WorldLimit);
    EXPECT_EQ(DrawState.WorldRight, WorldLimit);
}
