// Zoom in that no longer changes the picture stops: the world window keeps at
// least one step of single precision per pixel, on both axes, where it lies.
// The arithmetic of the wheel and the drag, without a window.

#include "core/draw_state.h"
#include "core/pan_zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class ZoomBoundTest : public ::testing::Test {
protected:
    static inline TDrawState DrawState{}; // the drawing state under test

    void SetUp() override
    {
        InitDrawState(DrawState);
        SetClientSize(DrawState, 300, 281); // the drawing area at start-up: 280 by 231
    }

    static void ExpectSoundWindow()
    {
        const TDrawState& s = DrawState;
        UpdateWorldBottom(DrawState);
        EXPECT_TRUE(std::isfinite(s.WorldLeft) && std::isfinite(s.WorldRight) &&
                    std::isfinite(s.WorldTop) && std::isfinite(s.WorldBottom));
        EXPECT_LT(s.WorldLeft, s.WorldRight);
        EXPECT_LT(s.WorldBottom, s.WorldTop);
        EXPECT_GE(PixelInPrecisionSteps(DrawState, s.WorldLeft, s.WorldRight, s.WorldTop), 1.0);
        EXPECT_TRUE(std::isfinite(s.PixelSize) && s.PixelSize > 0);
    }

    static float Step(float at)
    {
        return std::nextafter(at, std::numeric_limits<float>::infinity()) - at;
    }
};

TEST_F(ZoomBoundTest, SixHundredNotchesInStopWhereSinglePrecisionEnds)
{
    int accepted = 0;
    int refusedFrom = 0;
    for (int notch = 1; notch <= 600; ++notch) {
        const bool zoomed = ZoomBy(DrawState, ZoomInFactor);
        if (zoomed) {
            ASSERT_EQ(refusedFrom, 0) << "zoomed again at notch " << notch << " after a refusal";
            ++accepted;
        } else if (!refusedFrom) {
            refusedFrom = notch;
        }
        ExpectSoundWindow();
    }
    // About 480 notches make the top and bottom equal in single precision;
    // a pixel becomes smaller than a step of single precision about 150
    // notches before that, where the view stops and changes no more.
    EXPECT_GT(accepted, 300);
    EXPECT_LT(accepted, 480);
    EXPECT_LT(PixelInPrecisionSteps(DrawState, DrawState.WorldLeft, DrawState.WorldRight,
                                    DrawState.WorldTop),
              1.0 / (2 * ZoomInFactor - 1));

    // Back out as far as it went in: the whole curve in view again.
    for (int notch = 0; notch < accepted && DrawState.WorldRight - DrawState.WorldLeft < 4.0f;
         ++notch)
        ASSERT_TRUE(ZoomBy(DrawState, ZoomOutFactor));
    ExpectSoundWindow();
    EXPECT_LT(DrawState.WorldLeft, -1.0f);
    EXPECT_GT(DrawState.WorldRight, 1.0f);
}

TEST_F(ZoomBoundTest, PanRefusedWhereSinglePrecisionIsCoarser)
{
    // A window at the finest its position allows: one and a half steps of
    // single precision per pixel, about x = 1.
    TDrawState& s = DrawState;
    const float pixel = 1.5f * Step(1.0f);
    s.WorldLeft = 1.0f;
    s.WorldRight = 1.0f + pixel * static_cast<float>(s.ViewWidth);
    s.WorldTop = 1.0f + pixel * static_cast<float>(s.ViewHeight);
    UpdateViewScale(DrawState);
    ASSERT_GE(PixelInPrecisionSteps(DrawState, s.WorldLeft, s.WorldRight, s.WorldTop), 1.0);

    // Dragged to the left by a world unit: to x = 2, where a step is twice as
    // large and a pixel would be less than one.
    const auto units = static_cast<int>(1.0f / s.PixelSize);
    s.DragX = 0;
    s.DragY = 0;
    const float left = s.WorldLeft;
    EXPECT_FALSE(PanTo(DrawState, -units, 0));
    EXPECT_EQ(s.WorldLeft, left);
    // Dragged the other way, towards 0, where single precision is finer: moves.
    EXPECT_TRUE(PanTo(DrawState, units / 2, 0));
    EXPECT_LT(s.WorldLeft, left);
    ExpectSoundWindow();
}

TEST_F(ZoomBoundTest, ZoomOutStillWorksFromAWindowTooFineForALargerView)
{
    for (int notch = 0; notch < 600; ++notch)
        ZoomBy(DrawState, ZoomInFactor);
    // The window made larger: more pixels over the same world, each too small.
    SetClientSize(DrawState, 1300, 1281);
    ASSERT_LT(PixelInPrecisionSteps(DrawState, DrawState.WorldLeft, DrawState.WorldRight,
                                    DrawState.WorldTop),
              1.0);
    EXPECT_FALSE(ZoomBy(DrawState, ZoomInFactor));
    EXPECT_TRUE(ZoomBy(DrawState, ZoomOutFactor));
}

} // namespace
