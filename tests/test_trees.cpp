// Tree, HFractal, Fern and BinaryTree on the Recorder.

#include "render/fractals.h"
#include "render_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

using test::ExpectVertices;
using test::RenderTest;

namespace {

using Primitives = std::vector<std::vector<Vec2>>; // the vertices of each, in drawing order

void ExpectPrimitives(const std::vector<RecordedPrimitive>& prims, PrimitiveMode mode,
                      const Primitives& expected)
{
    ASSERT_EQ(prims.size(), expected.size());
    for (std::size_t i = 0; i < prims.size(); ++i) {
        SCOPED_TRACE("primitive " + std::to_string(i));
        EXPECT_EQ(prims[i].mode, mode);
        ExpectVertices(prims[i], expected[i]);
    }
}

std::size_t Power(std::size_t base, int exponent)
{
    std::size_t r = 1;
    for (int i = 0; i < exponent; ++i)
        r *= base;
    return r;
}

float Length(const RecordedPrimitive& p)
{
    return std::hypot(p.vertices[1].x - p.vertices[0].x, p.vertices[1].y - p.vertices[0].y);
}

// An angle in degrees, brought into (-180, 180].
double Normal(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d <= -180.0)
        d += 360.0;
    if (d > 180.0)
        d -= 360.0;
    return d;
}

// The direction of a segment from its first vertex to its second, in degrees.
double Direction(const RecordedPrimitive& p)
{
    const double dx = p.vertices[1].x - p.vertices[0].x;
    const double dy = p.vertices[1].y - p.vertices[0].y;
    return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}

} // namespace

TEST_F(RenderTest, TreeVertexLists)
{
    struct Case {
        const char* name;
        void (*draw)(int);
        int depth;
        double angle;
        PrimitiveMode mode;
        Primitives expected;
    };
    constexpr auto Strip = PrimitiveMode::LineStrip;
    const Case cases[] = {
        {"Tree depth 1",
         Tree,
         1,
         0.0,
         Strip,
         {{{0, 0}, {0.3333f, 0}},
          {{0.3333f, 0}, {0.3333f, 0.3333f}},
          {{0.3333f, 0}, {0.6667f, 0}},
          {{0.6667f, 0}, {0.6667f, -0.3333f}},
          {{0.6667f, 0}, {1, 0}}}},
        // A positive angle leans both branches forward; the trunk stays.
        {"Tree depth 1 angle 45",
         Tree,
         1,
         45.0,
         Strip,
         {{{0, 0}, {0.3333f, 0}},
          {{0.3333f, 0}, {0.569f, 0.2357f}},
          {{0.3333f, 0}, {0.6667f, 0}},
          {{0.6667f, 0}, {0.9024f, -0.2357f}},
          {{0.6667f, 0}, {1, 0}}}},
        {"HFractal depth 1",
         HFractal,
         1,
         0.0,
         Strip,
         {{{0.5f, 0}, {0.6418f, 0}}, {{0.5f, 0}, {0.3582f, 0}}}},
        // The level-2 calls draw the central half bars again.
        {"HFractal depth 2",
         HFractal,
         2,
         0.0,
         Strip,
         {{{0.5f, 0}, {0.6418f, 0}},
          {{0.5f, 0}, {0.6418f, 0}},
          {{0.5f, 0}, {0.3582f, 0}},
          {{0.5f, 0}, {0.3582f, 0}}}},
        {"HFractal depth 3",
         HFractal,
         3,
         0.0,
         Strip,
         {{{0.5f, 0}, {0.6418f, 0}},
          {{0.5f, 0}, {0.6418f, 0}},
          {{0.6418f, 0}, {0.6418f, 0.1005f}},
          {{0.6418f, 0}, {0.6418f, -0.1005f}},
          {{0.5f, 0}, {0.3582f, 0}},
          {{0.5f, 0}, {0.3582f, 0}},
          {{0.3582f, 0}, {0.3582f, -0.1005f}},
          {{0.3582f, 0}, {0.3582f, 0.1005f}}}},
        // The cross bars bend symmetrically, the left one mirroring the right.
        {"HFractal depth 3 angle 30",
         HFractal,
         3,
         30.0,
         Strip,
         {{{0.5f, 0}, {0.6418f, 0}},
          {{0.5f, 0}, {0.6418f, 0}},
          {{0.6418f, 0}, {0.5915f, 0.0871f}},
          {{0.6418f, 0}, {0.5915f, -0.0871f}},
          {{0.5f, 0}, {0.3582f, 0}},
          {{0.5f, 0}, {0.3582f, 0}},
          {{0.3582f, 0}, {0.4085f, -0.0871f}},
          {{0.3582f, 0}, {0.4085f, 0.0871f}}}},
        {"Fern depth 1", Fern, 1, 0.0, Strip, {}},
        {"Fern depth 2", Fern, 2, 0.0, Strip, {{{0.1f, -0.2f}, {0.2272f, -0.0933f}}}},
        // Two stem pieces, then the leaflets at the end of the first.
        {"Fern depth 3",
         Fern,
         3,
         0.0,
         Strip,
         {{{0.1f, -0.2f}, {0.2272f, -0.0933f}},
          {{0.2272f, -0.0933f}, {0.34f, -0.0143f}},
          {{0.2272f, -0.0933f}, {0.2003f, -0.0549f}},
          {{0.2272f, -0.0933f}, {0.254f, -0.1317f}}}},
        {"BinaryTree depth 1",
         BinaryTree,
         1,
         0.0,
         PrimitiveMode::Quads,
         {{{0.42f, -0.4f}, {0.59f, -0.4f}, {0.59f, -0.23f}, {0.42f, -0.23f}}}},
        {"BinaryTree depth 2",
         BinaryTree,
         2,
         0.0,
         PrimitiveMode::Quads,
         {{{0.42f, -0.4f}, {0.59f, -0.4f}, {0.59f, -0.23f}, {0.42f, -0.23f}},
          {{0.505f, -0.1904f}, {0.59f, -0.23f}, {0.6296f, -0.145f}, {0.5446f, -0.1054f}},
          {{0.505f, -0.1904f}, {0.42f, -0.23f}, {0.3804f, -0.145f}, {0.4654f, -0.1054f}}}},
        // θ = 0: a flat triangle, two squares of half the trunk's side on top.
        {"BinaryTree depth 2 angle -25",
         BinaryTree,
         2,
         -25.0,
         PrimitiveMode::Quads,
         {{{0.42f, -0.4f}, {0.59f, -0.4f}, {0.59f, -0.23f}, {0.42f, -0.23f}},
          {{0.505f, -0.23f}, {0.59f, -0.23f}, {0.59f, -0.145f}, {0.505f, -0.145f}},
          {{0.505f, -0.23f}, {0.42f, -0.23f}, {0.42f, -0.145f}, {0.505f, -0.145f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPrimitives(DrawUnit([&] { c.draw(1); }, c.depth, c.angle), c.mode, c.expected);
    }
}

TEST_F(RenderTest, TreeDepth2BranchesAndBounds)
{
    const std::vector<RecordedPrimitive> coarse = DrawUnit([] { Tree(1); }, 1);
    const auto& prims = DrawUnit([] { Tree(1); }, 2);
    ASSERT_EQ(prims.size(), 25u);
    for (const RecordedPrimitive& p : prims)
        EXPECT_NEAR(Length(p), 0.1111f, test::Tolerance);
    // The first third is the whole tree at a third of the size.
    for (std::size_t i = 0; i < 5; ++i)
        ExpectVertices(prims[i], {{coarse[i].vertices[0].x / 3, coarse[i].vertices[0].y / 3},
                                  {coarse[i].vertices[1].x / 3, coarse[i].vertices[1].y / 3}});
    ExpectPrimitives({prims.begin() + 5, prims.begin() + 10}, PrimitiveMode::LineStrip,
                     {{{0.3333f, 0}, {0.3333f, 0.1111f}},
                      {{0.3333f, 0.1111f}, {0.2222f, 0.1111f}},
                      {{0.3333f, 0.1111f}, {0.3333f, 0.2222f}},
                      {{0.3333f, 0.2222f}, {0.4444f, 0.2222f}},
                      {{0.3333f, 0.2222f}, {0.3333f, 0.3333f}}});

    for (int depth = 1; depth <= 4; ++depth) {
        SCOPED_TRACE(depth);
        for (const RecordedPrimitive& p : DrawUnit([] { Tree(1); }, depth))
            for (const Vec2& v : p.vertices) {
                EXPECT_GE(v.x, -test::Tolerance);
                EXPECT_LE(v.x, 1 + test::Tolerance);
                EXPECT_LE(std::fabs(v.y), 0.3333f + test::Tolerance);
            }
    }
}

TEST_F(RenderTest, TreeAtAngle90FoldsOntoTheBaseSegment)
{
    for (int depth = 1; depth <= 3; ++depth) {
        SCOPED_TRACE(depth);
        for (const RecordedPrimitive& p : DrawUnit([] { Tree(1); }, depth, 90.0))
            for (const Vec2& v : p.vertices) {
                EXPECT_NEAR(v.y, 0, test::Tolerance);
                EXPECT_GE(v.x, -test::Tolerance);
                EXPECT_LE(v.x, 1 + test::Tolerance);
            }
    }
}

TEST_F(RenderTest, FernStemStraightensAtAngleMinus5)
{
    const auto& prims = DrawUnit([] { Fern(1); }, 3, -5.0);
    ASSERT_EQ(prims.size(), 4u);
    // The two stem pieces: end to end, both at 45 degrees, each 0.83 of the last.
    EXPECT_TRUE(test::Near(prims[0].vertices[0], {0.1f, -0.2f}));
    EXPECT_TRUE(test::Near(prims[1].vertices[0], prims[0].vertices[1]));
    for (std::size_t i : {0u, 1u}) {
        const Vec2 a = prims[i].vertices[0], b = prims[i].vertices[1];
        EXPECT_NEAR(std::atan2(b.y - a.y, b.x - a.x) * 180 / std::numbers::pi, 45.0, 1e-3) << i;
    }
    EXPECT_NEAR(Length(prims[0]), 0.2f * 0.83f, test::Tolerance);
    EXPECT_NEAR(Length(prims[1]), 0.2f * 0.83f * 0.83f, test::Tolerance);
}

TEST_F(RenderTest, FernLeafletsLeaveTheStemAtRightAnglesOneToEachSide)
{
    // At depth 3: the first stem piece, the second, then the two leaflets at
    // the end of the first, the left one first. Each leaflet is a fern in a
    // frame at right angles to the piece and 0.34 of its size: its own first
    // piece turns clockwise by 5 + a from that frame and is 0.83 of it. Every
    // stem piece turns clockwise by 5 + a from the one before, the first from
    // 45 degrees.
    for (const double a : {0.0, 30.0, -5.0, -60.0}) {
        SCOPED_TRACE(a);
        const auto& prims = DrawUnit([] { Fern(1); }, 3, a);
        ASSERT_EQ(prims.size(), 4u);
        const RecordedPrimitive &stem = prims[0], &next = prims[1], &left = prims[2],
                                &right = prims[3];
        const double turn = 5.0 + a;
        const double stemDirection = 45.0 - turn;
        EXPECT_NEAR(Direction(stem), Normal(stemDirection), 1e-3);
        EXPECT_NEAR(Direction(next), Normal(stemDirection - turn), 1e-3);
        EXPECT_NEAR(Direction(left), Normal(stemDirection + 90.0 - turn), 1e-3);
        EXPECT_NEAR(Direction(right), Normal(stemDirection - 90.0 - turn), 1e-3);
        // Both leaflets start where the piece ends, and are as long as each other.
        EXPECT_TRUE(test::Near(left.vertices[0], stem.vertices[1]));
        EXPECT_TRUE(test::Near(right.vertices[0], stem.vertices[1]));
        EXPECT_NEAR(Length(stem), 0.2f * 0.83f, test::Tolerance);
        EXPECT_NEAR(Length(left), 0.2f * 0.83f * 0.34f * 0.83f, 1e-5f);
        EXPECT_NEAR(Length(right), Length(left), 1e-6f);
    }
}

TEST_F(RenderTest, BinaryTreeApexAtAngle25)
{
    const auto& prims = DrawUnit([] { BinaryTree(1); }, 2, 25.0);
    ASSERT_EQ(prims.size(), 3u);
    // Both squares stand on the apex, θ = 50 above the trunk's top.
    EXPECT_TRUE(test::Near(prims[1].vertices[0], {0.505f, -0.1287f}));
    EXPECT_TRUE(test::Near(prims[2].vertices[0], {0.505f, -0.1287f}));
}

TEST_F(RenderTest, TreesCountPrimitivesCallsPumpsAndNesting)
{
    struct Case {
        const char* name;
        void (*draw)(int);
        int kind;
        std::size_t (*primitives)(int depth);
        std::size_t (*calls)(int depth);
        int (*nesting)(int depth); // entries pushed, from the generator's own first push
        // Pushes besides the one every call makes, given the primitives drawn.
        std::size_t (*innerPushes)(std::size_t primitives);
    };
    const auto none = [](std::size_t) -> std::size_t { return 0; };
    const Case cases[] = {
        {"Tree", Tree, 4, [](int d) { return Power(5, d); },
         [](int d) { return (Power(5, d) - 1) / 4; }, [](int d) { return d; }, none},
        {"HFractal", HFractal, 14, [](int d) { return Power(2, d); },
         [](int d) { return Power(2, d + 1) - 1; }, [](int d) { return d + 1; },
         // the two central half bars
         [](std::size_t) -> std::size_t { return 2; }},
        {"Fern", Fern, 16, [](int d) { return (Power(3, d - 1) - 1) / 2; },
         [](int d) { return (Power(3, d) + 1) / 2; }, [](int d) { return d + 1; }, none},
        {"BinaryTree", BinaryTree, 18, [](int d) { return Power(2, d) - 1; },
         [](int d) { return Power(2, d); }, [](int d) { return 2 * d; },
         // the right square of each call that draws two
         [](std::size_t prims) { return (prims - 1) / 2; }},
    };
    for (const Case& c : cases) {
        const FractalInfo* info = FindFractal(c.kind);
        ASSERT_NE(info, nullptr);
        for (int depth = 1; depth <= 6; ++depth) {
            SCOPED_TRACE(std::string(c.name) + " depth " + std::to_string(depth));
            test::PumpCount = 0;
            DrawUnit([&] { c.draw(1); }, depth);
            const std::size_t pushes = recorder.PushCount();
            const std::size_t prims = recorder.PrimitiveCount();
            EXPECT_EQ(prims, c.primitives(depth));
            const std::size_t calls = pushes - c.innerPushes(prims);
            EXPECT_EQ(calls, c.calls(depth));
            EXPECT_EQ(static_cast<std::size_t>(test::PumpCount), calls);
            EXPECT_EQ(recorder.MaxStackDepth(), 1 + c.nesting(depth));
            // The depth limit of the fractal table counts on this nesting.
            EXPECT_EQ(c.nesting(depth), info->StackPerLevel * depth + info->StackExtra);
        }
    }
}

TEST_F(RenderTest, TreesDepthChangedByAPumpActsOnTheRest)
{
    struct Case {
        const char* name;
        void (*draw)(int);
        int depth;
        int atPump;
        int newDepth;
        std::size_t primitives;
        int pumps;
    };
    const Case cases[] = {
        // Escape: the Tree calls under way finish with plain segments.
        {"Tree escape", Tree, 8, 3, 1, 13, 3},
        // Escape: every HFractal call still to come below level 1 draws nothing.
        {"HFractal escape in the first half bar", HFractal, 8, 2, 1, 2, 3},
        {"HFractal escape a level deeper", HFractal, 8, 3, 1, 3, 5},
        // Enter at the first level-2 call: the picture comes out as at depth 2.
        {"HFractal enter", HFractal, 1, 2, 2, 4, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawWithDepthChange([&] { c.draw(1); }, c.depth, c.atPump, c.newDepth);
        EXPECT_EQ(recorder.PrimitiveCount(), c.primitives);
        EXPECT_EQ(test::PumpCount, c.pumps);
        EXPECT_EQ(DrawState.Depth, c.newDepth);
    }
}

TEST_F(RenderTest, TreeAngleChangedByAPumpUnpairsTheTurns)
{
    const std::vector<RecordedPrimitive> straight = DrawUnit([] { Tree(1); }, 2, 0.0);
    // The third pump starts the left branch, after the top call's turn by 90.
    // From there on every turn is 0: the rest of the tree goes straight up
    // from (1/3, 0) instead of turning back onto the trunk.
    test::PumpCount = 0;
    test::OnPump = [this](int n) {
        if (n == 3)
            DrawState.AngleOffset = 90.0;
    };
    const auto& bent = DrawUnit([] { Tree(1); }, 2, 0.0);
    ASSERT_EQ(bent.size(), 25u);
    for (std::size_t i = 0; i < 5; ++i)
        ExpectVertices(bent[i], straight[i].vertices);
    for (std::size_t i = 5; i < bent.size(); ++i)
        for (const Vec2& v : bent[i].vertices) {
            EXPECT_NEAR(v.x, 0.3333f, test::Tolerance) << i;
            EXPECT_GE(v.y, -test::Tolerance) << i;
        }
    EXPECT_TRUE(test::Near(bent.back().vertices[1], {0.3333f, 0.6667f}));
}

TEST_F(RenderTest, TreesLeaveTheirColourAndModeAndTheNextDrawingResetsThem)
{
    struct Case {
        int kind;
        Rgb color;
        PolygonFill mode; // for both faces
    };
    const Case cases[] = {
        {4, {0, 0.4f, 0}, PolygonFill::Fill},
        {14, {0, 0, 1}, PolygonFill::Fill},
        {16, {0, 0.6f, 0}, PolygonFill::Fill},
        {18, {0.5f, 0, 0.5f}, PolygonFill::Line},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        DrawState.FractalKind = c.kind;
        DrawState.Depth = 3;
        recorder.ClearRecording();
        DrawFractal(drawing);
        ASSERT_FALSE(recorder.Primitives().empty());
        for (const RecordedPrimitive& p : recorder.Primitives()) {
            EXPECT_EQ(p.color, c.color);
            EXPECT_EQ(p.frontMode, c.mode);
            EXPECT_EQ(p.backMode, c.mode);
        }
        EXPECT_EQ(recorder.CurrentColor(), c.color);
        EXPECT_EQ(recorder.FrontMode(), c.mode);
        EXPECT_EQ(recorder.BackMode(), c.mode);

        DrawState.FractalKind = 1;
        recorder.ClearRecording();
        DrawFractal(drawing);
        for (const RecordedPrimitive& p : recorder.Primitives()) {
            EXPECT_EQ(p.color, (Rgb{0, 0, 1}));
            EXPECT_EQ(p.frontMode, PolygonFill::Fill);
            EXPECT_EQ(p.backMode, PolygonFill::Fill);
        }
    }
}
