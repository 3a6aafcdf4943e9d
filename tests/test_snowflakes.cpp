// Snowflake, Snowflake2, SierpinskiNapkin and StarOfDavid on the Recorder.

#include "render_fixture.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using test::ExpectVertices;
using test::Near;

namespace {

using Figure = std::vector<std::vector<Vec2>>; // primitives in drawing order

constexpr Rgb Blue{0.0f, 0.0f, 1.0f};

void DrawSnowflake() { Snowflake(1); }
void DrawSnowflake2() { Snowflake2(1); }
void DrawNapkin() { SierpinskiNapkin(1); }
void DrawStar() { StarOfDavid(1); }

long Pow(long base, int exponent)
{
    long result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

// The point at the distance from the centre, in the direction (degrees).
Vec2 Towards(Vec2 centre, float distance, double degrees)
{
    const double r = degrees * std::numbers::pi / 180.0;
    return {centre.x + static_cast<float>(distance * std::cos(r)),
            centre.y + static_cast<float>(distance * std::sin(r))};
}

// An outline of the star's triangle about the centre, its apex in the
// direction given, closed by repeating the apex: the apex, then the corners
// 120 degrees clockwise and counter-clockwise from it.
std::vector<Vec2> StarTriangle(Vec2 centre, float circumradius, double apex)
{
    const Vec2 top = Towards(centre, circumradius, apex);
    return {top, Towards(centre, circumradius, apex - 120.0),
            Towards(centre, circumradius, apex + 120.0), top};
}

using SnowflakeTest = test::RenderTest;

} // namespace

TEST_F(SnowflakeTest, VertexLists)
{
    struct Case {
        const char* name;
        void (*draw)();
        int depth;
        double angle;
        PrimitiveMode mode;
        std::size_t count; // primitives drawn in all
        std::size_t first; // index of the first primitive listed
        Figure expected;
    };
    const auto strip = PrimitiveMode::LineStrip;
    const auto triangles = PrimitiveMode::Triangles;
    // clang-format off
    const Case cases[] = {
        {"Snowflake depth 1", DrawSnowflake, 1, 0.0, strip, 3, 0,
         {{{0.5f, 0}, {0.75f, 0.433f}},
          {{0.5f, 0}, {0.75f, -0.433f}},
          {{0.5f, 0}, {0, 0}}}},
        {"Snowflake depth 2", DrawSnowflake, 2, 0.0, strip, 9, 0,
         {{{0.5f, 0}, {0.625f, 0.2165f}},
          {{0.625f, 0.2165f}, {0.5f, 0.433f}},
          {{0.625f, 0.2165f}, {0.875f, 0.2165f}},
          {{0.5f, 0}, {0.625f, -0.2165f}},
          {{0.625f, -0.2165f}, {0.875f, -0.2165f}},
          {{0.625f, -0.2165f}, {0.5f, -0.433f}},
          {{0.5f, 0}, {0.25f, 0}},
          {{0.25f, 0}, {0.125f, -0.2165f}},
          {{0.25f, 0}, {0.125f, 0.2165f}}}},
        {"Snowflake depth 1 angle -30", DrawSnowflake, 1, -30.0, strip, 3, 0,
         {{{0.5f, 0}, {0.933f, 0.25f}},
          {{0.5f, 0}, {0.25f, -0.433f}},
          {{0.5f, 0}, {0.5f, 0.5f}}}},
        {"Snowflake2 depth 1", DrawSnowflake2, 1, 0.0, strip, 6, 0,
         {{{0.5f, 0}, {0.067f, 0.25f}},
          {{0.5f, 0}, {0.067f, -0.25f}},
          {{0.5f, 0}, {0.5f, -0.5f}},
          {{0.5f, 0}, {0.933f, -0.25f}},
          {{0.5f, 0}, {0.933f, 0.25f}},
          {{0.5f, 0}, {0.5f, 0.5f}}}},
        // Each arm is followed by its two side branches.
        {"Snowflake2 depth 2", DrawSnowflake2, 2, 0.0, strip, 18, 0,
         {{{0.5f, 0}, {0.067f, 0.25f}},
          {{0.2835f, 0.125f}, {0.1145f, 0.0797f}},
          {{0.2835f, 0.125f}, {0.2382f, 0.294f}},
          {{0.5f, 0}, {0.067f, -0.25f}}}},
        // Both side branches fold onto the outer half of the arm, then onto its inner half.
        {"Snowflake2 depth 2 angle -45", DrawSnowflake2, 2, -45.0, strip, 18, 1,
         {{{0.2835f, 0.125f}, {0.1319f, 0.2125f}},
          {{0.2835f, 0.125f}, {0.1319f, 0.2125f}}}},
        {"Snowflake2 depth 2 angle 135", DrawSnowflake2, 2, 135.0, strip, 18, 1,
         {{{0.2835f, 0.125f}, {0.435f, 0.0375f}},
          {{0.2835f, 0.125f}, {0.435f, 0.0375f}}}},
        {"SierpinskiNapkin depth 1", DrawNapkin, 1, 0.0, triangles, 3, 0,
         {{{0.5f, 0.5f}, {0.7165f, 0.125f}, {0.2835f, 0.125f}},
          {{0.067f, -0.25f}, {0.2835f, 0.125f}, {0.5f, -0.25f}},
          {{0.933f, -0.25f}, {0.5f, -0.25f}, {0.7165f, 0.125f}}}},
        // The top corner comes first.
        {"SierpinskiNapkin depth 2", DrawNapkin, 2, 0.0, triangles, 9, 0,
         {{{0.5f, 0.5f}, {0.6083f, 0.3125f}, {0.3917f, 0.3125f}},
          {{0.2835f, 0.125f}, {0.3917f, 0.3125f}, {0.5f, 0.125f}},
          {{0.7165f, 0.125f}, {0.5f, 0.125f}, {0.6083f, 0.3125f}}}},
        // The napkin ignores the angle.
        {"SierpinskiNapkin depth 1 angle 77", DrawNapkin, 1, 77.0, triangles, 3, 0,
         {{{0.5f, 0.5f}, {0.7165f, 0.125f}, {0.2835f, 0.125f}}}},
        {"StarOfDavid depth 1", DrawStar, 1, 0.0, strip, 2, 0,
         {{{0.5f, 0.3333f}, {0.7887f, -0.1667f}, {0.2113f, -0.1667f}, {0.5f, 0.3333f}},
          {{0.2113f, 0.1667f}, {0.7887f, 0.1667f}, {0.5f, -0.3333f}, {0.2113f, 0.1667f}}}},
        // The big star, then the first small one.
        {"StarOfDavid depth 2", DrawStar, 2, 0.0, strip, 14, 0,
         {{{0.5f, 0.3333f}, {0.7887f, -0.1667f}, {0.2113f, -0.1667f}, {0.5f, 0.3333f}},
          {{0.2113f, 0.1667f}, {0.7887f, 0.1667f}, {0.5f, -0.3333f}, {0.2113f, 0.1667f}},
          {{0.2113f, 0.1667f}, {0.4038f, 0.1667f}, {0.3075f, 0}, {0.2113f, 0.1667f}},
          {{0.2113f, 0.0556f}, {0.3075f, 0.2222f}, {0.4038f, 0.0556f}, {0.2113f, 0.0556f}}}},
        // The second triangle falls on the first.
        {"StarOfDavid depth 1 angle -180", DrawStar, 1, -180.0, strip, 2, 0,
         {{{0.5f, 0.3333f}, {0.7887f, -0.1667f}, {0.2113f, -0.1667f}, {0.5f, 0.3333f}},
          {{0.7887f, -0.1667f}, {0.2113f, -0.1667f}, {0.5f, 0.3333f}, {0.7887f, -0.1667f}}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& prims = DrawUnit(c.draw, c.depth, c.angle);
        ASSERT_EQ(prims.size(), c.count);
        ASSERT_LE(c.first + c.expected.size(), prims.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE("primitive " + std::to_string(c.first + i));
            const RecordedPrimitive& p = prims[c.first + i];
            EXPECT_EQ(p.mode, c.mode);
            EXPECT_EQ(p.color, Blue);
            EXPECT_EQ(p.frontMode, PolygonFill::Fill);
            EXPECT_EQ(p.backMode, PolygonFill::Fill);
            ExpectVertices(p, c.expected[i]);
        }
    }
}

TEST_F(SnowflakeTest, CountsAndNesting)
{
    struct Case {
        const char* name;
        void (*draw)();
        PrimitiveMode mode;
        std::function<long(int)> pumps; // one per call, first thing
        std::function<long(int)> primitives;
        std::function<long(int)> calls;   // calls that draw
        std::function<long(long)> pushes; // from those calls
        std::function<int(int)> nesting;  // entries from the generator's own first push
    };
    const Case cases[] = {
        {"Snowflake", DrawSnowflake, PrimitiveMode::LineStrip,
         [](int d) { return 3 * Pow(2, d - 1) - 2; }, [](int d) { return 3 * Pow(2, d) - 3; },
         [](int d) { return 3 * Pow(2, d - 1) - 2; }, [](long calls) { return calls; },
         [](int d) { return d; }},
        // 2 * 4^D - 1 calls, of which 6 * 4^(D-1) return at once after their
        // pump; the top one pushes once, every other one twice.
        {"Snowflake2", DrawSnowflake2, PrimitiveMode::LineStrip,
         [](int d) { return 2 * Pow(4, d) - 1; }, [](int d) { return Pow(4, d) + 2; },
         [](int d) { return 2 * Pow(4, d) - 1 - 6 * Pow(4, d - 1); },
         [](long calls) { return 2 * calls - 1; }, [](int d) { return 2 * d - 1; }},
        {"SierpinskiNapkin", DrawNapkin, PrimitiveMode::Triangles,
         [](int d) { return (Pow(3, d) - 1) / 2; }, [](int d) { return Pow(3, d); },
         [](int d) { return (Pow(3, d) - 1) / 2; }, [](long calls) { return 4 * calls; },
         [](int d) { return 2 * d; }},
        // Every call but the top one is also pushed for by its parent.
        {"StarOfDavid", DrawStar, PrimitiveMode::LineStrip,
         [](int d) { return (Pow(6, d) - 1) / 5; }, [](int d) { return 2 * (Pow(6, d) - 1) / 5; },
         [](int d) { return (Pow(6, d) - 1) / 5; }, [](long calls) { return 2 * calls - 1; },
         [](int d) { return 2 * d - 1; }},
    };
    for (const Case& c : cases) {
        for (int depth = 1; depth <= 6; ++depth) {
            SCOPED_TRACE(std::string(c.name) + " depth " + std::to_string(depth));
            test::PumpCount = 0;
            DrawUnit(c.draw, depth);
            const auto pushes = static_cast<long>(recorder.PushCount());
            EXPECT_EQ(static_cast<long>(recorder.PrimitiveCount()), c.primitives(depth));
            EXPECT_EQ(test::PumpCount, c.pumps(depth));
            EXPECT_EQ(pushes, c.pushes(c.calls(depth)));
            EXPECT_EQ(recorder.MaxStackDepth(), 1 + c.nesting(depth));
            for (const RecordedPrimitive& p : recorder.Primitives())
                ASSERT_EQ(p.mode, c.mode);
        }
    }
}

TEST_F(SnowflakeTest, StarOutlinesAreClosedAndTheSmallStarsCircleTheCentre)
{
    for (int depth = 1; depth <= 4; ++depth) {
        for (const RecordedPrimitive& p : DrawUnit(DrawStar, depth)) {
            ASSERT_EQ(p.vertices.size(), 4u);
            EXPECT_TRUE(Near(p.vertices.front(), p.vertices.back()));
        }
    }
    // At depth 2 each small star is the one before turned by 60 degrees about (0.5, 0).
    const auto& prims = DrawUnit(DrawStar, 2);
    ASSERT_EQ(prims.size(), 14u);
    const double turn = std::numbers::pi / 3.0;
    for (std::size_t i = 4; i < prims.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<Vec2> turned;
        for (const Vec2& v : prims[i - 2].vertices) {
            const double x = v.x - 0.5;
            const double y = v.y;
            turned.push_back({static_cast<float>(0.5 + x * std::cos(turn) - y * std::sin(turn)),
                              static_cast<float>(x * std::sin(turn) + y * std::cos(turn))});
        }
        ExpectVertices(prims[i], turned);
    }
}

TEST_F(SnowflakeTest, StarOfDavidsChildStarsTurnWithTheAngle)
{
    // Every turn of the star is 60 + a degrees: the big star's second triangle
    // stands that far on from the first, and the six small stars step round
    // (0.5, 0) by as much, starting one step on from straight up. Each small
    // star stands two thirds of the big one's circumradius (0.3333) from the
    // centre, has a third of its size, points its first triangle outward and
    // its second a further 60 + a on. At a = 30 the steps are quarter turns,
    // so the fifth and sixth small stars fall on the first and second.
    for (const double a : {0.0, 30.0}) {
        SCOPED_TRACE(a);
        const auto& prims = DrawUnit(DrawStar, 2, a);
        ASSERT_EQ(prims.size(), 14u);
        const Vec2 centre{0.5f, 0.0f};
        const double turn = 60.0 + a;
        ExpectVertices(prims[0], StarTriangle(centre, 0.3333f, 90.0));
        ExpectVertices(prims[1], StarTriangle(centre, 0.3333f, 90.0 + turn));
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE("small star " + std::to_string(k));
            const double direction = 90.0 + (k + 1) * turn;
            const Vec2 at = Towards(centre, 0.2222f, direction);
            ExpectVertices(prims[2 + 2 * k], StarTriangle(at, 0.1111f, direction));
            ExpectVertices(prims[3 + 2 * k], StarTriangle(at, 0.1111f, direction + turn));
        }
        if (a == 0.0) { // the first small star, as its figures are known
            ExpectVertices(
                prims[2],
                {{0.2113f, 0.1667f}, {0.4038f, 0.1667f}, {0.3075f, 0}, {0.2113f, 0.1667f}});
        } else {
            // The first small star left of the centre, pointing left; the
            // second below it, pointing down.
            ExpectVertices(prims[2],
                           {{0.1667f, 0}, {0.3333f, 0.0962f}, {0.3333f, -0.0962f}, {0.1667f, 0}});
            ExpectVertices(
                prims[3],
                {{0.2778f, -0.1111f}, {0.1816f, 0.0556f}, {0.374f, 0.0556f}, {0.2778f, -0.1111f}});
            ExpectVertices(prims[4], StarTriangle({0.5f, -0.2222f}, 0.1111f, 270.0));
            for (int i = 10; i < 14; ++i)
                ExpectVertices(prims[i], prims[i - 8].vertices);
        }
    }
}

TEST_F(SnowflakeTest, EscapeInTheMiddleEndsTheDrawingQuickly)
{
    // Escape at the third pump, two levels down the first branch of a depth-8
    // drawing. The calls under way finish with leaves; StarOfDavid tests once
    // per call, so the siblings of the calls under way still draw their stars,
    // without children.
    struct Case {
        const char* name;
        void (*draw)();
        std::size_t primitives;
        int pumps;
    };
    const Case cases[] = {
        {"Snowflake", DrawSnowflake, 7, 3},
        {"SierpinskiNapkin", DrawNapkin, 7, 3},
        {"StarOfDavid", DrawStar, 26, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawWithDepthChange(c.draw, 8, 3, 1); // Escape at the third pump
        EXPECT_EQ(DrawState.Depth, 1);
        EXPECT_EQ(recorder.PrimitiveCount(), c.primitives);
        EXPECT_EQ(test::PumpCount, c.pumps);
    }
}

TEST_F(SnowflakeTest, AngleChangedInTheMiddleActsOnTheRemainingTurns)
{
    // The first arm's stem was turned before the second pump; its fork and all
    // later turns use the new angle.
    test::OnPump = [this](int n) {
        if (n == 2)
            DrawState.AngleOffset = -30.0;
    };
    const auto& prims = DrawUnit(DrawSnowflake, 2);
    ASSERT_EQ(prims.size(), 9u);
    ExpectVertices(prims[0], {{0.5f, 0}, {0.625f, 0.2165f}});
    ExpectVertices(prims[1], {{0.625f, 0.2165f}, {0.625f, 0.4665f}});
    ExpectVertices(prims[2], {{0.625f, 0.2165f}, {0.75f, 0}});
}
