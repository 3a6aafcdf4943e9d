// The renderer's frame: start-up state, the primitives, DrawFractal and Koch1.

#include "render/fractals.h"
#include "render_fixture.h"

#include <cmath>

using test::ExpectChain;
using test::ExpectVertices;
using test::RenderTest;

// This is a plain TEST without the fixture, so it calls InitDrawState itself: DrawState is global
// and may still hold values that an earlier test left in it.
TEST(DrawStateInit, StartValues)
{
    InitDrawState();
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
    // The ratio of a 0 by 0 view is 0/0. NaN compares unequal even to itself, so EXPECT_EQ could
    // not check it.
    EXPECT_TRUE(std::isnan(s.AspectRatio));
}

TEST(DrawStateInit, ViewScaleOfTheStartWindow)
{
    InitDrawState();
    SetClientSize(300, 281);
    // The margins come off the client size: 300 - 10 - 10 = 280 wide and 281 - 40 - 10 = 231 high.
    EXPECT_EQ(DrawState.ViewWidth, 280);
    EXPECT_EQ(DrawState.ViewHeight, 231);
    // The world is 4 units wide, from -2 to 2, so a pixel covers 4 / 280 = 0.0142857 units. The
    // aspect ratio is 280 / 231 = 1.2121.
    EXPECT_FLOAT_EQ(DrawState.PixelSize, 0.014285714f);
    EXPECT_FLOAT_EQ(DrawState.AspectRatio, 1.2121212f);
}

TEST_F(RenderTest, PrimitivesHaveTheirFixedVertices)
{
    struct Case {
        void (*draw)();
        PrimitiveMode mode;
        std::vector<Vec2> vertices;
    };
    // Half the side of the triangle, sqrt(3) / 4. It puts the corners 0.5 from the origin:
    // 0.4330127 squared is 0.1875, 0.25 squared is 0.0625, and the root of their sum is 0.5.
    const float h = 0.4330127f;
    const Case cases[] = {
        {DrawUnitSegment, PrimitiveMode::LineStrip, {{0, 0}, {1, 0}}},
        {DrawUnitRiser, PrimitiveMode::LineStrip, {{0, 0}, {0, 1}}},
        {DrawUnitCorner, PrimitiveMode::LineStrip, {{0, 0}, {0, 1}, {1, 1}}},
        {DrawTriangle, PrimitiveMode::Triangles, {{0, 0.5f}, {h, -0.25f}, {-h, -0.25f}}},
        {DrawTriangleOutline, PrimitiveMode::LineStrip,
         {{0, 0.5f}, {h, -0.25f}, {-h, -0.25f}, {0, 0.5f}}},
        {DrawUnitSquare, PrimitiveMode::Quads, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {DrawFrameSquare, PrimitiveMode::Quads, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}},
    };
    for (const Case& c : cases) {
        // The recorder collects across calls, so without this the count of one below would fail
        // from the second case on.
        recorder.ClearRecording();
        c.draw();
        ASSERT_EQ(recorder.Primitives().size(), 1u);
        EXPECT_EQ(recorder.Primitives()[0].mode, c.mode);
        ExpectVertices(recorder.Primitives()[0], c.vertices);
    }
}

TEST_F(RenderTest, FirstCallDrawsNothingAndLaterCallsDraw)
{
    // The fixture's other tests expect a picture from their first DrawFractal, so the flag has to
    // be cleared here to get the state before the first paint.
    DrawState.FirstPaintDone = false;
    // These three settings differ from the ones checked below. If DrawFractal skipped one of them,
    // the old value would show.
    recorder.PolygonMode(FaceSet::FrontAndBack, PolygonFill::Line);
    recorder.LineWidth(5.0f);
    recorder.Color3f(1.0f, 1.0f, 1.0f);
    DrawFractal();
    EXPECT_TRUE(DrawState.FirstPaintDone);
    EXPECT_EQ(recorder.PrimitiveCount(), 0u);
    // Depth 1 is the bottom matrix alone: the first call returns without a push, while a later
    // call reaches at least 2.
    EXPECT_EQ(recorder.MaxStackDepth(), 1);
    EXPECT_FALSE(DrawState.Busy);
    // It still set the drawing state every drawing starts from.
    EXPECT_EQ(recorder.FrontMode(), PolygonFill::Fill);
    EXPECT_EQ(recorder.BackMode(), PolygonFill::Fill);
    EXPECT_EQ(recorder.CurrentLineWidth(), 2.0f);
    EXPECT_EQ(recorder.CurrentColor(), (Rgb{0, 0, 1}));

    DrawFractal();
    // Koch1 at depth 1 draws four separate segments.
    EXPECT_EQ(recorder.PrimitiveCount(), 4u);
}

TEST_F(RenderTest, Koch1InTheWorld)
{
    DrawFractal();
    // The unit segment is doubled and moved left by 1 to run from -1 to 1. The unit peak (0.5,
    // 0.2887) therefore lands at (2 * 0.5 - 1, 2 * 0.2887) = (0, 0.5774).
    ExpectChain(recorder.Primitives(),
                {{-1, 0}, {-0.3333f, 0}, {0, 0.5774f}, {0.3333f, 0}, {1, 0}});
    for (const RecordedPrimitive& p : recorder.Primitives()) {
        EXPECT_EQ(p.mode, PrimitiveMode::LineStrip);
        EXPECT_EQ(p.color, (Rgb{0, 0, 1}));
        EXPECT_EQ(p.lineWidth, 2.0f);
    }
}

TEST_F(RenderTest, Koch1VertexLists)
{
    ExpectChain(DrawUnit([] { Koch1(1); }, 1),
                {{0, 0}, {0.3333f, 0}, {0.5f, 0.2887f}, {0.6667f, 0}, {1, 0}});
    ExpectChain(DrawUnit([] { Koch1(1); }, 2),
                {{0, 0},           {0.1111f, 0},      {0.1667f, 0.0962f}, {0.2222f, 0},
                 {0.3333f, 0},     {0.3889f, 0.0962f}, {0.3333f, 0.1925f}, {0.4444f, 0.1925f},
                 {0.5f, 0.2887f},  {0.5556f, 0.1925f}, {0.6667f, 0.1925f}, {0.6111f, 0.0962f},
                 {0.6667f, 0},     {0.7778f, 0},       {0.8333f, 0.0962f}, {0.8889f, 0},
                 {1, 0}});
    // Angle 30 turns the peak into a staircase.
    ExpectChain(DrawUnit([] { Koch1(1); }, 1, 30.0),
                {{0, 0}, {0.3333f, 0}, {0.3333f, 0.3333f}, {0.6667f, 0.3333f}, {0.6667f, 0.6667f}});
}

TEST_F(RenderTest, Koch1AtAngle30Depth2MakesFourStaircasesThatDoNotJoin)
{
    // With the extra angle a copy no longer ends at (1, 0) of its own frame but at (0.6667,
    // 0.6667), while the next copy is still placed at the corner of the depth 1 path. The first
    // copy, a third in size, ends at (0.2222, 0.2222) and the second starts at (0.3333, 0).
    const auto& prims = DrawUnit([] { Koch1(1); }, 2, 30.0);
    ASSERT_EQ(prims.size(), 16u);
    const Vec2 starts[] = {{0, 0}, {0.3333f, 0}, {0.3333f, 0.3333f}, {0.6667f, 0.3333f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(test::Near(prims[4 * i].vertices[0], starts[i]));
        if (i > 0) { // the previous staircase ends elsewhere
            EXPECT_FALSE(test::Near(prims[4 * i - 1].vertices[1], starts[i]));
        }
    }
}

TEST_F(RenderTest, AngleMinus360DrawsTheSamePictureAsZero)
{
    // A whole extra turn at every bend leaves the directions as they were. The vertices are
    // compared with a tolerance because the rotations may round differently.
    for (int depth = 1; depth <= 3; ++depth) {
        const auto straight = DrawUnit([] { Koch1(1); }, depth, 0.0);
        const auto turned = DrawUnit([] { Koch1(1); }, depth, -360.0);
        ASSERT_EQ(straight.size(), turned.size());
        for (std::size_t i = 0; i < straight.size(); ++i)
            ExpectVertices(turned[i], straight[i].vertices);
    }
}

TEST_F(RenderTest, Koch1CountsSegmentsAndPumps)
{
    for (int depth = 1; depth <= 6; ++depth) {
        SCOPED_TRACE(depth);
        // The count runs on over drawings, so it is reset for each depth.
        test::PumpCount = 0;
        DrawUnit([] { Koch1(1); }, depth);
        const auto segments = static_cast<std::size_t>(std::pow(4, depth));
        EXPECT_EQ(recorder.PrimitiveCount(), segments);
        // One pump per generator call gives 1 + 4 + ... + 4^(depth-1) = (4^depth - 1) / 3. At
        // depth 2 that is 16 segments and 5 pumps.
        EXPECT_EQ(static_cast<std::size_t>(test::PumpCount), (segments - 1) / 3);
        EXPECT_EQ(recorder.MaxStackDepth(), 1 + depth);
    }
}

TEST_F(RenderTest, BaseTransformsPlaceTheBaseSegment)
{
    // Where the unit frame's (0,0) and (1,0) land, seen from the first pump
    // of the top generator call (it pumps before its own push).
    struct Case {
        int kind;
        Vec2 start, end;
    };
    const Case cases[] = {{1, {-1, 0}, {1, 0}}, {5, {0, -1}, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Zeroed so that a drawing without a pump fails: both points would then be (0, 0), which
        // neither case expects.
        Matrix4 m{};
        test::PumpCount = 0; // each drawing's first pump is number 1
        test::OnPump = [&](int n) {
            if (n == 1)
                m = recorder.Top();
        };
        DrawState.FractalKind = c.kind;
        DrawFractal();
        // The matrix is column-major as in OpenGL: elements 12 and 13 are the translation, where
        // (0,0) lands. Adding the first column, elements 0 and 1, gives the place of (1,0).
        EXPECT_TRUE(test::Near({m[12], m[13]}, c.start));
        EXPECT_TRUE(test::Near({m[0] + m[12], m[1] + m[13]}, c.end));
    }
}

TEST_F(RenderTest, KindsOutsideTheMenuDrawNothingAndStayBalanced)
{
    for (int kind : {0, 22, -1}) {
        SCOPED_TRACE(kind);
        DrawState.FractalKind = kind;
        recorder.ClearRecording();
        DrawFractal();
        EXPECT_EQ(recorder.PrimitiveCount(), 0u);
        EXPECT_FALSE(DrawState.Busy);
        EXPECT_EQ(recorder.MaxStackDepth(), 2); // DrawFractal's own push and pop still happen
    }
}

TEST_F(RenderTest, BusyOnlyWhileTheGeneratorRuns)
{
    bool busyInside = false;
    // If no pump came, busyInside would keep its false and the check below would fail, so the test
    // cannot pass without looking inside the generator.
    test::OnPump = [&](int) { busyInside = DrawState.Busy; };
    DrawFractal();
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(DrawState.Busy);
}

TEST_F(RenderTest, MatrixIsUnchangedAfterEveryKind)
{
    // Starting away from the identity tells a matrix that was restored from one that was merely
    // reset.
    recorder.Translatef(0.25f, -0.5f, 0.0f);
    const Matrix4 before = recorder.Top();
    for (const FractalInfo& f : Fractals) {
        SCOPED_TRACE(f.Kind);
        DrawState.FractalKind = f.Kind;
        DrawState.Depth = 3;
        DrawFractal();
        EXPECT_EQ(recorder.StackDepth(), 1);
        // The comparison is exact on purpose. A pop brings back the same bits, whereas undoing a
        // transform with its inverse could leave rounding errors.
        EXPECT_EQ(recorder.Top(), before);
    }
}

TEST_F(RenderTest, EscapeInTheMiddleEndsTheDrawingCoarsely)
{
    DrawWithDepthChange([] { Koch1(1); }, 8, 5, 1); // 65536 segments if left alone
    EXPECT_EQ(DrawState.Depth, 1);
    // The bound is loose. The fifth pump comes five calls deep: the innermost call draws 4
    // segments and the four above it their remaining 3 each, 16 in all.
    EXPECT_LT(recorder.PrimitiveCount(), 64u);
    EXPECT_LE(test::PumpCount, 8);
}
