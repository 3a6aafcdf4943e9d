// DrawArc, ArchimedesSpiral and the three solar signs on the Recorder.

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

// Colours are compared with == further down, not within a tolerance, so these components have to
// be values a float holds exactly, as 0 and 1 are.
constexpr Rgb Blue{0.0f, 0.0f, 1.0f};
constexpr Rgb Red{1.0f, 0.0f, 0.0f};
constexpr double Pi = std::numbers::pi;

// The case tables store plain pointers of type void (*)(), so each generator gets a wrapper
// without parameters. The 1 is the level the recursion starts at; how deep it goes is set
// separately, through DrawUnit.
void DrawSpiral() { ArchimedesSpiral(1); }
void DrawSolar1() { SolarSign1(1); }
void DrawSolar2() { SolarSign2(1); }
void DrawSolar3() { SolarSign3(1); }

// Integer arithmetic keeps the expected counts exact. An exponent of 0 gives 1, which the count
// formulas need at depth 1: 4 * Pow(3, 0) is 4 corners.
long Pow(long base, int exponent)
{
    long result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

float Distance(const Vec2& a, const Vec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

using SpiralSolarTest = test::RenderTest;

} // namespace

// ---- DrawArc -----------------------------------------------------------------------

TEST_F(SpiralSolarTest, ArcOfTheSpiralHas26Vertices)
{
    // 25 from the loop, at 90, 93.6, ..., 176.4 degrees (after 25 additions the
    // running angle lies just above pi), then the closing one at 180 degrees.
    recorder.ClearRecording();
    // DrawArc is called directly here, without DrawUnit's set-up, and the expected vertices lie on
    // the unit circle round the origin. Placing and scaling an arc is left to the transformation
    // current at the call.
    DrawArc(Pi / 2, Pi, Pi / 50);
    // The ASSERT forms stop the test before an index could run past the end; the EXPECT forms let
    // it carry on and report more.
    ASSERT_EQ(recorder.Primitives().size(), 1u);
    const RecordedPrimitive& arc = recorder.Primitives()[0];
    EXPECT_EQ(arc.mode, PrimitiveMode::LineStrip);
    ASSERT_EQ(arc.vertices.size(), 26u);
    for (std::size_t k = 0; k < 25; ++k) {
        // Each angle is computed afresh from k instead of by repeated addition, so the expected
        // values don't share the rounding drift of a running angle. For k = 1 it is 93.6 degrees,
        // for k = 24 it is 176.4.
        const double a = (90.0 + 3.6 * static_cast<double>(k)) * Pi / 180.0;
        EXPECT_TRUE(Near(arc.vertices[k],
                         {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))}))
            << k;
    }
    // Literal values for three of the vertices, so that a mistake in the formula of the loop above
    // can't hide one in DrawArc.
    EXPECT_TRUE(Near(arc.vertices[1], {-0.0628f, 0.998f}));
    EXPECT_TRUE(Near(arc.vertices[2], {-0.1253f, 0.9921f}));
    EXPECT_TRUE(Near(arc.vertices[24], {-0.998f, 0.0628f}));
    // Exact comparison: the closing vertex must come from the end angle itself, not from the
    // accumulated one. The sine of the double nearest to pi is tiny but not zero, hence the same
    // expression on the right and no literal 0.
    EXPECT_EQ(arc.vertices[25].x, -1.0f);
    EXPECT_EQ(arc.vertices[25].y, static_cast<float>(std::sin(Pi)));
}

// Fixes the edges of DrawArc's loop. A start beyond the end gives no loop vertex, only the closing
// one. A loop angle equal to the end still counts, so the end point then appears twice, and that
// duplicate is expected.
TEST_F(SpiralSolarTest, ArcAlwaysEndsWithTheClosingVertex)
{
    struct Case {
        const char* name;
        double start, end;
        std::vector<Vec2> expected;
    };
    const auto onCircle = [](double a) {
        return Vec2{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
    };
    // In the last case the running angle is 0 + Pi / 50, an addition without rounding, so it
    // equals the end exactly and the loop must accept it: two vertices from the loop and one
    // closing, three in all.
    const Case cases[] = {
        {"start above end", 1.0, 0.5, {onCircle(0.5)}},
        {"start equal to end", 0.7, 0.7, {onCircle(0.7), onCircle(0.7)}},
        {"end one step on", 0.0, Pi / 50, {onCircle(0.0), onCircle(Pi / 50), onCircle(Pi / 50)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the arcs of earlier cases would still be in the recording, and index 0
        // would not be the current one.
        recorder.ClearRecording();
        DrawArc(c.start, c.end, Pi / 50);
        ASSERT_EQ(recorder.Primitives().size(), 1u);
        ExpectVertices(recorder.Primitives()[0], c.expected);
    }
}

// ---- ArchimedesSpiral ----------------------------------------------------------------

TEST_F(SpiralSolarTest, SpiralDepth1IsTheBlueRectangleOutline)
{
    const auto& prims = DrawUnit(DrawSpiral, 1);
    ASSERT_EQ(prims.size(), 1u);
    const RecordedPrimitive& rect = prims[0];
    EXPECT_EQ(rect.mode, PrimitiveMode::Polygon);
    EXPECT_EQ(rect.color, Blue);
    EXPECT_EQ(rect.frontMode, PolygonFill::Line);
    EXPECT_EQ(rect.backMode, PolygonFill::Line);
    // The height is 0.6 and the width 0.9708, which is 0.6 times the golden ratio 1.618; the right
    // edge is therefore 0.02 + 0.9708 = 0.9908.
    ExpectVertices(rect, {{0.02f, -0.3f}, {0.02f, 0.3f}, {0.9908f, 0.3f}, {0.9908f, -0.3f}});
    // The call with level 2 only pushes and pops.
    EXPECT_EQ(recorder.MaxStackDepth(), 3);
    // Line mode stays; the colour is still blue.
    EXPECT_EQ(recorder.FrontMode(), PolygonFill::Line);
    EXPECT_EQ(recorder.BackMode(), PolygonFill::Line);
    EXPECT_EQ(recorder.CurrentColor(), Blue);
}

// Level 2 cuts a square of side 0.6 off the left of the rectangle, so the cut stands at x = 0.02 +
// 0.6 = 0.62. The arc is a quarter circle of radius 0.6 round (0.62, -0.3), the foot of the cut,
// and runs from the cut's top to the rectangle's lower left corner.
TEST_F(SpiralSolarTest, SpiralDepth2AddsTheBlueCutAndTheRedArc)
{
    const auto& prims = DrawUnit(DrawSpiral, 2);
    ASSERT_EQ(prims.size(), 3u);
    EXPECT_EQ(prims[1].mode, PrimitiveMode::LineStrip);
    EXPECT_EQ(prims[1].color, Blue);
    ExpectVertices(prims[1], {{0.62f, -0.3f}, {0.62f, 0.3f}});
    EXPECT_EQ(prims[2].mode, PrimitiveMode::LineStrip);
    EXPECT_EQ(prims[2].color, Red);
    // clang-format off
    ExpectVertices(prims[2], {
        {0.62f, 0.3f}, {0.5823f, 0.2988f}, {0.5448f, 0.2953f}, {0.5076f, 0.2894f},
        {0.4708f, 0.2811f}, {0.4346f, 0.2706f}, {0.3991f, 0.2579f}, {0.3645f, 0.2429f},
        {0.3309f, 0.2258f}, {0.2985f, 0.2066f}, {0.2673f, 0.1854f}, {0.2375f, 0.1623f},
        {0.2093f, 0.1374f}, {0.1826f, 0.1107f}, {0.1577f, 0.0825f}, {0.1346f, 0.0527f},
        {0.1134f, 0.0215f}, {0.0942f, -0.0109f}, {0.0771f, -0.0445f}, {0.0621f, -0.0791f},
        {0.0494f, -0.1146f}, {0.0389f, -0.1508f}, {0.0306f, -0.1876f}, {0.0247f, -0.2248f},
        {0.0212f, -0.2623f}, {0.02f, -0.3f}});
    // clang-format on
    for (const RecordedPrimitive& p : prims)
        EXPECT_EQ(p.frontMode, PolygonFill::Line);
    EXPECT_EQ(recorder.CurrentColor(), Red); // left red after the drawing
}

TEST_F(SpiralSolarTest, SpiralDepths3And4AddSmallerSquaresAndArcs)
{
    struct Case {
        int depth;
        std::vector<Vec2> cut; // the blue line
        Vec2 centre;           // of the red arc
        Vec2 arcStart, arcEnd;
    };
    // clang-format off
    const Case cases[] = {
        {3, {{0.62f, -0.0708f}, {0.9908f, -0.0708f}}, {0.62f, -0.0708f}, {0.9908f, -0.0708f},
         {0.62f, 0.3f}},
        {4, {{0.7616f, -0.0708f}, {0.7616f, -0.3f}}, {0.7616f, -0.0708f}, {0.7616f, -0.3f},
         {0.9908f, -0.0708f}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        const auto& prims = DrawUnit(DrawSpiral, c.depth);
        // One rectangle plus two primitives for each further level, 5 at depth 3 and 7 at depth 4.
        // The deepest level draws last, so its cut and its arc are the final two entries.
        ASSERT_EQ(prims.size(), static_cast<std::size_t>(2 * c.depth - 1));
        const RecordedPrimitive& cut = prims[prims.size() - 2];
        const RecordedPrimitive& arc = prims.back();
        EXPECT_EQ(cut.color, Blue);
        ExpectVertices(cut, c.cut);
        EXPECT_EQ(arc.color, Red);
        ASSERT_EQ(arc.vertices.size(), 26u);
        EXPECT_TRUE(Near(arc.vertices.front(), c.arcStart));
        EXPECT_TRUE(Near(arc.vertices.back(), c.arcEnd));
        // Taken from the expected points, not the drawn ones: 0.9908 - 0.62 = 0.3708 at depth 3.
        // Checking every vertex against it also catches an arc whose ends are right but whose
        // middle is distorted.
        const float radius = Distance(c.arcStart, c.centre);
        for (const Vec2& v : arc.vertices)
            EXPECT_NEAR(Distance(v, c.centre), radius, test::Tolerance);
    }
}

TEST_F(SpiralSolarTest, SpiralArcsJoinIntoOneCurveThatWindsInwards)
{
    // Every arc ends where the one before began, and is GoldenRatio times smaller.
    const auto& prims = DrawUnit(DrawSpiral, 10);
    ASSERT_EQ(prims.size(), 19u);
    // Arcs sit at the even indices from 2 on, with the cuts between them. The loop starts at 4
    // because each arc is compared with the one two places earlier, and index 0 is the rectangle.
    for (std::size_t i = 4; i < prims.size(); i += 2) {
        SCOPED_TRACE(i);
        const std::vector<Vec2>& before = prims[i - 2].vertices;
        const std::vector<Vec2>& arc = prims[i].vertices;
        EXPECT_TRUE(Near(arc.back(), before.front()));
        const float chordBefore = Distance(before.front(), before.back());
        const float chord = Distance(arc.front(), arc.back());
        // The chord of a quarter circle is its radius times the square root of 2, so chords shrink
        // by the same ratio as radii. The first pair is 0.8485 and 0.5244, and 0.5244 * 1.618
        // gives 0.8485 again.
        EXPECT_NEAR(chord * 1.618034f, chordBefore, 1e-5f);
    }
}

// ---- Solar signs -----------------------------------------------------------------------

TEST_F(SpiralSolarTest, SolarSignVertexLists)
{
    // The expected list may be shorter than the count. The turned cases give only the first arm's
    // three corners, while the count still covers all 12.
    struct Case {
        const char* name;
        void (*draw)();
        int depth;
        double angle;
        std::size_t count; // corners drawn in all
        Figure expected;   // the first corners, in drawing order
    };
    // clang-format off
    const Figure cross = {
        {{0.5f, 0}, {0.1f, 0}, {0.1f, 0.4f}},
        {{0.5f, 0}, {0.5f, -0.4f}, {0.1f, -0.4f}},
        {{0.5f, 0}, {0.9f, 0}, {0.9f, -0.4f}},
        {{0.5f, 0}, {0.5f, 0.4f}, {0.9f, 0.4f}}};
    // At depth 2 each arm has three corners with legs of 0.2, half those at depth 1. In SolarSign1
    // they share a start, (0.3, 0.2) in the first arm, and their first legs point to 180, 90 and 0
    // degrees. With an angle of 30 each turn between them grows from 90 to 120 degrees clockwise,
    // giving 180, 60 and -60, so the second leg ends at (0.4, 0.3732).
    const Case cases[] = {
        {"SolarSign1 depth 1", DrawSolar1, 1, 0.0, 4, cross},
        {"SolarSign2 depth 1", DrawSolar2, 1, 0.0, 4, cross},
        {"SolarSign3 depth 1", DrawSolar3, 1, 0.0, 4, cross},
        // The first level's quarter turns are fixed.
        {"SolarSign1 depth 1 angle 30", DrawSolar1, 1, 30.0, 4, cross},
        {"SolarSign1 depth 2", DrawSolar1, 2, 0.0, 12,
         {{{0.3f, 0.2f}, {0.1f, 0.2f}, {0.1f, 0.4f}},
          {{0.3f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.4f}},
          {{0.3f, 0.2f}, {0.5f, 0.2f}, {0.5f, 0}},
          {{0.3f, -0.2f}, {0.3f, -0.4f}, {0.1f, -0.4f}},
          {{0.3f, -0.2f}, {0.1f, -0.2f}, {0.1f, 0}},
          {{0.3f, -0.2f}, {0.3f, 0}, {0.5f, 0}},
          {{0.7f, -0.2f}, {0.9f, -0.2f}, {0.9f, -0.4f}},
          {{0.7f, -0.2f}, {0.7f, -0.4f}, {0.5f, -0.4f}},
          {{0.7f, -0.2f}, {0.5f, -0.2f}, {0.5f, 0}},
          {{0.7f, 0.2f}, {0.7f, 0.4f}, {0.9f, 0.4f}},
          {{0.7f, 0.2f}, {0.9f, 0.2f}, {0.9f, 0}},
          {{0.7f, 0.2f}, {0.7f, 0}, {0.5f, 0}}}},
        {"SolarSign2 depth 2", DrawSolar2, 2, 0.0, 12,
         {{{0.5f, 0}, {0.3f, 0}, {0.3f, 0.2f}},
          {{0.3f, 0.2f}, {0.1f, 0.2f}, {0.1f, 0}},
          {{0.3f, 0.2f}, {0.3f, 0.4f}, {0.1f, 0.4f}},
          {{0.5f, 0}, {0.5f, -0.2f}, {0.3f, -0.2f}},
          {{0.3f, -0.2f}, {0.3f, -0.4f}, {0.5f, -0.4f}},
          {{0.3f, -0.2f}, {0.1f, -0.2f}, {0.1f, -0.4f}},
          {{0.5f, 0}, {0.7f, 0}, {0.7f, -0.2f}},
          {{0.7f, -0.2f}, {0.9f, -0.2f}, {0.9f, 0}},
          {{0.7f, -0.2f}, {0.7f, -0.4f}, {0.9f, -0.4f}},
          {{0.5f, 0}, {0.5f, 0.2f}, {0.7f, 0.2f}},
          {{0.7f, 0.2f}, {0.7f, 0.4f}, {0.5f, 0.4f}},
          {{0.7f, 0.2f}, {0.9f, 0.2f}, {0.9f, 0.4f}}}},
        {"SolarSign3 depth 2", DrawSolar3, 2, 0.0, 12,
         {{{0.3f, -0.2f}, {0.1f, -0.2f}, {0.1f, -0.4f}},
          {{0.3f, -0.2f}, {0.3f, -0.4f}, {0.5f, -0.4f}},
          {{0.3f, -0.2f}, {0.5f, -0.2f}, {0.5f, 0}},
          {{0.7f, -0.2f}, {0.7f, -0.4f}, {0.9f, -0.4f}},
          {{0.7f, -0.2f}, {0.9f, -0.2f}, {0.9f, 0}},
          {{0.7f, -0.2f}, {0.7f, 0}, {0.5f, 0}},
          {{0.7f, 0.2f}, {0.9f, 0.2f}, {0.9f, 0.4f}},
          {{0.7f, 0.2f}, {0.7f, 0.4f}, {0.5f, 0.4f}},
          {{0.7f, 0.2f}, {0.5f, 0.2f}, {0.5f, 0}},
          {{0.3f, 0.2f}, {0.3f, 0.4f}, {0.1f, 0.4f}},
          {{0.3f, 0.2f}, {0.1f, 0.2f}, {0.1f, 0}},
          {{0.3f, 0.2f}, {0.3f, 0}, {0.5f, 0}}}},
        {"SolarSign1 depth 2 angle 30", DrawSolar1, 2, 30.0, 12,
         {{{0.3f, 0.2f}, {0.1f, 0.2f}, {0.1f, 0.4f}},
          {{0.3f, 0.2f}, {0.4f, 0.3732f}, {0.5732f, 0.2732f}},
          {{0.3f, 0.2f}, {0.4f, 0.0268f}, {0.2268f, -0.0732f}}}},
        // SolarSign1's corners at this angle mirrored in the first arm's leg,
        // the x axis.
        {"SolarSign3 depth 2 angle 30", DrawSolar3, 2, 30.0, 12,
         {{{0.3f, -0.2f}, {0.1f, -0.2f}, {0.1f, -0.4f}},
          {{0.3f, -0.2f}, {0.4f, -0.3732f}, {0.5732f, -0.2732f}},
          {{0.3f, -0.2f}, {0.4f, -0.0268f}, {0.2268f, 0.0732f}}}},
        // Only the third corner of each arm turns; the first arm's is shown.
        {"SolarSign2 depth 2 angle 30", DrawSolar2, 2, 30.0, 12,
         {{{0.5f, 0}, {0.3f, 0}, {0.3f, 0.2f}},
          {{0.3f, 0.2f}, {0.1f, 0.2f}, {0.1f, 0}},
          {{0.3f, 0.2f}, {0.4f, 0.3732f}, {0.2268f, 0.4732f}}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& prims = DrawUnit(c.draw, c.depth, c.angle);
        ASSERT_EQ(prims.size(), c.count);
        // Runs over the listed corners only; the count asserted above makes sure that each index
        // exists.
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE("corner " + std::to_string(i));
            EXPECT_EQ(prims[i].mode, PrimitiveMode::LineStrip);
            EXPECT_EQ(prims[i].color, Blue);
            ExpectVertices(prims[i], c.expected[i]);
        }
    }
}

TEST_F(SpiralSolarTest, SolarSign3AtDepth2MirrorsSolarSign1InEachArmsFirstLeg)
{
    // The first legs of the four arms run from the centre (0.5, 0) along the
    // x axis (arms 1 and 3) and along x = 0.5 (arms 2 and 4); each arm's three
    // corners are SolarSign1's mirrored in that line, at any angle.
    const auto mirror = [](std::size_t arm, Vec2 v) {
        // Arms are numbered from 0 here, so the even ones are arms 1 and 3. Reflection in x = 0.5
        // turns x into 1 - x: arm 2's (0.3, -0.2) becomes (0.7, -0.2).
        return arm % 2 == 0 ? Vec2{v.x, -v.y} : Vec2{1 - v.x, v.y};
    };
    for (const double angle : {0.0, 30.0, -50.0}) {
        SCOPED_TRACE(angle);
        // A copy by value, so that the drawing of the second sign can't change what was recorded
        // for the first.
        const std::vector<RecordedPrimitive> sign1 = DrawUnit(DrawSolar1, 2, angle);
        const auto& sign3 = DrawUnit(DrawSolar3, 2, angle);
        ASSERT_EQ(sign1.size(), 12u);
        ASSERT_EQ(sign3.size(), 12u);
        for (std::size_t i = 0; i < 12; ++i) {
            SCOPED_TRACE("corner " + std::to_string(i));
            std::vector<Vec2> mirrored;
            for (const Vec2& v : sign1[i].vertices)
                mirrored.push_back(mirror(i / 3, v));
            // Corners are paired by index, so this holds the drawing order of the two signs
            // together as well as their shapes. Three corners make an arm, hence i / 3 above.
            ExpectVertices(sign3[i], mirrored);
        }
    }
}

// ---- Counts ----------------------------------------------------------------------------

TEST_F(SpiralSolarTest, CountsNestingAndPumps)
{
    // Every call pushes once, so the pushes count the calls; every call pumps
    // once, first thing.
    struct Case {
        const char* name;
        void (*draw)();
        std::function<long(int)> primitives;
        std::function<long(int)> calls;
        std::function<int(int)> nesting; // entries from the generator's own first push
    };
    // Four arms, and three times as many corners with each level: 4, 12, 36.
    const auto corners = [](int d) { return 4 * Pow(3, d - 1); };
    // The top call makes 4 calls and each of those 3 more, down to the last level: 1, then 1 + 4 =
    // 5, then 1 + 4 + 12 = 17. The closed form gives the same, 2 * 9 - 1 = 17 at depth 3.
    const auto solarCalls = [](int d) { return 2 * Pow(3, d - 1) - 1; };
    const auto solarNesting = [](int d) { return d; };
    const Case cases[] = {
        // The rectangle, then a cut and an arc per square; the last call only
        // pushes and pops.
        {"ArchimedesSpiral", DrawSpiral, [](int d) { return 1 + 2 * (d - 1L); },
         [](int d) { return d + 1L; }, [](int d) { return d + 1; }},
        {"SolarSign1", DrawSolar1, corners, solarCalls, solarNesting},
        {"SolarSign2", DrawSolar2, corners, solarCalls, solarNesting},
        {"SolarSign3", DrawSolar3, corners, solarCalls, solarNesting},
    };
    for (const Case& c : cases) {
        for (int depth = 1; depth <= 6; ++depth) {
            SCOPED_TRACE(std::string(c.name) + " depth " + std::to_string(depth));
            test::PumpCount = 0;
            // Starts at 1, a value the check below rejects, so the test also fails if the hook
            // never runs.
            std::size_t callsBeforeFirstPump = 1;
            // Only the first pump is noted, since later ones come after recorded calls and would
            // overwrite the zero. The hook refers to a local of this round, so every round
            // installs its own before drawing.
            test::OnPump = [&](int n) {
                if (n == 1)
                    callsBeforeFirstPump = recorder.CallCount();
            };
            DrawUnit(c.draw, depth);
            const auto pushes = static_cast<long>(recorder.PushCount());
            EXPECT_EQ(static_cast<long>(recorder.PrimitiveCount()), c.primitives(depth));
            EXPECT_EQ(pushes, c.calls(depth));
            EXPECT_EQ(test::PumpCount, c.calls(depth));
            EXPECT_EQ(callsBeforeFirstPump, 0u); // pumping comes before the push
            // The 1 is the entry already on the stack before the generator pushes. The spiral at
            // depth 3 nests 4 calls and so reaches 5.
            EXPECT_EQ(recorder.MaxStackDepth(), 1 + c.nesting(depth));
        }
    }
}
