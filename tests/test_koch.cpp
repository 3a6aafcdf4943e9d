// Koch1, Koch2, Koch3, Koch4, CantorDust and Kremlin on the Recorder.

#include "render/fractals.h"
#include "render_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

using test::ExpectVertices;
using test::RenderTest;

namespace {

using Segments = std::vector<std::vector<Vec2>>;

// The segments of a chain of points, each drawn on its own.
Segments Chain(const std::vector<Vec2>& points)
{
    Segments s;
    // Written as i + 1 < size because size() - 1 would wrap around for an empty list. N points
    // give N - 1 segments, and none or one gives no segment.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        s.push_back({points[i], points[i + 1]});
    return s;
}

void ExpectSegments(const std::vector<RecordedPrimitive>& prims, const Segments& expected)
{
    // Stops here on a wrong count, since the loop indexes both lists with the same i. ASSERT
    // leaves just this helper; the calling test goes on with its next case.
    ASSERT_EQ(prims.size(), expected.size());
    for (std::size_t i = 0; i < prims.size(); ++i) {
        SCOPED_TRACE("segment " + std::to_string(i));
        EXPECT_EQ(prims[i].mode, PrimitiveMode::LineStrip);
        ExpectVertices(prims[i], expected[i]);
    }
}

struct Generator {
    const char* name;
    void (*draw)(int);
    // Used to look up the generator's row in the fractal table. It is not the position in the list
    // below: Koch4 is 13 and CantorDust 6.
    int kind;
    // Both the segment count and the pump count are worked out from this number, so it has to
    // match what one call really draws.
    int children; // per call
    bool bent;    // AngleOffset turns its pieces
};

const Generator Generators[] = {
    {"Koch1", Koch1, 1, 4, true},
    {"Koch2", Koch2, 2, 5, true},
    {"Koch3", Koch3, 3, 8, false},
    {"Koch4", Koch4, 13, 3, false},
    {"CantorDust", CantorDust, 6, 2, false},
    {"Kremlin", Kremlin, 7, 6, false},
};

std::size_t Power(std::size_t base, int exponent)
{
    // Integer arithmetic keeps the counts exact, which std::pow does not promise. The largest one
    // needed here, 8^6 = 262144, fits easily, and exponent 0 gives 1.
    std::size_t r = 1;
    for (int i = 0; i < exponent; ++i)
        r *= base;
    return r;
}

} // namespace

TEST_F(RenderTest, KochFamilyVertexLists)
{
    struct Case {
        const char* name;
        void (*draw)(int);
        int depth;
        double angle;
        Segments expected;
    };
    // Coordinates are rounded to four places and are in the unit frame, where the parent segment
    // runs from (0,0) to (1,0). Koch4 is the exception: its shrink to 90% about the middle moves
    // the ends to 0.05 and 0.95. Its corner (0.41, -0.18) is (0.4, -0.2) before the shrink: 0.05 +
    // 0.9 * 0.4 = 0.41 and 0.9 * -0.2 = -0.18.
    const Case cases[] = {
        {"Koch1 depth 1", Koch1, 1, 0.0,
         Chain({{0, 0}, {0.3333f, 0}, {0.5f, 0.2887f}, {0.6667f, 0}, {1, 0}})},
        {"Koch1 depth 2", Koch1, 2, 0.0,
         Chain({{0, 0},
                {0.1111f, 0},
                {0.1667f, 0.0962f},
                {0.2222f, 0},
                {0.3333f, 0},
                {0.3889f, 0.0962f},
                {0.3333f, 0.1925f},
                {0.4444f, 0.1925f},
                {0.5f, 0.2887f},
                {0.5556f, 0.1925f},
                {0.6667f, 0.1925f},
                {0.6111f, 0.0962f},
                {0.6667f, 0},
                {0.7778f, 0},
                {0.8333f, 0.0962f},
                {0.8889f, 0},
                {1, 0}})},
        // Angle 30 turns the peak into a staircase.
        {"Koch1 depth 1 angle 30", Koch1, 1, 30.0,
         Chain({{0, 0}, {0.3333f, 0}, {0.3333f, 0.3333f}, {0.6667f, 0.3333f}, {0.6667f, 0.6667f}})},
        {"Koch2 depth 1", Koch2, 1, 0.0,
         Chain(
             {{0, 0}, {0.3333f, 0}, {0.3333f, 0.2222f}, {0.6667f, 0.2222f}, {0.6667f, 0}, {1, 0}})},
        {"Koch2 depth 2", Koch2, 2, 0.0,
         Chain({{0, 0},
                {0.1111f, 0},
                {0.1111f, 0.0741f},
                {0.2222f, 0.0741f},
                {0.2222f, 0},
                {0.3333f, 0},
                {0.3333f, 0.0741f},
                {0.2840f, 0.0741f},
                {0.2840f, 0.1481f},
                {0.3333f, 0.1481f},
                {0.3333f, 0.2222f},
                {0.4444f, 0.2222f},
                {0.4444f, 0.2963f},
                {0.5556f, 0.2963f},
                {0.5556f, 0.2222f},
                {0.6667f, 0.2222f},
                {0.6667f, 0.1481f},
                {0.7160f, 0.1481f},
                {0.7160f, 0.0741f},
                {0.6667f, 0.0741f},
                {0.6667f, 0},
                {0.7778f, 0},
                {0.7778f, 0.0741f},
                {0.8889f, 0.0741f},
                {0.8889f, 0},
                {1, 0}})},
        // Every turn a right angle more: the bump folds flat onto the x axis.
        {"Koch2 depth 1 angle 90", Koch2, 1, 90.0,
         Chain({{0, 0}, {0.3333f, 0}, {0.1111f, 0}, {-0.2222f, 0}, {-0.4444f, 0}, {-0.1111f, 0}})},
        {"Koch3 depth 1", Koch3, 1, 0.0,
         Chain({{0, 0},
                {0.25f, 0},
                {0.25f, 0.25f},
                {0.5f, 0.25f},
                {0.5f, 0},
                {0.5f, -0.25f},
                {0.75f, -0.25f},
                {0.75f, 0},
                {1, 0}})},
        {"Koch4 depth 1", Koch4, 1, 0.0,
         Chain({{0.05f, 0}, {0.41f, -0.18f}, {0.59f, 0.18f}, {0.95f, 0}})},
        // The top call's shrink to 90% applies once: the copies are not shrunk again.
        {"Koch4 depth 2", Koch4, 2, 0.0,
         Chain({{0.05f, 0},
                {0.158f, -0.144f},
                {0.302f, -0.036f},
                {0.41f, -0.18f},
                {0.554f, -0.072f},
                {0.446f, 0.072f},
                {0.59f, 0.18f},
                {0.698f, 0.036f},
                {0.842f, 0.144f},
                {0.95f, 0}})},
        {"CantorDust depth 1",
         CantorDust,
         1,
         0.0,
         {{{0, 0}, {0.3333f, 0}}, {{0.6667f, 0}, {1, 0}}}},
        {"CantorDust depth 2",
         CantorDust,
         2,
         0.0,
         {{{0, 0}, {0.1111f, 0}},
          {{0.2222f, 0}, {0.3333f, 0}},
          {{0.6667f, 0}, {0.7778f, 0}},
          {{0.8889f, 0}, {1, 0}}}},
        {"Kremlin depth 1", Kremlin, 1, 0.0,
         Chain({{0, 0},
                {0.3333f, 0},
                {0.3333f, 0.2667f},
                {0.5f, 0.1704f},
                {0.6667f, 0.2667f},
                {0.6667f, 0},
                {1, 0}})},
        {"Kremlin depth 2", Kremlin, 2, 0.0,
         Chain({{0, 0},
                {0.1111f, 0},
                {0.1111f, 0.0889f},
                {0.1667f, 0.0568f},
                {0.2222f, 0.0889f},
                {0.2222f, 0},
                {0.3333f, 0},
                {0.3333f, 0.0889f},
                {0.2622f, 0.0889f},
                {0.2879f, 0.1333f},
                {0.2622f, 0.1778f},
                {0.3333f, 0.1778f},
                {0.3333f, 0.2667f},
                {0.3889f, 0.2346f},
                {0.4145f, 0.2790f},
                {0.4331f, 0.2470f},
                {0.4701f, 0.2470f},
                {0.4444f, 0.2025f},
                {0.5f, 0.1704f},
                {0.5556f, 0.2025f},
                {0.5299f, 0.2470f},
                {0.5669f, 0.2470f},
                {0.5855f, 0.2790f},
                {0.6111f, 0.2346f},
                {0.6667f, 0.2667f},
                {0.6667f, 0.1778f},
                {0.7378f, 0.1778f},
                {0.7121f, 0.1333f},
                {0.7378f, 0.0889f},
                {0.6667f, 0.0889f},
                {0.6667f, 0},
                {0.7778f, 0},
                {0.7778f, 0.0889f},
                {0.8333f, 0.0568f},
                {0.8889f, 0.0889f},
                {0.8889f, 0},
                {1, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 1 passed to the generator is the level it starts at; the depth given to DrawUnit is
        // where the recursion ends.
        ExpectSegments(DrawUnit([&] { c.draw(1); }, c.depth, c.angle), c.expected);
    }
}

TEST_F(RenderTest, Koch1AtAngle30Depth2MakesFourStaircasesThatDoNotJoin)
{
    const auto& prims = DrawUnit([] { Koch1(1); }, 2, 30.0);
    ASSERT_EQ(prims.size(), 16u);
    const Vec2 starts[] = {{0, 0}, {0.3333f, 0}, {0.3333f, 0.3333f}, {0.6667f, 0.3333f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // A copy has four segments, so copy i begins at index 4 * i and the segment before it, 4 *
        // i - 1, is the last one of the previous copy.
        EXPECT_TRUE(test::Near(prims[4 * i].vertices[0], starts[i]));
        if (i > 0) { // the previous staircase ends elsewhere
            EXPECT_FALSE(test::Near(prims[4 * i - 1].vertices[1], starts[i]));
        }
    }
}

TEST_F(RenderTest, BentGeneratorsAtAngleMinus360DrawTheSamePictureAsAtZero)
{
    for (const Generator& g : Generators) {
        // The others do not read the angle, so they would pass here without proving anything;
        // UnbentGeneratorsIgnoreTheAngle covers them.
        if (!g.bent)
            continue;
        for (int depth = 1; depth <= 3; ++depth) {
            SCOPED_TRACE(std::string(g.name) + " depth " + std::to_string(depth));
            // Held by value, so that the second drawing cannot change the vertices it is compared
            // with.
            const auto straight = DrawUnit([&] { g.draw(1); }, depth, 0.0);
            const auto& turned = DrawUnit([&] { g.draw(1); }, depth, -360.0);
            ASSERT_EQ(straight.size(), turned.size());
            for (std::size_t i = 0; i < straight.size(); ++i)
                ExpectVertices(turned[i], straight[i].vertices);
        }
    }
}

TEST_F(RenderTest, Koch3Depth2RunsOnePathWithDeepBumps)
{
    const auto& prims = DrawUnit([] { Koch3(1); }, 2);
    ASSERT_EQ(prims.size(), 64u);
    // The first copy is the depth 1 path at a quarter of its size: its corner (0.25, 0.25) becomes
    // (0.0625, 0.0625).
    ExpectSegments({prims.begin(), prims.begin() + 8}, Chain({{0, 0},
                                                              {0.0625f, 0},
                                                              {0.0625f, 0.0625f},
                                                              {0.125f, 0.0625f},
                                                              {0.125f, 0},
                                                              {0.125f, -0.0625f},
                                                              {0.1875f, -0.0625f},
                                                              {0.1875f, 0},
                                                              {0.25f, 0}}));
    // Each segment must start where the one before it ended. Together with the fixed first
    // segments and the end at (1, 0) this makes the 64 pieces one unbroken path.
    for (std::size_t i = 1; i < prims.size(); ++i)
        EXPECT_TRUE(test::Near(prims[i].vertices[0], prims[i - 1].vertices[1])) << i;
    // The quarter points are where the level-1 pieces meet.
    const struct {
        // A copy has 8 segments, so indexes 8, 32 and 56 are the first segments of the second,
        // fifth and eighth copies.
        std::size_t index;
        Vec2 point;
    } joins[] = {{8, {0.25f, 0}}, {32, {0.5f, 0}}, {56, {0.75f, 0}}};
    for (const auto& j : joins)
        EXPECT_TRUE(test::Near(prims[j.index].vertices[0], j.point)) << j.index;
    EXPECT_TRUE(test::Near(prims.back().vertices[1], {1, 0}));

    // Zero is a sound start for both extremes because the path itself begins at y = 0.
    float top = 0, bottom = 0;
    for (const RecordedPrimitive& p : prims)
        for (const Vec2& v : p.vertices) {
            top = std::max(top, v.y);
            bottom = std::min(bottom, v.y);
        }
    // The plateau at 0.25 carries a bump of its own, a quarter of 0.25 high: 0.25 + 0.0625 =
    // 0.3125. The lower side mirrors it.
    EXPECT_NEAR(top, 0.3125f, test::Tolerance);
    EXPECT_NEAR(bottom, -0.3125f, test::Tolerance);
    // A second pass, because the extremes are known only after the first has seen all the
    // vertices.
    for (const RecordedPrimitive& p : prims)
        for (const Vec2& v : p.vertices) {
            if (std::fabs(v.y - top) <= test::Tolerance) {
                // The upper plateau starts at x = 0.25 and is 0.25 long. Its upward bump covers
                // the second quarter of it, from 0.25 + 0.0625 = 0.3125 to 0.25 + 0.125 = 0.375.
                EXPECT_GE(v.x, 0.3125f - test::Tolerance);
                EXPECT_LE(v.x, 0.375f + test::Tolerance);
            }
            if (std::fabs(v.y - bottom) <= test::Tolerance) {
                // The lower plateau starts at x = 0.5, and its downward bump covers the third
                // quarter, from 0.5 + 0.125 = 0.625 to 0.5 + 0.1875 = 0.6875.
                EXPECT_GE(v.x, 0.625f - test::Tolerance);
                EXPECT_LE(v.x, 0.6875f + test::Tolerance);
            }
        }
}

TEST_F(RenderTest, UnbentGeneratorsIgnoreTheAngle)
{
    for (const Generator& g : Generators) {
        if (g.bent)
            continue;
        SCOPED_TRACE(g.name);
        const auto straight = DrawUnit([&] { g.draw(1); }, 3, 0.0);
        // None of these is a whole turn, which would leave the picture unchanged even in a
        // generator that used the angle.
        for (double angle : {45.0, -90.0, 180.0}) {
            SCOPED_TRACE(angle);
            const auto& turned = DrawUnit([&] { g.draw(1); }, 3, angle);
            ASSERT_EQ(turned.size(), straight.size());
            for (std::size_t i = 0; i < turned.size(); ++i)
                ExpectVertices(turned[i], straight[i].vertices);
        }
    }
}

TEST_F(RenderTest, KochFamilyCountsSegmentsPumpsAndNesting)
{
    for (const Generator& g : Generators) {
        const FractalInfo* info = FindFractal(g.kind);
        // The row is dereferenced below, so an unknown kind has to end the test here.
        ASSERT_NE(info, nullptr);
        for (int depth = 1; depth <= 6; ++depth) {
            SCOPED_TRACE(std::string(g.name) + " depth " + std::to_string(depth));
            // DrawUnit is run 36 times in this test and the pump count would add up over them.
            test::PumpCount = 0;
            DrawUnit([&] { g.draw(1); }, depth);
            const auto n = static_cast<std::size_t>(g.children);
            const std::size_t leaves = Power(n, depth);
            EXPECT_EQ(recorder.PrimitiveCount(), leaves);
            // Segments are drawn one by one, so a corner shared by two of them is recorded twice.
            EXPECT_EQ(recorder.VertexCount(), 2 * leaves);
            // One pump per call gives 1 + n + ... + n^(depth-1) = (n^depth - 1) / (n - 1).
            // CantorDust at depth 3 has 8 segments and 7 pumps. The divisor is not zero, as the
            // smallest n in the list is 2.
            EXPECT_EQ(static_cast<std::size_t>(test::PumpCount), (leaves - 1) / (n - 1));
            // One matrix is pushed per level on top of the bottom one. As the table's formula must
            // give the same number at all six depths, these generators need StackPerLevel 1 and
            // StackExtra 0; Koch4's shrink takes no level of its own.
            EXPECT_EQ(recorder.MaxStackDepth(), 1 + depth);
            // The depth limit of the fractal table counts on this nesting.
            EXPECT_EQ(recorder.MaxStackDepth(), 1 + info->StackPerLevel * depth + info->StackExtra);
        }
    }
}

TEST_F(RenderTest, KremlinLeavesRedAndTheNextDrawingIsBlue)
{
    struct Case {
        int kind;
        Rgb color;
    };
    const Case cases[] = {{7, {1, 0, 0}}, {1, {0, 0, 1}},  {2, {0, 0, 1}},
                          {3, {0, 0, 1}}, {13, {0, 0, 1}}, {6, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DrawState.FractalKind = c.kind;
        DrawState.Depth = 2;
        recorder.ClearRecording();
        DrawFractal(drawing);
        // An empty recording would let the colour loop below pass without checking a single
        // segment.
        ASSERT_FALSE(recorder.Primitives().empty());
        for (const RecordedPrimitive& p : recorder.Primitives())
            EXPECT_EQ(p.color, c.color);
        // The colour is still set after the drawing, so a red Kremlin leaves red behind for
        // whatever draws next.
        EXPECT_EQ(recorder.CurrentColor(), c.color);

        // The same recorder goes on with Koch1. It comes out blue even after Kremlin because
        // DrawFractal sets the colour again at its start.
        DrawState.FractalKind = 1;
        recorder.ClearRecording();
        DrawFractal(drawing);
        for (const RecordedPrimitive& p : recorder.Primitives())
            EXPECT_EQ(p.color, (Rgb{0, 0, 1}));
    }
}

TEST_F(RenderTest, KochFamilyDepthChangedByAPumpActsOnTheRest)
{
    // Escape sets Depth to 1: the calls already under way finish with plain
    // segments and no new call starts.
    struct Case {
        const char* name;
        void (*draw)(int);
        int depth;
        int atPump;
        int newDepth;
        // For an escape this is pumps * (children - 1) + 1. The pumps so far are calls nested in
        // one another: the innermost draws all its pieces, the ones above it all but the first.
        // Koch3 at pump 3 gives 8 + 7 + 7 = 22.
        std::size_t segments;
        int pumps;
    };
    const Case cases[] = {
        // 65536 segments if left alone.
        {"Koch1 escape", Koch1, 8, 5, 1, 16, 5},
        {"Koch2 escape", Koch2, 8, 3, 1, 13, 3},
        {"Koch3 escape", Koch3, 8, 3, 1, 22, 3},
        {"Koch4 escape", Koch4, 8, 3, 1, 7, 3},
        {"CantorDust escape", CantorDust, 8, 3, 1, 4, 3},
        {"Kremlin escape", Kremlin, 8, 3, 1, 16, 3},
        {"Koch2 escape at the first pump", Koch2, 8, 1, 1, 5, 1},
        // Enter in the first child: the rest is drawn one level deeper, so the
        // whole picture comes out as at depth 3.
        {"CantorDust enter", CantorDust, 2, 2, 3, 8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawWithDepthChange([&] { c.draw(1); }, c.depth, c.atPump, c.newDepth);
        EXPECT_EQ(recorder.PrimitiveCount(), c.segments);
        // An escape lets no further call start, so the count stays at the pump that changed the
        // depth. In the enter case the second pump comes before the first child makes its pieces,
        // so both halves see depth 3: 1 + 2 + 4 = 7 pumps and 8 segments.
        EXPECT_EQ(test::PumpCount, c.pumps);
        // The new depth stays in force after the drawing; nothing puts the old one back.
        EXPECT_EQ(DrawState.Depth, c.newDepth);
    }
}

TEST_F(RenderTest, Koch2AngleChangedByAPumpActsOnTheRemainingTurns)
{
    // A copy, drawn before the callback is set, so it shows all turns at angle 0.
    const std::vector<RecordedPrimitive> straight = DrawUnit([] { Koch2(1); }, 2, 0.0);
    // The sixth pump starts the last copy, after the top call has made all its
    // turns: only that copy folds flat.
    test::PumpCount = 0;
    // At depth 2 the top call is pump 1 and its five copies are pumps 2 to 6.
    test::OnPump = [this](int n) {
        if (n == 6)
            DrawState.AngleOffset = 90.0;
    };
    const auto& bent = DrawUnit([] { Koch2(1); }, 2, 0.0);
    ASSERT_EQ(bent.size(), 25u);
    // Four copies of five segments were finished before the angle changed, so they must match the
    // straight drawing.
    for (std::size_t i = 0; i < 20; ++i)
        ExpectVertices(bent[i], straight[i].vertices);
    // The last copy is the depth 1 list for angle 90 at a third of its size, moved to x = 0.6667.
    // Its point -0.4444 becomes 0.6667 - 0.1481 = 0.5185.
    ExpectSegments(
        {bent.begin() + 20, bent.end()},
        Chain(
            {{0.6667f, 0}, {0.7778f, 0}, {0.7037f, 0}, {0.5926f, 0}, {0.5185f, 0}, {0.6296f, 0}}));
}
