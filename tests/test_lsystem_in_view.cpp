// The drawing that goes only as deep as the view shows, on the Recorder: the
// summaries of expansions against the walks they stand for, the skipping of
// what is off the view, the cut-off at the pixel, brackets that do not
// balance within a rule, and the pump, Escape, the bar and the progress.

#include "core/lsystem.h"
#include "core/lsystem_count.h"
#include "core/lsystem_summary.h"
#include "render/lsystem_turtle.h"
#include "render/lsystem_view.h"
#include "render/progress.h"
#include "render_fixture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

using test::RenderTest;

namespace {

struct Segment {
    Vec2 from;
    Vec2 to;
    Rgb color;
};

std::vector<Segment> Segments(const std::vector<RecordedPrimitive>& prims)
{
    std::vector<Segment> s;
    for (const RecordedPrimitive& p : prims)
        for (std::size_t i = 0; i + 1 < p.vertices.size(); ++i)
            s.push_back({p.vertices[i], p.vertices[i + 1], p.color});
    return s;
}

double Length(const Segment& s) { return std::hypot(s.to.x - s.from.x, s.to.y - s.from.y); }

double Degrees(const Segment& s)
{
    return std::atan2(s.to.y - s.from.y, s.to.x - s.from.x) * 180.0 / std::numbers::pi;
}

// The difference of two directions brought into (-180, 180].
double AngleBetween(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d <= -180.0)
        d += 360.0;
    if (d > 180.0)
        d -= 360.0;
    return d;
}

const LSystemFile& Collection()
{
    static const LSystemFile file =
        ReadLSystemFile(UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l");
    return file;
}

// Systems of the tests' own, for what the collection does not use: '!', '|'
// with an odd N, '@' in all its forms, colours set and shifted.
const char* const OwnSystems = R"(
Swaps {
  Angle 7
  Axiom X
  X=F!+X-F[!-FY]@.5Y|
  Y=>3F|-Y!C5+F
}
Scaled {
  Angle 5
  Axiom A
  A=F@Q2[+A<2]@I3-AB
  B=>1F!B@1.5
}
Koch {
  Angle 6
  Axiom F
  F=F+F--F+F
}
Heighway {
  Angle 4
  Axiom FX
  X=X+YF+
  Y=-FX-Y
}
)";

const LSystem& System(const std::string& name)
{
    static const LSystemFile own = ParseLSystems(OwnSystems, "own.l");
    const LSystem* s = own.Find(name);
    if (!s)
        s = Collection().Find(name);
    EXPECT_TRUE(s) << name;
    static const LSystem none;
    return s ? *s : none;
}

// A system written with commands the reader would refuse: brackets that do
// not balance within a rule. F draws, + and - turn, [ and ] save and
// restore; any other character is a variable.
CommandString Commands(const std::string& text)
{
    CommandString commands;
    for (const char ch : text) {
        TurtleOp op = TurtleOp::Variable;
        switch (ch) {
        case 'F': op = TurtleOp::Draw; break;
        case '+': op = TurtleOp::TurnLeft; break;
        case '-': op = TurtleOp::TurnRight; break;
        case '[': op = TurtleOp::Push; break;
        case ']': op = TurtleOp::Pop; break;
        default: break;
        }
        commands.push_back(
            {op, static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(ch))), 0.0});
    }
    return commands;
}

LSystem Unbalanced()
{
    LSystem s;
    s.Name = "Unbalanced";
    s.AngleDivisor = 4;
    s.Axiom = Commands("XYXYFZ");
    s.RuleIndex.fill(LSystem::NoRule);
    const std::pair<char, const char*> rules[] = {
        {'x', "F[+FX"}, // a '[' left open
        {'y', "]-FY"},  // a ']' for a '[' of an expansion before
        {'z', "XY"},    // balanced as a whole, of parts that are not
    };
    for (const auto& [symbol, rule] : rules) {
        s.RuleIndex[static_cast<unsigned char>(symbol)] = static_cast<std::uint8_t>(s.Rules.size());
        s.Rules.push_back(Commands(rule));
    }
    return s;
}

// Whether the segment meets the box, by clipping it (Liang and Barsky).
bool Meets(const Segment& s, const TurtleView& box)
{
    const double x0 = s.from.x;
    const double y0 = s.from.y;
    const double dx = static_cast<double>(s.to.x) - x0;
    const double dy = static_cast<double>(s.to.y) - y0;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {x0 - box.MinX, box.MaxX - x0, y0 - box.MinY, box.MaxY - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 <= t1;
}

bool SameSegment(const Segment& a, const Segment& b, float tolerance)
{
    const auto near = [tolerance](Vec2 u, Vec2 v) {
        return std::fabs(u.x - v.x) <= tolerance && std::fabs(u.y - v.y) <= tolerance;
    };
    return near(a.from, b.from) && near(a.to, b.to) && a.color == b.color;
}

// Expects `drawn` to be a part of `full` in its order, leaving out no
// segment of `full` that meets `box`.
void ExpectPartMeetingBox(const std::vector<Segment>& drawn, const std::vector<Segment>& full,
                          const TurtleView& box, float tolerance)
{
    std::size_t j = 0;
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        while (j < full.size() && !SameSegment(drawn[k], full[j], tolerance)) {
            ASSERT_FALSE(Meets(full[j], box)) << "segment " << j << " of the full drawing meets "
                                              << "the box and is not drawn";
            ++j;
        }
        ASSERT_LT(j, full.size()) << "drawn segment " << k << " is not in the full drawing";
        ++j;
    }
    for (; j < full.size(); ++j)
        ASSERT_FALSE(Meets(full[j], box)) << "segment " << j << " meets the box, not drawn";
}

TurtleView WholePlane(double pixel = 0.0)
{
    return {-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL, pixel};
}

class InViewTest : public RenderTest {
protected:
    std::vector<Segment> DrawFull(const LSystem& system, int depth,
                                  const TurtlePlacement& placement = {})
    {
        DrawState.Depth = depth;
        recorder.ClearRecording();
        stats = DrawLSystem(system, placement);
        return Segments(recorder.Primitives());
    }

    std::vector<Segment> DrawInView(const LSystem& system, const TurtleView& view, int maxLevel)
    {
        recorder.ClearRecording();
        stats = DrawLSystemInView(system, {}, view, maxLevel);
        return Segments(recorder.Primitives());
    }

    TurtleStats stats;
};

} // namespace

// ---- The summaries --------------------------------------------------------------------

// Every symbol with a rule, rewritten n times from the origin heading along
// +x, with '!' in force or not, is drawn in full followed by a marker "@K D+D"
// (D has no rule in these systems): the marker starts where the expansion
// ends, along its heading, K times its step long and in its colour, and its
// turn shows the '!' state it leaves.
TEST_F(InViewTest, SummariesBoundAndEndEveryExpansion)
{
    const char* const names[] = {
        "Hilbert",   "Gosper", "Levy-C",      "Pentaplexity",      "Penrose",
        "Plant",     "Weed",   "Colour-tree", "Islands-and-lakes", "Krishna-anklets",
        "Terdragon", "Swaps",  "Scaled",      "Heighway",
    };
    constexpr std::uint64_t MostCommands = 60'000;
    for (const char* name : names) {
        const LSystem& system = System(name);
        ASSERT_FALSE(system.HasRule('d')) << name;
        for (const double offset : {0.0, 7.5, -23.0}) {
            DrawState.AngleOffset = offset;
            const LSystemSummary summary(system, offset, 40);
            const double turn = system.TurnDegrees() + offset;
            for (std::size_t r = 0; r < system.Rules.size(); ++r) {
                const auto symbol = static_cast<unsigned char>(
                    std::ranges::find(system.RuleIndex, r) - system.RuleIndex.begin());
                for (const bool swapped : {false, true}) {
                    for (int n = 1; n <= 40; ++n) {
                        SCOPED_TRACE(std::string(name) + " offset " + std::to_string(offset) +
                                     " symbol " + static_cast<char>(symbol) + " n " +
                                     std::to_string(n) + (swapped ? " swapped" : ""));
                        const ExpansionSummary& e =
                            summary.Of(static_cast<std::uint8_t>(r), n, swapped);
                        ASSERT_TRUE(e.Usable);
                        LSystem probe = system;
                        const TurtleOp op = symbol == 'f'   ? TurtleOp::Draw
                                            : symbol == 'g' ? TurtleOp::Move
                                                            : TurtleOp::Variable;
                        const double reach = std::max({e.Radius, std::hypot(e.Dx, e.Dy), 1.0});
                        const double k = std::max(1.0, reach / e.Scale);
                        probe.Axiom = {{TurtleOp::Variable, '~', 0.0}, {op, symbol, 0.0},
                                       {TurtleOp::ScaleStep, '@', k},  {TurtleOp::Draw, 'd', 0.0},
                                       {TurtleOp::TurnLeft, '+', 0.0}, {TurtleOp::Draw, 'd', 0.0}};
                        if (swapped)
                            probe.Axiom[0] = {TurtleOp::SwapTurns, '!', 0.0};
                        if (CountCommands(probe, n) > MostCommands)
                            break;
                        const auto segments = DrawFull(probe, n);
                        ASSERT_GE(segments.size(), 2u);
                        const double tolerance = 1e-5 * (reach + k * e.Scale);
                        const std::size_t drawn = segments.size() - 2;
                        EXPECT_EQ(drawn > 0, e.Draws);
                        double farthest = 0.0;
                        for (std::size_t i = 0; i < drawn; ++i)
                            for (const Vec2 v : {segments[i].from, segments[i].to}) {
                                const double d = std::hypot(v.x, v.y);
                                ASSERT_LE(d, e.Radius + tolerance) << "outside the bound";
                                farthest = std::max(farthest, d);
                            }
                        // A bound, but not a wild one.
                        if (e.Draws) {
                            EXPECT_LE(e.Radius, 3.0 * farthest + 1.0);
                        }
                        const Segment& marker = segments[drawn];
                        EXPECT_NEAR(marker.from.x, e.Dx, tolerance);
                        EXPECT_NEAR(marker.from.y, e.Dy, tolerance);
                        EXPECT_NEAR(Length(marker), k * e.Scale, tolerance);
                        EXPECT_NEAR(AngleBetween(Degrees(marker), e.Turn), 0.0, 1e-3);
                        const double bend =
                            AngleBetween(Degrees(segments[drawn + 1]), Degrees(marker));
                        const bool swappedAtEnd = swapped != e.TogglesSwap;
                        EXPECT_NEAR(AngleBetween(bend, swappedAtEnd ? -turn : turn), 0.0, 1e-3);
                        const PaletteColor& c = LSystemPalette[e.Color];
                        EXPECT_EQ(marker.color, (Rgb{c.R, c.G, c.B}));
                    }
                }
            }
        }
    }
}

TEST(LSystemSummaryTest, BracketsThatDoNotBalanceCannotBeSummedUp)
{
    const LSystem s = Unbalanced();
    const LSystemSummary summary(s, 0.0, 6);
    for (int n = 1; n <= 6; ++n)
        for (const char symbol : {'x', 'y', 'z'})
            for (const bool swapped : {false, true}) {
                const ExpansionSummary& e =
                    summary.Of(s.RuleIndex[static_cast<unsigned char>(symbol)], n, swapped);
                // Z rewritten once is two variables, which balance.
                EXPECT_EQ(e.Usable, symbol == 'z' && n == 1) << symbol << " n " << n;
            }
}

TEST(LSystemSummaryTest, RightAnglesStayOnTheGridAndHugeFiguresAreRefused)
{
    // Hilbert's curve rewritten 40 times: 2^40 steps across, exactly.
    const LSystem& hilbert = System("Hilbert");
    const LSystemSummary summary(hilbert, 0.0, 40);
    const ExpansionSummary& x = summary.Of(hilbert.RuleIndex['x'], 40, false);
    ASSERT_TRUE(x.Usable);
    EXPECT_EQ(x.Dx, std::ldexp(1.0, 40) - 1.0);
    EXPECT_EQ(x.Dy, 0.0);
    EXPECT_EQ(x.Turn, 0.0);
    // The step grows a thousandfold a level: beyond the doubles at 110 levels.
    const LSystemFile big = ParseLSystems("S { Angle 4\nAxiom X\nX=@1000F+X\n}", "big.l");
    ASSERT_EQ(big.Systems.size(), 1u);
    const LSystemSummary growing(big.Systems[0], 0.0, 200);
    EXPECT_TRUE(growing.Of(big.Systems[0].RuleIndex['x'], 30, false).Usable);
    EXPECT_FALSE(growing.Of(big.Systems[0].RuleIndex['x'], 200, false).Usable);
}

// ---- Off the view -----------------------------------------------------------------------

// With no pixel cut-off, the drawing for a box is the full drawing at the
// same depth with what cannot meet the box left out.
TEST_F(InViewTest, DrawsWhatMeetsTheBoxOfTheFullDrawing)
{
    struct Case {
        const char* name;
        int depth;
        // The box as parts of the full drawing's width and height.
        double left, bottom, right, top;
        double mostShare; // of the full drawing's segments, at offset 0
        const char* variation = "A";
    };
    const Case cases[] = {
        {"Hilbert", 8, 0.40, 0.40, 0.52, 0.52, 0.05},
        {"Hilbert", 7, -1.0, 0.2, 2.0, 0.21, 0.12},
        {"Plant", 6, 0.3, 0.6, 0.45, 0.7, 0.25},
        {"Koch-island", 4, 0.2, 0.2, 0.35, 0.35, 0.2},
        {"Swaps", 8, 0.5, 0.2, 0.7, 0.5, 0.6},
        {"Colour-tree", 7, 0.45, 0.1, 0.55, 0.3, 0.3},
        {"Heighway", 14, 0.6, 0.3, 0.65, 0.35, 0.05},
        {"Penrose", 5, 0.5, 0.5, 0.6, 0.6, 0.3},
        {"Scaled", 10, 0.2, 0.2, 0.4, 0.4, 0.5},
        {"Islands-and-lakes", 3, 0.3, 0.3, 0.5, 0.5, 0.2},
        {"Bush-by-chance", 5, 0.3, 0.6, 0.45, 0.7, 0.3, "KTX"},
        {"Weed-by-chance", 7, 0.5, 0.5, 0.7, 0.7, 0.3, "B"},
        {"Field", 6, 0.0, 0.0, 0.3, 0.3, 0.3, "ZZ"},
    };
    for (const Case& c : cases) {
        for (const double offset : {0.0, 11.0}) {
            SCOPED_TRACE(std::string(c.name) + " offset " + std::to_string(offset));
            const LSystem& system = System(c.name);
            ASSERT_TRUE(SetLSystemVariation(drawing, c.variation));
            DrawState.AngleOffset = offset;
            const auto full = DrawFull(system, c.depth);
            const TurtleStats fullStats = stats;
            EXPECT_EQ(fullStats.DeepestLevel, c.depth);
            DrawState.Depth = c.depth;
            const TurtleBounds b = MeasureLSystem(system);
            const double w = b.MaxX - b.MinX;
            const double h = b.MaxY - b.MinY;
            const TurtleView box{b.MinX + c.left * w, b.MinY + c.bottom * h, b.MinX + c.right * w,
                                 b.MinY + c.top * h, 0.0};
            const auto drawn = DrawInView(system, box, c.depth);
            const float tolerance = 1e-5f * static_cast<float>(std::max({w, h, 1.0}));
            // The box shrunk a little: a segment touching its edge may be
            // off by rounding.
            const double e = 2.0 * tolerance;
            const TurtleView inner{box.MinX + e, box.MinY + e, box.MaxX - e, box.MaxY - e, 0.0};
            ExpectPartMeetingBox(drawn, full, inner, tolerance);
            EXPECT_GT(drawn.size(), 0u);
            if (offset == 0.0) {
                EXPECT_LE(static_cast<double>(drawn.size()),
                          c.mostShare * static_cast<double>(full.size()));
            }
            EXPECT_EQ(stats.Segments, drawn.size());
            EXPECT_GT(stats.Skipped, 0u);
            EXPECT_EQ(stats.Leaves, 0u);
            EXPECT_LT(stats.Commands, fullStats.Commands);
        }
    }
}

TEST_F(InViewTest, SkippingKeepsTheRestOfTheDrawingExactlyInPlace)
{
    // A box around the end of Hilbert's curve: everything before it is
    // passed over, and the end is still where the full walk puts it, exactly.
    const LSystem& hilbert = System("Hilbert");
    const auto full = DrawFull(hilbert, 9);
    const Vec2 end = full.back().to;
    const TurtleView box{end.x - 0.5, end.y - 0.5, end.x + 0.5, end.y + 0.5, 0.0};
    const auto drawn = DrawInView(hilbert, box, 9);
    ASSERT_FALSE(drawn.empty());
    EXPECT_LE(drawn.size(), 100u); // of 262,143
    EXPECT_EQ(drawn.back().to.x, end.x);
    EXPECT_EQ(drawn.back().to.y, end.y);
    EXPECT_LT(stats.Commands, 400u);
}

TEST_F(InViewTest, WhereTheStepReachesItsClampTheExpansionIsWalked)
{
    // X shrinks the step a thousandfold a level and grows it back after: 50
    // levels down it stops at its clamp, so X comes back with a step of
    // 1000^17, not 1. The box is away from X: it would be passed over by its
    // summary, but the step must come out as the full walk's.
    const LSystemFile file = ParseLSystems("S { Angle 4\nAxiom XF\nX=@.001FX@1000\n}", "clamp.l");
    ASSERT_EQ(file.Systems.size(), 1u) << file.ErrorText();
    const auto full = DrawFull(file.Systems[0], 50);
    const auto drawn = DrawInView(file.Systems[0], {10.0, -1.0, 20.0, 1.0, 0.0}, 50);
    ASSERT_FALSE(drawn.empty());
    EXPECT_GT(full.back().to.x, 1e20f);
    EXPECT_TRUE(SameSegment(drawn.back(), full.back(), 1e-6f));
    EXPECT_EQ(stats.Skipped, 0u);
}

// ---- Down to the pixel ---------------------------------------------------------------------

TEST_F(InViewTest, KochUnderAPixelIsTheFixedDepthDrawing)
{
    // Rewritten 8 times, Koch's curve is 3^8 steps long; where a level-k
    // expansion (3^(8-k) steps) fits within a pixel, it is drawn as one
    // segment: the curve at depth k, 3^(8-k) times larger.
    const LSystem& koch = System("Koch");
    constexpr int Deepest = 8;
    for (int k = 0; k <= 6; ++k) {
        SCOPED_TRACE("level " + std::to_string(k));
        const double size = std::pow(3.0, Deepest - k);
        const auto fixed = DrawFull(koch, k, {size, 0.0, 0.0});
        const auto drawn = DrawInView(koch, WholePlane(size * (1.0 + 1e-6)), Deepest);
        EXPECT_EQ(stats.DeepestLevel, k);
        EXPECT_EQ(stats.Leaves, drawn.size());
        ASSERT_EQ(drawn.size(), fixed.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
            ASSERT_TRUE(SameSegment(drawn[i], fixed[i], 1e-3f)) << "segment " << i;
    }
}

// The picture at a pixel equals the full drawing's within two pixels both
// ways: each leaf, and what it stands for, lies within a pixel of its start.
TEST_F(InViewTest, UnderAPixelThePictureIsTheFullDrawings)
{
    struct Case {
        const char* name;
        int depth;
        double pixels; // across the drawing's width or height, the larger
        const char* variation = "A";
    };
    const Case cases[] = {
        {"Hilbert", 8, 40},
        {"Plant", 6, 20},
        {"Heighway", 14, 50},
        {"Levy-C", 13, 30},
        {"Colour-tree", 9, 30},
        {"Penrose", 6, 5},
        // Variants by chance, as endless zoom starts on them: the variant
        // of the depth drawn in full.
        {"Bush-by-chance", 6, 30, "KTX"},
        {"Bush-by-chance", 6, 30, "A"},
        {"Weed-by-chance", 8, 30, "Q"},
        {"Field", 7, 8, "UZOR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.variation);
        const LSystem& system = System(c.name);
        ASSERT_TRUE(SetLSystemVariation(drawing, c.variation));
        DrawState.AngleOffset = 3.0;
        const auto full = DrawFull(system, c.depth);
        const TurtleBounds b = MeasureLSystem(system);
        const double pixel = std::max(b.MaxX - b.MinX, b.MaxY - b.MinY) / c.pixels;
        DrawState.Depth = 1;
        const auto drawn = DrawInView(system, WholePlane(pixel), c.depth);
        EXPECT_GT(stats.Leaves, 0u);
        EXPECT_LE(drawn.size() * 2, full.size());
        EXPECT_GT(stats.DeepestLevel, 0);
        EXPECT_LT(stats.DeepestLevel, c.depth);
        // The cells of a pixel's size that each drawing passes through.
        const auto cells = [pixel](const std::vector<Segment>& segments) {
            std::set<std::pair<long, long>> touched;
            for (const Segment& s : segments) {
                const int samples = 1 + static_cast<int>(4.0 * Length(s) / pixel);
                for (int i = 0; i <= samples; ++i) {
                    const double t = static_cast<double>(i) / samples;
                    touched.insert(
                        {std::lround(std::floor((s.from.x + t * (s.to.x - s.from.x)) / pixel)),
                         std::lround(std::floor((s.from.y + t * (s.to.y - s.from.y)) / pixel))});
                }
            }
            return touched;
        };
        const auto fullCells = cells(full);
        const auto drawnCells = cells(drawn);
        const auto within = [](const std::set<std::pair<long, long>>& set,
                               std::pair<long, long> cell) {
            for (long dx = -3; dx <= 3; ++dx)
                for (long dy = -3; dy <= 3; ++dy)
                    if (set.contains({cell.first + dx, cell.second + dy}))
                        return true;
            return false;
        };
        for (const auto& cell : drawnCells)
            ASSERT_TRUE(within(fullCells, cell)) << "a leaf strays from the drawing";
        for (const auto& cell : fullCells)
            ASSERT_TRUE(within(drawnCells, cell)) << "a part of the drawing is missing";
    }
}

TEST_F(InViewTest, DeepestLevelIsWhereTheExpansionsFitAPixel)
{
    // Hilbert's X and Y are mirror images: at each level they have one bound.
    const LSystem& hilbert = System("Hilbert");
    constexpr int Deepest = 30;
    const LSystemSummary summary(hilbert, 0.0, Deepest);
    for (const int k : {1, 5, 9}) {
        SCOPED_TRACE("level " + std::to_string(k));
        const double pixel = summary.Of(hilbert.RuleIndex['x'], Deepest - k, false).Radius;
        DrawInView(hilbert, WholePlane(pixel), Deepest);
        EXPECT_EQ(stats.DeepestLevel, k);
        // Every X and Y at level k is one leaf, the F between them are steps.
        EXPECT_EQ(stats.Leaves, std::uint64_t{1} << (2 * k));
    }
}

// ---- Brackets that do not balance, no rules -------------------------------------------------

TEST_F(InViewTest, BracketsThatDoNotBalanceAreWalked)
{
    const LSystem s = Unbalanced();
    const auto full = DrawFull(s, 7);
    ASSERT_GT(full.size(), 20u);
    // However large the pixel and wherever the box, nothing is summed up.
    const auto whole = DrawInView(s, WholePlane(1e6), 7);
    EXPECT_EQ(stats.Skipped, 0u);
    EXPECT_EQ(stats.Leaves, 0u);
    ASSERT_EQ(whole.size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i)
        ASSERT_TRUE(SameSegment(whole[i], full[i], 0.0f)) << "segment " << i;
    const TurtleView none{100.0, 100.0, 101.0, 101.0, 0.0};
    EXPECT_EQ(DrawInView(s, none, 7).size(), full.size());
}

TEST_F(InViewTest, AStartWithoutRulesIsDrawnAsItIs)
{
    struct Case {
        const char* text;
        std::size_t segments;
    };
    const Case cases[] = {
        {"S { Angle 4\nAxiom F+F+F\n}", 3},          // no rule at all
        {"S { Angle 6\nAxiom F-F+G+F\nX=FXF\n}", 3}, // a rule nothing reads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const LSystemFile file = ParseLSystems(c.text, "test.l");
        ASSERT_EQ(file.Systems.size(), 1u) << file.ErrorText();
        const auto full = DrawFull(file.Systems[0], 5);
        // Off the view too: the axiom's own commands are read as they are.
        for (const TurtleView& view :
             {WholePlane(), WholePlane(100.0), TurtleView{50.0, 50.0, 60.0, 60.0, 0.0}}) {
            const auto drawn = DrawInView(file.Systems[0], view, 5);
            ASSERT_EQ(drawn.size(), c.segments);
            for (std::size_t i = 0; i < drawn.size(); ++i)
                EXPECT_TRUE(SameSegment(drawn[i], full[i], 0.0f));
            EXPECT_EQ(stats.DeepestLevel, 0);
        }
    }
}

// ---- The pump, Escape, the bar, the progress ------------------------------------------------

TEST_F(InViewTest, PumpsAsItGoesAndEscapeEndsItAtOnce)
{
    const LSystem& koch = System("Koch-island");
    DrawState.Depth = 3;
    test::PumpCount = 0;
    DrawInView(koch, WholePlane(), 5);
    EXPECT_EQ(static_cast<std::uint64_t>(test::PumpCount), 1 + stats.Commands / TurtlePumpInterval);

    // 4^16 segments in full; Escape at the fifth pump.
    DrawState.Depth = 3;
    test::PumpCount = 0;
    test::OnPump = [this](int n) {
        if (n == 5)
            DrawState.Depth = 1;
    };
    DrawInView(koch, WholePlane(), 16);
    EXPECT_LT(stats.Commands, 6u * TurtlePumpInterval);
    EXPECT_LT(test::PumpCount, 7);
}

TEST_F(InViewTest, TheBarMovedInTheMiddleBendsTheRestAsInTheFullDrawing)
{
    const auto bend = [this](int n) {
        if (n == 3)
            DrawState.AngleOffset = 10.0;
    };
    // With the whole plane in view and no cut-off, Hilbert's curve reads the
    // same characters as the full walk: the pumps come at the same places.
    const LSystem& hilbert = System("Hilbert");
    DrawState.AngleOffset = 0.0;
    test::OnPump = bend;
    const auto full = DrawFull(hilbert, 6);
    DrawState.AngleOffset = 0.0;
    test::PumpCount = 0;
    test::OnPump = bend;
    const auto drawn = DrawInView(hilbert, WholePlane(), 6);
    ASSERT_EQ(drawn.size(), full.size());
    for (std::size_t i = 0; i < full.size(); ++i)
        ASSERT_TRUE(SameSegment(drawn[i], full[i], 1e-4f)) << "segment " << i;
    EXPECT_FALSE(SameSegment(full.back(), DrawFull(hilbert, 6).back(), 1e-3f));

    // 600 steps read as they are, the bar moved among them, then B, which
    // draws nothing and is passed over by its change of state: that of the
    // new angle, so the last step starts where the full walk's does.
    const LSystemFile file =
        ParseLSystems("S { Angle 4\nAxiom " + std::string(600, 'F') + "BF\nB=G+GB\n}", "bent.l");
    ASSERT_EQ(file.Systems.size(), 1u) << file.ErrorText();
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved" : "not moved");
        DrawState.AngleOffset = 0.0;
        test::PumpCount = 0;
        test::OnPump = moved ? std::function<void(int)>(bend) : nullptr;
        const Segment last = DrawFull(file.Systems[0], 20).back();
        DrawState.AngleOffset = 0.0;
        test::PumpCount = 0;
        test::OnPump = moved ? std::function<void(int)>(bend) : nullptr;
        const auto skipped = DrawInView(file.Systems[0], WholePlane(), 20);
        EXPECT_EQ(stats.Skipped, 1u);
        EXPECT_TRUE(SameSegment(skipped.back(), last, 1e-3f));
    }
}

TEST_F(InViewTest, ProgressGoesFromStartToEndNeverBack)
{
    const LSystem& hilbert = System("Hilbert");
    drawing.Running = LSystemKind;
    drawing.RunningSystem = &hilbert;
    DrawState.Depth = 4;
    StartProgress(drawing, DrawState.Depth);
    std::vector<double> seen;
    test::OnPump = [&seen, this](int) { seen.push_back(DrawingProgress(drawing)); };
    // A box over the middle third: the progress follows the full walk's work.
    DrawState.Depth = 9;
    const TurtleBounds b = MeasureLSystem(hilbert);
    DrawState.Depth = 4;
    const double third = (b.MaxX - b.MinX) / 3;
    DrawInView(hilbert, {b.MinX + third, b.MinY, b.MaxX - third, b.MaxY, 0.0}, 9);
    EndProgress(drawing);
    drawing.Running = 0;
    drawing.RunningSystem = nullptr;
    ASSERT_GT(seen.size(), 10u);
    EXPECT_TRUE(std::ranges::is_sorted(seen));
    EXPECT_LT(seen[1], 0.5);
    EXPECT_GT(seen.back(), 0.5);
    EXPECT_LE(seen.back(), 1.0);
}

TEST_F(InViewTest, MeasuredAtAPixelTheBoxIsTheFullDrawings)
{
    const std::pair<const char*, int> cases[] = {{"Plant", 8}, {"Heighway", 12}, {"Gosper", 6}};
    for (const auto& [name, depth] : cases) {
        SCOPED_TRACE(name);
        const LSystem& system = System(name);
        DrawState.Depth = depth;
        const TurtleBounds full = MeasureLSystem(system);
        const double reach = LSystemReach(system, depth);
        ASSERT_GE(reach, std::max({-full.MinX, full.MaxX, -full.MinY, full.MaxY}));
        const double pixel = reach / 50;
        TurtleStats measured;
        const TurtleBounds b = MeasureLSystemInView(system, WholePlane(pixel), depth, &measured);
        // A leaf's ends lie within a pixel of its start, and so does what it
        // stands for.
        EXPECT_NEAR(b.MinX, full.MinX, 2 * pixel);
        EXPECT_NEAR(b.MinY, full.MinY, 2 * pixel);
        EXPECT_NEAR(b.MaxX, full.MaxX, 2 * pixel);
        EXPECT_NEAR(b.MaxY, full.MaxY, 2 * pixel);
        EXPECT_GT(measured.Leaves, 0u);
    }
}

// The selected system's summary is kept from one drawing for a view to the
// next (a pan or a zoom draws it again at once); a drawing at another angle,
// or of another system, draws as a drawing worked out afresh does.
TEST_F(InViewTest, AKeptSummaryServesOnlyItsOwnSystemAtItsOwnAngle)
{
    const auto hilbert = std::make_shared<const LSystem>(System("Hilbert"));
    const auto island = std::make_shared<const LSystem>(System("Koch-island"));
    const TurtleView view = WholePlane();
    struct Step {
        const std::shared_ptr<const LSystem>* system;
        double offset;
        bool kept; // the summary of the drawing before serves this one
    };
    const Step steps[] = {{&hilbert, 0.0, false}, {&hilbert, 0.0, true},  {&hilbert, 7.0, false},
                          {&island, 7.0, false},  {&hilbert, 7.0, false}, {&hilbert, 7.0, true}};
    for (const Step& step : steps) {
        const LSystem& system = **step.system;
        SCOPED_TRACE(system.Name + " offset " + std::to_string(step.offset));
        SelectLSystem(drawing, *step.system);
        DrawState.AngleOffset = step.offset;
        const LSystemSummary* before = drawing.ViewSummary.Summary.get();
        const auto drawn = DrawInView(system, view, 4);
        EXPECT_EQ(drawing.ViewSummary.Summary.get() == before, step.kept);
        EXPECT_EQ(drawing.ViewSummary.System, *step.system);

        const DrawingContext::KeptSummary kept = drawing.ViewSummary;
        drawing.ViewSummary = {};
        SelectLSystem(drawing, nullptr);
        const auto afresh = DrawInView(system, view, 4);
        EXPECT_EQ(drawing.ViewSummary.Summary, nullptr); // only the selected one is kept
        ASSERT_EQ(drawn.size(), afresh.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
            ASSERT_TRUE(SameSegment(drawn[i], afresh[i], 0.0f)) << "segment " << i;
        drawing.ViewSummary = kept;
    }
}
