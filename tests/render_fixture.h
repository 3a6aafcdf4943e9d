// Shared set-up for the renderer tests: a drawing context of the test's own,
// current for the whole test, with a fresh drawing state, the Recorder bound
// as its target, and a pump hook that counts its calls and can run a test's
// own action in the middle of a drawing.
#pragma once

#include "core/draw_state.h"
#include "render/drawing_context.h"
#include "render/recorder.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

// Colours in failure messages as (r, g, b) rather than as bytes.
inline void PrintTo(const Rgb& c, std::ostream* os)
{
    *os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

namespace test {

inline int PumpCount = 0;
// Called with the number of the pump (1 for the first) at every PumpMessages.
inline std::function<void(int)> OnPump;

inline void CountingPump()
{
    ++PumpCount;
    if (OnPump)
        OnPump(PumpCount);
}

// Four decimals, as the figures are given, plus single-precision slack.
inline constexpr float Tolerance = 1.5e-4f;

inline std::string Describe(const std::vector<Vec2>& vertices)
{
    std::string s;
    for (const Vec2& v : vertices)
        s += "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ") ";
    return s;
}

inline bool Near(const Vec2& a, const Vec2& b)
{
    return std::fabs(a.x - b.x) <= Tolerance && std::fabs(a.y - b.y) <= Tolerance;
}

// Expects the primitive to have exactly these vertices, in order.
inline void ExpectVertices(const RecordedPrimitive& p, const std::vector<Vec2>& expected)
{
    bool same = p.vertices.size() == expected.size();
    for (std::size_t i = 0; same && i < expected.size(); ++i)
        same = Near(p.vertices[i], expected[i]);
    EXPECT_TRUE(same) << "got " << Describe(p.vertices) << "\nwant " << Describe(expected);
}

// Expects the primitives to be two-vertex strips chaining through the points.
inline void ExpectChain(const std::vector<RecordedPrimitive>& prims, const std::vector<Vec2>& chain)
{
    ASSERT_EQ(prims.size() + 1, chain.size());
    for (std::size_t i = 0; i < prims.size(); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        ExpectVertices(prims[i], {chain[i], chain[i + 1]});
    }
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDrawState(DrawState);
        DrawState.FirstPaintDone = true; // draw from the first call on
        drawing.Bind(recorder);
        // What DrawFractal sets before every drawing.
        recorder.PolygonMode(FaceSet::FrontAndBack, PolygonFill::Fill);
        recorder.LineWidth(2.0f);
        recorder.Color3f(0.0f, 0.0f, 1.0f);
        PumpCount = 0;
        OnPump = nullptr;
        drawing.Pump = CountingPump;
    }

    void TearDown() override
    {
        drawing.Pump = nullptr;
        OnPump = nullptr;
        EXPECT_EQ(recorder.StackDepth(), 1) << "matrix stack left unbalanced";
        EXPECT_FALSE(recorder.StackOverflowed());
        EXPECT_FALSE(recorder.StackUnderflowed());
        EXPECT_FALSE(recorder.BeginEndMismatch());
    }

    // Draws one generator call of level 1 in its own unit frame.
    template <typename Generator>
    const std::vector<RecordedPrimitive>& DrawUnit(Generator generator, int depth,
                                                   double angle = 0.0)
    {
        DrawState.Depth = depth;
        DrawState.AngleOffset = angle;
        recorder.ClearRecording();
        generator();
        return recorder.Primitives();
    }

    // Draws one level-1 call at the depth, with Depth set to newDepth at the
    // pump numbered atPump: Enter, Backspace or Escape handled in the middle
    // of the drawing. The pumps are counted from 1 for this drawing.
    template <typename Generator>
    const std::vector<RecordedPrimitive>& DrawWithDepthChange(Generator generator, int depth,
                                                              int atPump, int newDepth)
    {
        PumpCount = 0;
        OnPump = [this, atPump, newDepth](int n) {
            if (n == atPump)
                DrawState.Depth = newDepth;
        };
        return DrawUnit(generator, depth);
    }

    Recorder recorder;
    DrawingContext drawing;
    const CurrentDrawing current{drawing};
    TDrawState& DrawState = drawing.State; // the test's drawing state
};

} // namespace test
