// The L-system turtle on the Recorder: the classic curves' counts and ends,
// the bar's bend, the commands one by one, pumping and Escape, the bounded
// stack, the fit to the panel, and the installed collection.

#include "core/lsystem.h"
#include "core/lsystem_count.h"
#include "render/lsystem_turtle.h"
#include "render_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

using test::RenderTest;

namespace {

// One line of a recorded strip, in that strip's colour. Cutting strips into segments lets the
// tests count and chain lines without caring where the turtle happened to end a strip.
struct Segment {
    Vec2 from;
    Vec2 to;
    Rgb color;
};

// A strip of n vertices yields n - 1 segments, in drawing order. A strip cut in two repeats the
// vertex at the cut, so the list comes out the same as for one long strip.
std::vector<Segment> Segments(const std::vector<RecordedPrimitive>& prims)
{
    std::vector<Segment> s;
    for (const RecordedPrimitive& p : prims) {
        EXPECT_EQ(p.mode, PrimitiveMode::LineStrip);
        EXPECT_GE(p.vertices.size(), 2u);
        // Written as i + 1 < size, not i < size - 1: the checks above don't stop the loop, and on
        // an empty strip the unsigned size - 1 would wrap to a huge number.
        for (std::size_t i = 0; i + 1 < p.vertices.size(); ++i)
            s.push_back({p.vertices[i], p.vertices[i + 1], p.color});
    }
    return s;
}

// The heading of a segment in degrees, counterclockwise from +x. A segment without length gives 0,
// so it can't be told from one that runs along +x.
double Direction(const Segment& s)
{
    const double dx = static_cast<double>(s.to.x) - s.from.x;
    const double dy = static_cast<double>(s.to.y) - s.from.y;
    return std::atan2(dy, dx) * 180.0 / std::numbers::pi;
}

// The difference of two directions brought into (-180, 180].
double AngleBetween(double a, double b)
{
    // fmod keeps the sign of a - b and leaves a value inside (-360, 360), so a single correction
    // by a full turn is enough. For a = -150 and b = 150 it gives -300, which becomes 60.
    double d = std::fmod(a - b, 360.0);
    if (d <= -180.0)
        d += 360.0;
    if (d > 180.0)
        d -= 360.0;
    return d;
}

// Expects exactly one system in the text and no parse errors. The checks don't end the test, so a
// text without any system returns an empty LSystem rather than indexing an empty vector.
LSystem Load(const std::string& text)
{
    const LSystemFile file = ParseLSystems(text, "test.l");
    EXPECT_TRUE(file.Errors.empty()) << file.ErrorText();
    EXPECT_EQ(file.Systems.size(), 1u);
    return file.Systems.empty() ? LSystem{} : file.Systems[0];
}

// Angle 6 makes a turn 60 degrees. The rule puts four F in place of one and its turns add up to
// zero (+1 - 2 + 1), which is why the curve keeps its direction and has 4^n segments.
const char* const Koch = "Koch { Angle 6\nAxiom F\nF=F+F--F+F\n}";
const char* const Hilbert = "Hilbert { Angle 4\nAxiom X\nX=-YF+XFX+FY-\nY=+XF-YFY-FX+\n}";
const char* const Heighway = "Heighway { Angle 4\nAxiom FX\nX=X+YF+\nY=-FX-Y\n}";
const char* const Arrowhead = "Arrowhead { Angle 6\nAxiom XF\nX=YF+XF+Y\nY=XF-YF-X\n}";
const char* const Gosper =
    "Gosper { Angle 6\nAxiom XF\nX=X+YF++YF-FX--FXFX-YF+\nY=-FX+YFYF++YF+FX--FX-Y\n}";
// The doubled backslash is C++ escaping; the parser sees \90X, a left turn of 90 degrees that sets
// the plant upright. Angle 14 makes + and - turn by 360 / 14, about 25.7 degrees.
const char* const Plant = "Plant { Angle 14\nAxiom \\90X\nX=F+[[X]-X]-F[-FX]+X\nF=FF\n}";

// Whole-number power, so that counts compare exactly where std::pow could round. An exponent of 0
// gives 1. Nothing guards against overflow; the largest value asked for here is 7^6 = 117,649.
std::uint64_t Power(std::uint64_t base, int exponent)
{
    std::uint64_t r = 1;
    for (int i = 0; i < exponent; ++i)
        r *= base;
    return r;
}

class TurtleTest : public RenderTest {
protected:
    // Draws the system at the depth and offset; the primitives as recorded.
    const std::vector<RecordedPrimitive>& Draw(const LSystem& system, int depth,
                                               double offset = 0.0, TurtlePlacement placement = {})
    {
        // Depth and offset reach the turtle through DrawState, not as arguments, and they stay set
        // after the call. A later MeasureLSystem therefore works at the depth of the last Draw.
        DrawState.Depth = depth;
        DrawState.AngleOffset = offset;
        // Clearing first makes the recording hold this picture alone. The list returned belongs to
        // the recorder, so read it or turn it into segments before drawing again.
        recorder.ClearRecording();
        stats = DrawLSystem(system, placement);
        return recorder.Primitives();
    }

    // Expects the segments to follow each other as one unbroken path.
    static void ExpectOnePath(const std::vector<Segment>& segments, float tolerance)
    {
        // Starts at the second segment, so an empty list or a single segment passes; callers that
        // need a certain number check the size themselves.
        for (std::size_t i = 1; i < segments.size(); ++i) {
            const bool joined = std::fabs(segments[i].from.x - segments[i - 1].to.x) <= tolerance &&
                                std::fabs(segments[i].from.y - segments[i - 1].to.y) <= tolerance;
            // ASSERT leaves this helper at the first gap, which avoids one message per segment,
            // but the calling test goes on.
            ASSERT_TRUE(joined) << "segment " << i << " does not start where the one before ends";
        }
    }

    // What the latest Draw reported; the next one overwrites it.
    TurtleStats stats;
};

} // namespace

// ---- The classic curves ---------------------------------------------------------------

TEST_F(TurtleTest, KochCurveRunsFromZeroToOneScaled)
{
    const LSystem koch = Load(Koch);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("depth " + std::to_string(n));
        // A level makes the curve three times as long in steps, so a scale of 3^-n brings the end
        // back to x = 1. At depth 2 that is 16 segments of length 1/9.
        const double third = 1.0 / static_cast<double>(Power(3, n));
        const auto segments = Segments(Draw(koch, n, 0.0, {third, 0.0, 0.0}));
        ASSERT_EQ(segments.size(), Power(4, n));
        EXPECT_EQ(stats.Segments, Power(4, n));
        EXPECT_EQ(stats.Commands, CountCommands(koch, n));
        EXPECT_TRUE(test::Near(segments.front().from, {0.0f, 0.0f}));
        EXPECT_TRUE(test::Near(segments.back().to, {1.0f, 0.0f}));
        ExpectOnePath(segments, 1e-6f);
        for (const Segment& s : segments)
            ASSERT_NEAR(std::hypot(s.to.x - s.from.x, s.to.y - s.from.y), third, 1e-6);
    }
}

TEST_F(TurtleTest, HilbertVisitsEveryCellOnce)
{
    const LSystem hilbert = Load(Hilbert);
    for (int n = 1; n <= 7; ++n) {
        SCOPED_TRACE("depth " + std::to_string(n));
        const auto segments = Segments(Draw(hilbert, n));
        ASSERT_EQ(segments.size(), Power(4, n) - 1);
        // No tolerance is needed: unit steps and quarter turns keep the coordinates at whole
        // numbers, which floats of this size hold exactly.
        ExpectOnePath(segments, 0.0f);
        // The first start plus the end of each segment makes 4^n points, one more than there are
        // segments.
        std::vector<Vec2> points{segments.front().from};
        for (const Segment& s : segments)
            points.push_back(s.to);
        // The curve starts at the origin but may extend to negative coordinates, so the smallest x
        // and y are subtracted to bring the cells into 0 to side - 1.
        float minX = points[0].x, minY = points[0].y;
        for (const Vec2& p : points) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
        }
        const int side = 1 << n;
        std::set<std::pair<int, int>> cells;
        for (const Vec2& p : points) {
            const float x = p.x - minX;
            const float y = p.y - minY;
            ASSERT_EQ(x, std::round(x)); // on the grid exactly
            ASSERT_EQ(y, std::round(y));
            ASSERT_LT(x, side);
            ASSERT_LT(y, side);
            cells.insert({static_cast<int>(x), static_cast<int>(y)});
        }
        // There are side * side points, and the checks above keep them inside as many cells, so a
        // full set means that none was visited twice. At depth 3, 64 points fill an 8 by 8 grid.
        EXPECT_EQ(cells.size(), static_cast<std::size_t>(side * side)) << "a cell visited twice";
    }
}

TEST_F(TurtleTest, SegmentCountsAndEndsOfTheClassicCurves)
{
    // The expected growth of one curve. The same less is taken from the segment count and from the
    // reach: Hilbert at depth 3 has 4^3 - 1 = 63 segments and ends 2^3 - 1 = 7 from its start.
    struct Case {
        const char* name;
        const char* text;
        std::uint64_t base; // base^n - less segments
        std::uint64_t less;
        double reach; // the end lies reach^n - less from the start
        int deepest;  // tried from 1 up to here
    };
    const Case cases[] = {
        {"Heighway dragon 2^n", Heighway, 2, 0, std::sqrt(2.0), 14},
        {"Sierpinski arrowhead 3^n", Arrowhead, 3, 0, 2.0, 9},
        {"Gosper curve 7^n", Gosper, 7, 0, std::sqrt(7.0), 6},
        {"Koch curve 4^n", Koch, 4, 0, 3.0, 7},
        {"Hilbert curve 4^n - 1", Hilbert, 4, 1, 2.0, 7},
    };
    for (const Case& c : cases) {
        const LSystem system = Load(c.text);
        for (int n = 1; n <= c.deepest; ++n) {
            SCOPED_TRACE(std::string(c.name) + " at depth " + std::to_string(n));
            const auto segments = Segments(Draw(system, n));
            EXPECT_EQ(segments.size(), Power(c.base, n) - c.less);
            // The count worked out from the rules must agree with both the formula and the
            // drawing, so a mistake in either the counter or the turtle shows up here.
            EXPECT_EQ(CountSegments(system, n), Power(c.base, n) - c.less);
            EXPECT_EQ(stats.Commands, CountCommands(system, n));
            ExpectOnePath(segments, 1e-3f);
            const double reach = std::pow(c.reach, n) - static_cast<double>(c.less);
            const Vec2 end = segments.back().to;
            // The turtle starts at the origin, so the length of the end point is the distance
            // covered. The tolerance grows with it because float rounding does too: for Koch at
            // depth 7, reach 2187, it is about 0.02.
            EXPECT_NEAR(std::hypot(end.x, end.y), reach, 1e-5 * reach);
        }
    }
}

TEST_F(TurtleTest, PlantPushesAndPopsInBalance)
{
    const LSystem plant = Load(Plant);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("depth " + std::to_string(n));
        const auto segments = Segments(Draw(plant, n));
        // Each rewritten X opens three branches; X stands four times in its rule.
        EXPECT_EQ(stats.Pushes, Power(4, n) - 1);
        EXPECT_EQ(stats.Pops, stats.Pushes);
        // The innermost X of the rule stands inside two brackets, so a level adds two to the
        // nesting.
        EXPECT_EQ(stats.MaxNesting, 2 * n);
        EXPECT_EQ(segments.size(), CountSegments(plant, n));
        // Every branch starts where the plant already is: at the root or at
        // the end of a segment drawn before.
        std::vector<Vec2> reached{{0.0f, 0.0f}};
        for (const Segment& s : segments) {
            // Compares with a tolerance far below the unit step, so rounding can't hide a match
            // and neighbouring joints can't be confused. The root is in the list from the start,
            // or the first segment would fail.
            const bool known = std::ranges::any_of(reached, [&](const Vec2& p) {
                return std::fabs(p.x - s.from.x) < 1e-3f && std::fabs(p.y - s.from.y) < 1e-3f;
            });
            ASSERT_TRUE(known) << "a segment starts where nothing was drawn";
            reached.push_back(s.to);
        }
        // The trunk stands upright from the root.
        EXPECT_NEAR(Direction(segments.front()), 90.0, 1e-4);
    }
}

// ---- The bar's offset --------------------------------------------------------------------

TEST_F(TurtleTest, OffsetBendsEveryPlusAndMinus)
{
    const LSystem koch = Load(Koch);
    for (const double a : {-90.0, -45.0, -1.0, 0.0, 13.0, 30.0, 90.0}) {
        SCOPED_TRACE("offset " + std::to_string(a));
        const auto segments = Segments(Draw(koch, 1, a));
        ASSERT_EQ(segments.size(), 4u);
        EXPECT_NEAR(AngleBetween(Direction(segments[0]), 0.0), 0.0, 1e-4);
        // '+' turns by 60 + a, '--' by -2 (60 + a), '+' by 60 + a again.
        EXPECT_NEAR(AngleBetween(Direction(segments[1]), 60.0 + a), 0.0, 1e-4);
        EXPECT_NEAR(AngleBetween(Direction(segments[2]), -(60.0 + a)), 0.0, 1e-4);
        // The turns cancel whatever the offset, so the last segment runs parallel to the first.
        // With a = 30 the four directions are 0, 90, -90 and 0.
        EXPECT_NEAR(AngleBetween(Direction(segments[3]), 0.0), 0.0, 1e-4);
    }
}

TEST_F(TurtleTest, OffsetChangedInTheMiddleBendsTheRest)
{
    const LSystem hilbert = Load(Hilbert);
    DrawState.AngleOffset = 0.0;
    // The hook runs inside DrawLSystem, so the offset changes while the picture is under way.
    test::OnPump = [this](int n) {
        if (n == 3)
            DrawState.AngleOffset = 10.0;
    };
    const auto straight = Segments(Draw(hilbert, 5, 0.0));
    // Without removing the hook, the second drawing would be bent as well. The offset left behind
    // by the first needs no care, since Draw sets it again.
    test::OnPump = nullptr;
    const auto plain = Segments(Draw(hilbert, 5, 0.0));
    // The offset changes turns, not rewriting, so both drawings have the same number of segments
    // and can be compared one by one.
    ASSERT_EQ(straight.size(), plain.size());
    // Up to the second pump the drawing is the plain one; later turns bend.
    EXPECT_TRUE(test::Near(straight[20].to, plain[20].to));
    EXPECT_FALSE(test::Near(straight.back().to, plain.back().to));
}

// ---- The commands ----------------------------------------------------------------------------

TEST_F(TurtleTest, CommandsOneByOne)
{
    struct Case {
        const char* name;
        int angle;
        const char* axiom;
        // The expected vertices, strip by strip. Moving without drawing, or a ] that jumps back to
        // another place, starts a new strip; a turn doesn't.
        std::vector<std::vector<Vec2>> strips;
    };
    const Case cases[] = {
        {"F and + turn left", 4, "F+F", {{{0, 0}, {1, 0}, {1, 1}}}},
        {"D draws as F, - turns right", 4, "D-D", {{{0, 0}, {1, 0}, {1, -1}}}},
        {"G and M move without drawing",
         4,
         "FGFMF",
         {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}, {{4, 0}, {5, 0}}}},
        {"variables draw nothing", 4, "FX\"(4)YF", {{{0, 0}, {1, 0}, {2, 0}}}},
        {"\\ turns left and / right by degrees",
         4,
         "F\\90F/90F",
         {{{0, 0}, {1, 0}, {1, 1}, {2, 1}}}},
        {"negative degrees", 4, "F\\-90F", {{{0, 0}, {1, 0}, {1, -1}}}},
        {"| turns half round for even N", 4, "FF|F", {{{0, 0}, {1, 0}, {2, 0}, {1, 0}}}},
        {"| turns N div 2 steps for odd N", 3, "F|F", {{{0, 0}, {1, 0}, {0.5f, 0.8660254f}}}},
        {"! swaps + and -", 4, "F!+F-F", {{{0, 0}, {1, 0}, {1, -1}, {2, -1}}}},
        {"! swaps \\ and /", 4, "F!\\90F!\\90F", {{{0, 0}, {1, 0}, {1, -1}, {2, -1}}}},
        {"[ and ] restore position and heading",
         4,
         "F[+F]F",
         {{{0, 0}, {1, 0}, {1, 1}}, {{1, 0}, {2, 0}}}},
        {"] restores the ! state", 4, "F[!]+F", {{{0, 0}, {1, 0}, {1, 1}}}},
        {"] restores the step", 4, "F[@.5F]F", {{{0, 0}, {1, 0}, {1.5f, 0}}, {{1, 0}, {2, 0}}}},
        {"@ scales the step",
         4,
         "F@.5F@4F@I2F@Q4F@IQ4F",
         {{{0, 0}, {1, 0}, {1.5f, 0}, {3.5f, 0}, {4.5f, 0}, {6.5f, 0}, {7.5f, 0}}}},
        {"start heading along +x at the origin", 8, "+F", {{{0, 0}, {0.70710677f, 0.70710677f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LSystem system =
            Load("S { Angle " + std::to_string(c.angle) + "\nAxiom " + c.axiom + "\n}");
        // The systems have no rules, so depth 1 draws the axiom as it is written.
        const auto& prims = Draw(system, 1);
        // Has to stop the case on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(prims.size(), c.strips.size()) << "strips";
        for (std::size_t i = 0; i < prims.size(); ++i)
            test::ExpectVertices(prims[i], c.strips[i]);
    }
}

TEST_F(TurtleTest, ColoursFromThePalette)
{
    const LSystem system = Load("S { Angle 4\nAxiom FC4F>2F<3FC20F[C1F]F<7F\n}");
    const auto& prims = Draw(system, 1);
    // Indices wrap around 16 colours: C4 gives 4, >2 gives 6, <3 gives 3, C20 gives 20 - 16 = 4.
    // C1 holds inside the brackets, ] brings back 4, and <7 gives 4 - 7 + 16 = 13.
    const int expected[] = {0, 4, 6, 3, 4, 1, 4, 13};
    ASSERT_EQ(prims.size(), std::size(expected));
    for (std::size_t i = 0; i < prims.size(); ++i) {
        SCOPED_TRACE("strip " + std::to_string(i));
        const PaletteColor& c = LSystemPalette[static_cast<std::size_t>(expected[i])];
        EXPECT_EQ(prims[i].color, (Rgb{c.R, c.G, c.B}));
        // A strip has one colour, so each change of colour ends it after its single segment.
        EXPECT_EQ(prims[i].vertices.size(), 2u);
    }
    // Colour 0 is the blue every fractal starts with.
    EXPECT_EQ(prims[0].color, (Rgb{0.0f, 0.0f, 1.0f}));
}

TEST_F(TurtleTest, JoinedSegmentsShareAStrip)
{
    const LSystem koch = Load(Koch);
    // Depth 2 reads 41 commands, fewer than a pump's interval: one strip.
    const auto& prims = Draw(koch, 2);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].vertices.size(), 17u);
    // Deeper, strips end only at the pumps.
    Draw(koch, 6);
    // A strip has one vertex more than it has segments, so the vertices add up to the segments
    // plus the number of strips.
    EXPECT_EQ(recorder.VertexCount(), Power(4, 6) + recorder.PrimitiveCount());
    EXPECT_LE(recorder.PrimitiveCount(), CountCommands(koch, 6) / TurtlePumpInterval + 1);
}

TEST_F(TurtleTest, TouchesNeitherTheMatrixNorItsStack)
{
    const LSystem plant = Load(Plant);
    Draw(plant, 5);
    // The plant opens 4^5 - 1 = 1023 brackets at this depth, and the turtle must keep them on a
    // stack of its own, leaving the matrix stack at its starting level.
    EXPECT_EQ(recorder.PushCount(), 0u);
    EXPECT_EQ(recorder.MaxStackDepth(), 1);
}

// ---- Rewriting, pumping and Escape -------------------------------------------------------------

TEST_F(TurtleTest, PumpsAsItGoes)
{
    const LSystem koch = Load(Koch);
    // The counter runs on across drawings, so it is reset right before the one that is measured.
    test::PumpCount = 0;
    Draw(koch, 6);
    const std::uint64_t commands = CountCommands(koch, 6);
    // One pump at the start and one more for each full interval of commands.
    EXPECT_EQ(static_cast<std::uint64_t>(test::PumpCount), 1 + commands / TurtlePumpInterval);
}

TEST_F(TurtleTest, EscapeCutsTheDrawingShort)
{
    const LSystem koch = Load(Koch);
    test::PumpCount = 0;
    test::OnPump = [this](int n) {
        if (n == 5)
            DrawState.Depth = 1; // what Escape does
    };
    const auto segments = Segments(Draw(koch, 12));
    // What is left of the rules under way is read without rewriting: a few
    // dozen commands more, not 4^12 segments.
    EXPECT_LT(stats.Commands, 5u * TurtlePumpInterval);
    EXPECT_LT(segments.size(), 2000u);
    EXPECT_LT(test::PumpCount, 10);
}

TEST_F(TurtleTest, EnterInTheMiddleGoesDeeper)
{
    const LSystem koch = Load(Koch);
    test::OnPump = [this](int n) {
        if (n == 1)
            DrawState.Depth = 4;
    };
    Draw(koch, 3);
    // The full depth 4 count shows that the first pump comes before the first segment and that the
    // depth is read anew while drawing; anything drawn at depth 3 would lower the count.
    EXPECT_EQ(stats.Segments, Power(4, 4));
}

TEST_F(TurtleTest, RewritingStopsAtTheDeepestLevel)
{
    const LSystem still = Load("S { Angle 4\nAxiom FX\nX=X\n}");
    Draw(still, MaxRewritings + 500);
    // F and X of the axiom, then one X per rewriting. The rule yields itself, so nothing but the
    // limit ends it before the requested depth.
    EXPECT_EQ(stats.Commands, 2u + MaxRewritings);
    // The counter has to apply the same limit, or it would report 500 commands more than the
    // turtle reads.
    EXPECT_EQ(stats.Commands, CountCommands(still, MaxRewritings + 500));
}

TEST_F(TurtleTest, TheStackIsBounded)
{
    // 256 nested brackets a level: 300 levels would nest 76,800 deep.
    const std::string open(256, '[');
    const std::string close(256, ']');
    const LSystem deep = Load("S { Angle 4\nAxiom F\nF=" + open + "+F" + close + "\n}");
    const auto segments = Segments(Draw(deep, 300));
    EXPECT_EQ(stats.MaxNesting, MaxTurtleStack);
    // Brackets beyond the limit are still counted, here 76,800 pushes, and the pops must match
    // them; otherwise the brackets closing the outer levels would no longer fit their partners.
    EXPECT_EQ(stats.Pushes, 256u * 300);
    EXPECT_EQ(stats.Pops, stats.Pushes);
    ASSERT_EQ(segments.size(), 1u);
    // The rule turns but doesn't move before its F, so the one segment left must start at the
    // origin however deep the brackets go.
    EXPECT_TRUE(test::Near(segments[0].from, {0, 0}));
}

TEST_F(TurtleTest, ExtremeStepsStayFinite)
{
    // The step grows a thousandfold a level, 200 levels deep.
    const LSystem big = Load("S { Angle 4\nAxiom FX\nX=@1000+FX\n}");
    Draw(big, 200);
    EXPECT_EQ(stats.Segments, 201u);
    for (const RecordedPrimitive& p : recorder.Primitives())
        for (const Vec2& v : p.vertices)
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    // Measures at depth 200, which Draw left in DrawState.
    const TurtleBounds b = MeasureLSystem(big);
    // Checks the width rather than the two edges, since the difference of two finite numbers can
    // itself overflow.
    EXPECT_TRUE(std::isfinite(b.MaxX - b.MinX));
    const TurtlePlacement fit = FitTurtle(b, -2, 2, -1.3, 2, 0.05);
    // With bounds this large the scale gets very small; it must not reach zero, which would
    // collapse the picture into a point.
    EXPECT_TRUE(std::isfinite(fit.Scale) && fit.Scale > 0.0);
}

// ---- Fitting the picture to the panel ----------------------------------------------------

TEST(TurtleFit, ScalesAndCentres)
{
    struct Case {
        const char* name;
        TurtleBounds bounds;
        TurtlePlacement expected;
    };
    // The panel of the start view, 280 × 231 pixels: x -2..2, y -1.3..2, 5% margins.
    const Case cases[] = {
        {"wide box", {0, 0, 2, 1}, {1.8, -1.8, 0.35 - 0.9}},
        {"tall box", {-1, -1, 1, 9}, {0.297, 0.0, 0.35 - 0.297 * 4}},
        {"a vertical line", {3, 0, 3, 2}, {1.485, -1.485 * 3, 0.35 - 1.485}},
        {"a horizontal line", {0, 5, 4, 5}, {0.9, -1.8, 0.35 - 4.5}},
        {"one point", {1, 1, 1, 1}, {1.0, -1.0, 0.35 - 1.0}},
        {"nothing", {}, {1.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TurtlePlacement p = FitTurtle(c.bounds, -2.0, 2.0, -1.3, 2.0, 0.05);
        EXPECT_NEAR(p.Scale, c.expected.Scale, 1e-12);
        EXPECT_NEAR(p.OffsetX, c.expected.OffsetX, 1e-12);
        EXPECT_NEAR(p.OffsetY, c.expected.OffsetY, 1e-12);
    }
}

TEST_F(TurtleTest, MeasureBoundsWhatIsDrawn)
{
    const LSystem plant = Load(Plant);
    // MeasureLSystem takes its depth from here, so it must be set before measuring and match the
    // depth drawn below, or the fit would belong to another picture.
    DrawState.Depth = 4;
    TurtleStats measured;
    const TurtleBounds b = MeasureLSystem(plant, &measured);
    const TurtlePlacement fit = FitTurtle(b, -2.0, 2.0, -1.3, 2.0, 0.05);
    Draw(plant, 4, 0.0, fit);
    EXPECT_EQ(measured.Commands, stats.Commands);
    EXPECT_EQ(measured.Segments, stats.Segments);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const RecordedPrimitive& p : recorder.Primitives())
        for (const Vec2& v : p.vertices) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
        }
    // The drawing fills the panel inside the margins, one way or the other, centred.
    EXPECT_GE(minX, -1.8f - 1e-5f);
    EXPECT_LE(maxX, 1.8f + 1e-5f);
    // The lower edge is -1.3 + 0.05 * 3.3 = -1.135 and the upper one 2 - 0.165 = 1.835; the small
    // extra allows for float rounding.
    EXPECT_GE(minY, -1.135f - 1e-5f);
    EXPECT_LE(maxY, 1.835f + 1e-5f);
    // The scale is the same in both directions, so as a rule only one side fills its room: 2.97 in
    // height or 3.6 in width.
    EXPECT_TRUE(std::fabs(maxY - minY - 2.97f) < 1e-4f || std::fabs(maxX - minX - 3.6f) < 1e-4f);
    EXPECT_NEAR((minX + maxX) / 2, 0.0f, 1e-5f);
    EXPECT_NEAR((minY + maxY) / 2, 0.35f, 1e-5f);
}

// ---- The installed collection ------------------------------------------------------------

TEST_F(TurtleTest, EveryCollectedSystemLoadsAndDraws)
{
    const LSystemFile file = ReadLSystemFile(UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l");
    EXPECT_TRUE(file.Errors.empty()) << file.ErrorText();
    EXPECT_GE(file.Systems.size(), 25u);
    for (const LSystem& system : file.Systems) {
        SCOPED_TRACE(system.Name);
        // Keeps the depths 1 to 4 tried below within what each system allows.
        EXPECT_GE(system.DeepestDepth, 5);
        for (int depth = 1; depth <= 4; ++depth) {
            // Set here because the measuring comes before Draw, which would otherwise be the first
            // to set this depth.
            DrawState.Depth = depth;
            const TurtleBounds b = MeasureLSystem(system);
            // Empty bounds would get the fallback scale of 1, and the checks below would then say
            // nothing about the fit.
            ASSERT_FALSE(b.Empty());
            const TurtlePlacement fit = FitTurtle(b, -2.0, 2.0, -1.3, 2.0, 0.05);
            const auto segments = Segments(Draw(system, depth, 0.0, fit));
            if (system.HasChance()) { // the counts are the most of any variant
                EXPECT_LE(segments.size(), CountSegments(system, depth));
                EXPECT_LE(stats.Commands, CountCommands(system, depth));
            } else {
                EXPECT_EQ(segments.size(), CountSegments(system, depth));
                EXPECT_EQ(stats.Commands, CountCommands(system, depth));
            }
            EXPECT_EQ(stats.Pushes, stats.Pops);
            // Holds for systems with chance only if measuring and drawing pick the same variants,
            // since the fit comes from the measured one. The limits are the panel inside its
            // margins, widened by 0.0001 for rounding.
            for (const Segment& s : segments)
                for (const Vec2& v : {s.from, s.to})
                    ASSERT_TRUE(v.x >= -1.8001f && v.x <= 1.8001f && v.y >= -1.1351f &&
                                v.y <= 1.8351f);
        }
    }
}
