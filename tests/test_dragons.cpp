// HeighwayDragon, DragonOut and DragonIn on the Recorder.

#include "render_fixture.h"

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

using test::ExpectChain;
using test::ExpectVertices;

namespace {

constexpr Rgb Blue{0.0f, 0.0f, 1.0f};

void DrawHeighway() { HeighwayDragon(1, -1); } // as DrawFractal calls it
void DrawOut() { DragonOut(1); }
void DrawIn() { DragonIn(1); }

struct Generator {
    const char* name;
    void (*draw)();
};
const Generator Dragons[] = {
    {"HeighwayDragon", DrawHeighway}, {"DragonOut", DrawOut}, {"DragonIn", DrawIn}};

// Every drawing starts from what DrawFractal sets: fill, line width 2, blue.
class DragonTest : public test::RenderTest {
protected:
    // True when some segment is drawn twice, in either direction. Up to depth
    // 12 every vertex lies on the grid of 1/256, so rounding to 1/1024 names it
    // exactly.
    bool DrawsASegmentTwice(void (*draw)(), int depth)
    {
        using Point = std::pair<long, long>;
        const auto key = [](const Vec2& v) {
            return Point{std::lround(v.x * 1024.0f), std::lround(v.y * 1024.0f)};
        };
        std::set<std::pair<Point, Point>> seen;
        for (const RecordedPrimitive& p : DrawUnit(draw, depth)) {
            Point a = key(p.vertices[0]);
            Point b = key(p.vertices[1]);
            if (b < a)
                std::swap(a, b);
            if (!seen.insert({a, b}).second)
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(DragonTest, VertexLists)
{
    struct Case {
        const char* name;
        void (*draw)();
        int depth;
        std::vector<Vec2> chain; // the polyline the leaves form, in drawing order
    };
    // clang-format off
    const Case cases[] = {
        {"HeighwayDragon 1", DrawHeighway, 1, {{0.25f, 0}, {0.5f, 0.25f}, {0.75f, 0}}},
        {"DragonOut 1", DrawOut, 1, {{0.25f, 0}, {0.5f, 0.25f}, {0.75f, 0}}},
        {"DragonIn 1", DrawIn, 1, {{0.25f, 0}, {0.5f, -0.25f}, {0.75f, 0}}},
        {"HeighwayDragon 2", DrawHeighway, 2,
         {{0.25f, 0}, {0.5f, 0}, {0.5f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0}}},
        {"DragonOut 2", DrawOut, 2,
         {{0.25f, 0}, {0.25f, 0.25f}, {0.5f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0}}},
        // The halves fold back onto the base: (0.5, 0)-(0.5, -0.25) down and back up.
        {"DragonIn 2", DrawIn, 2,
         {{0.25f, 0}, {0.5f, 0}, {0.5f, -0.25f}, {0.5f, 0}, {0.75f, 0}}},
        {"HeighwayDragon 3", DrawHeighway, 3,
         {{0.25f, 0}, {0.375f, -0.125f}, {0.5f, 0}, {0.375f, 0.125f}, {0.5f, 0.25f},
          {0.625f, 0.125f}, {0.75f, 0.25f}, {0.875f, 0.125f}, {0.75f, 0}}},
        {"DragonOut 3", DrawOut, 3,
         {{0.25f, 0}, {0.125f, 0.125f}, {0.25f, 0.25f}, {0.375f, 0.375f}, {0.5f, 0.25f},
          {0.625f, 0.375f}, {0.75f, 0.25f}, {0.875f, 0.125f}, {0.75f, 0}}},
        {"DragonIn 3", DrawIn, 3,
         {{0.25f, 0}, {0.375f, 0.125f}, {0.5f, 0}, {0.625f, -0.125f}, {0.5f, -0.25f},
          {0.375f, -0.125f}, {0.5f, 0}, {0.625f, 0.125f}, {0.75f, 0}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& prims = DrawUnit(c.draw, c.depth);
        ExpectChain(prims, c.chain);
        for (const RecordedPrimitive& p : prims) {
            EXPECT_EQ(p.mode, PrimitiveMode::LineStrip);
            EXPECT_EQ(p.color, Blue);
            EXPECT_EQ(p.frontMode, PolygonFill::Fill);
        }
    }
}

TEST_F(DragonTest, CountsAndNesting)
{
    for (const Generator& g : Dragons) {
        for (int depth = 1; depth <= 6; ++depth) {
            SCOPED_TRACE(std::string(g.name) + " depth " + std::to_string(depth));
            test::PumpCount = 0;
            DrawUnit(g.draw, depth);
            const std::size_t segments = std::size_t{1} << depth;
            EXPECT_EQ(recorder.PrimitiveCount(), segments);
            EXPECT_EQ(static_cast<std::size_t>(test::PumpCount), segments - 1);
            EXPECT_EQ(recorder.MaxStackDepth(), 1 + depth);
        }
    }
}

TEST_F(DragonTest, TheAngleHasNoEffect)
{
    for (const Generator& g : Dragons) {
        SCOPED_TRACE(g.name);
        const auto straight = DrawUnit(g.draw, 4, 0.0);
        const auto& bent = DrawUnit(g.draw, 4, 37.0);
        ASSERT_EQ(bent.size(), straight.size());
        for (std::size_t i = 0; i < bent.size(); ++i)
            ExpectVertices(bent[i], straight[i].vertices);
    }
}

TEST_F(DragonTest, HeighwayDragonNeverDrawsASegmentTwice)
{
    for (int depth = 1; depth <= 12; ++depth) {
        SCOPED_TRACE(depth);
        EXPECT_FALSE(DrawsASegmentTwice(DrawHeighway, depth));
    }
}

TEST_F(DragonTest, DragonOutAndInRetraceSegmentsAtTheirDepths)
{
    for (int depth = 1; depth <= 10; ++depth) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(DrawsASegmentTwice(DrawOut, depth), depth >= 4);
        EXPECT_EQ(DrawsASegmentTwice(DrawIn, depth), depth == 2 || depth >= 4);
    }
}

TEST_F(DragonTest, DepthChangedInTheMiddleActsOnTheRestOfTheDrawing)
{
    // The pump numbers count calls in drawing order: 1 is the top call, 2 its
    // first half, 3 that half's first half when it descends, else the top's
    // second half.
    struct Case {
        const char* name;
        void (*draw)();
        int depth;
        int atPump;
        int newDepth;
        std::size_t segments;
        int pumps;
    };
    const Case cases[] = {
        // Backspace in the first half: the whole figure comes out at depth 2.
        {"Backspace", DrawHeighway, 3, 2, 2, 4, 3},
        // Enter in the second half: the first half at depth 2, the second at depth 3.
        {"Enter", DrawOut, 2, 3, 3, 6, 5},
        // Escape two levels down: those calls finish with leaves.
        {"Escape", DrawIn, 10, 3, 1, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawWithDepthChange(c.draw, c.depth, c.atPump, c.newDepth);
        EXPECT_EQ(recorder.PrimitiveCount(), c.segments);
        EXPECT_EQ(test::PumpCount, c.pumps);
    }
}

TEST_F(DragonTest, HeighwayDragonCutShortByEscapeEndsCoarselyWhereItWouldHaveEnded)
{
    // A depth-10 drawing: 1024 segments if left alone. Pumps 1 to 10 go down
    // the first halves to level 10, which draws its two segments; pump 11 is
    // level 9's second half, again at level 10; pump 12 is level 8's second
    // half, a call at level 9. Escape there sets Depth to 1: that call draws
    // its two halves as single segments, and each call still under way
    // (levels 7 to 1) its second half as one.
    const auto& prims = DrawWithDepthChange(DrawHeighway, 10, 12, 1);
    EXPECT_EQ(DrawState.Depth, 1);
    EXPECT_EQ(test::PumpCount, 12);
    ASSERT_EQ(prims.size(), 2u + 2u + 2u + 7u);
    // The coarse pieces still follow each other end to end, from the start of
    // the base to its end.
    EXPECT_TRUE(test::Near(prims.front().vertices[0], {0.25f, 0}));
    EXPECT_TRUE(test::Near(prims.back().vertices[1], {0.75f, 0}));
    for (std::size_t i = 1; i < prims.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(test::Near(prims[i].vertices[0], prims[i - 1].vertices[1]));
    }
    // A segment of a call at level L is 0.5 × (1/√2)^L long.
    const int levels[] = {10, 10, 10, 10, 9, 9, 7, 6, 5, 4, 3, 2, 1};
    for (std::size_t i = 0; i < prims.size(); ++i) {
        const RecordedPrimitive& p = prims[i];
        const double length =
            std::hypot(p.vertices[1].x - p.vertices[0].x, p.vertices[1].y - p.vertices[0].y);
        EXPECT_NEAR(length, 0.5 * std::pow(0.5, levels[i] / 2.0), 1e-5) << i;
    }
}
