// L-systems with chance in their rules: weighted rules read as alternatives,
// the variation codes and the keys of docs/variations.md, the choices they
// make (fixed for ever, fair to the weights), the drawing of a variant (the
// same every time, grown by a depth one deeper, the same for a view), and the
// counts that bound every variant.

#include "core/lsystem.h"
#include "core/lsystem_count.h"
#include "core/lsystem_summary.h"
#include "core/variation.h"
#include "render/lsystem_turtle.h"
#include "render/lsystem_view.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using test::RenderTest;

namespace {

LSystem Load(const std::string& text)
{
    const LSystemFile file = ParseLSystems(text, "test.l");
    EXPECT_TRUE(file.Errors.empty()) << file.ErrorText();
    EXPECT_EQ(file.Systems.size(), 1u);
    return file.Systems.empty() ? LSystem{} : file.Systems[0];
}

const LSystem& FromCollection(const char* name)
{
    static const LSystemFile file =
        ReadLSystemFile(UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l");
    const LSystem* s = file.Find(name);
    EXPECT_TRUE(s) << name;
    static const LSystem none;
    return s ? *s : none;
}

std::string Commands(const CommandString& commands)
{
    std::string s;
    for (const TurtleCommand& c : commands)
        s += static_cast<char>(c.Symbol);
    return s;
}

// A branching system whose alternatives differ only within brackets, and
// one whose alternatives end in different places.
const char* const Branching = "B { Angle 12\nAxiom \\90X\n"
                              "X(2)=F[+X]F[-X]X\nX(1)=F[-X]FX\nX(1)=F[+X][--X]FX\nF=FF\n}";
const char* const Uneven = "U { Angle 8\nAxiom X\nX(1)=F[+X]FX\nX(1)=F[-X]X\nX(1)=G-X\n}";

class ChanceTest : public RenderTest {
protected:
    std::vector<RecordedPrimitive> Draw(const LSystem& system, int depth, const char* code)
    {
        EXPECT_TRUE(SetLSystemVariation(drawing, code));
        DrawState.Depth = depth;
        recorder.ClearRecording();
        stats = DrawLSystem(system, {});
        return recorder.Primitives();
    }

    std::vector<Vec2> Vertices(const LSystem& system, int depth, const char* code)
    {
        std::vector<Vec2> v;
        for (const RecordedPrimitive& p : Draw(system, depth, code))
            v.insert(v.end(), p.vertices.begin(), p.vertices.end());
        return v;
    }

    TurtleStats stats;
};

bool SameVertices(const std::vector<Vec2>& a, const std::vector<Vec2>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

} // namespace

// ---- Reading ---------------------------------------------------------------------------------

TEST(LSystemChanceParse, WeightedRulesAreAlternatives)
{
    const LSystem s = Load("S { Angle 4\nAxiom XY\n"
                           "X(0.3)=F[+X]F\nX(0)=GG\nx(2.)=F-X\nX(.7)=\n" // case ignored
                           "Y(0)=F\nY(1)=FF\n}");
    ASSERT_TRUE(s.HasRule('x'));
    EXPECT_TRUE(s.HasChance());
    const std::uint8_t x = s.RuleIndex['x'];
    ASSERT_TRUE(s.ByChance(x));
    const RuleChance& chance = s.Chances[x];
    // The one of weight 0 is left out; the others keep the file's order.
    ASSERT_EQ(chance.Alternatives.size(), 3u);
    EXPECT_EQ(Commands(chance.Alternatives[0]), "f[+x]f");
    EXPECT_EQ(Commands(chance.Alternatives[1]), "f-x");
    EXPECT_TRUE(chance.Alternatives[2].empty());
    EXPECT_EQ(chance.Weights, (std::vector<double>{0.3, 2.0, 0.7}));
    EXPECT_DOUBLE_EQ(chance.Total, 3.0);
    EXPECT_EQ(Commands(s.Rule('x')), "f[+x]f");
    // One alternative above 0 is no chance: it is the rule.
    const std::uint8_t y = s.RuleIndex['y'];
    EXPECT_FALSE(s.ByChance(y));
    EXPECT_EQ(Commands(s.Rule('y')), "ff");
}

TEST(LSystemChanceParse, ClassicRulesHaveNoChance)
{
    const LSystem s = Load("S { Angle 4\nAxiom X\nX=F+X\nX=-F\n}");
    EXPECT_FALSE(s.HasChance());
    EXPECT_TRUE(s.Chances.empty());
    EXPECT_EQ(Commands(s.Rule('x')), "f+x-f");
    for (const char* name : {"Hilbert", "Plant", "Weed", "Colour-tree"})
        EXPECT_FALSE(FromCollection(name).HasChance()) << name;
    for (const char* name : {"Field", "Bush-by-chance", "Weed-by-chance"})
        EXPECT_TRUE(FromCollection(name).HasChance()) << name;
}

// ---- Codes and keys ----------------------------------------------------------------------

TEST(VariationCode, CodesAreNumberedAsColumns)
{
    for (const char* good : {"A", "Z", "KTX", "ZZZZZZ", "AAAAAA"})
        EXPECT_TRUE(IsVariationCode(good)) << good;
    for (const char* bad : {"", "a", "AB1", "ABCDEFG", "К", " A", "A-B"})
        EXPECT_FALSE(IsVariationCode(bad)) << bad;
    EXPECT_EQ(VariationNumber("A"), 1u);
    EXPECT_EQ(VariationNumber("Z"), 26u);
    EXPECT_EQ(VariationNumber("AA"), 27u);
    EXPECT_EQ(VariationNumber("KTX"), 11u * 676 + 20u * 26 + 24u);
    EXPECT_EQ(VariationNumber("ZZZZZZ"), LastVariationNumber);
    EXPECT_EQ(VariationNumber("a"), 0u);
    for (const std::uint64_t n : {1ull, 26ull, 27ull, 702ull, 703ull, 7912ull, 321272406ull})
        EXPECT_EQ(VariationNumber(VariationOfNumber(n)), n);
    EXPECT_EQ(NextVariation("A"), "B");
    EXPECT_EQ(NextVariation("Z"), "AA");
    EXPECT_EQ(NextVariation("AZ"), "BA");
    EXPECT_EQ(NextVariation("ZZZZZZ"), "A");
    EXPECT_EQ(PreviousVariation("AA"), "Z");
    EXPECT_EQ(PreviousVariation("A"), "ZZZZZZ");
}

// The function of docs/variations.md, pinned: a code names the same variant
// in every version. SplitMix64 from 0 gives its published first output.
TEST(VariationCode, KeysAndChoicesNeverChange)
{
    EXPECT_EQ(SplitMix64(0), 0xE220A8397B1DCDAFu);
    EXPECT_EQ(VariationRoot("A"), SplitMix64(1));
    EXPECT_EQ(OccurrenceKey(5, 3), SplitMix64(5 * 0xD6E8FEB86659FD93u + 3));
    // The choices of the first 24 occurrences of an axiom of X, code KTX,
    // weights 1, 2 and 1.
    const LSystem s =
        Load("S { Angle 4\nAxiom " + std::string(24, 'X') + "\nX(1)=F\nX(2)=G\nX(1)=FF\n}");
    const RuleChance& chance = s.Chances[s.RuleIndex['x']];
    const std::uint64_t root = VariationRoot("KTX");
    std::string chosen;
    for (std::size_t i = 0; i < 24; ++i)
        chosen += static_cast<char>('0' + chance.Choose(OccurrenceKey(root, i)));
    EXPECT_EQ(chosen, "122111010011111112221211");
}

// ---- Choosing --------------------------------------------------------------------------------

// Over 1,000 occurrences of a symbol of weights 1 and 3, each alternative
// takes its share within three standard deviations, for every code tried.
TEST_F(ChanceTest, SharesFollowTheWeights)
{
    const LSystem s = Load("S { Angle 4\nAxiom " + std::string(1000, 'A') + "\nA(1)=F\nA(3)=G\n}");
    const double sigma = std::sqrt(1000.0 * 0.25 * 0.75);
    for (const char* code : {"A", "B", "Q", "KTX", "ZZ", "UZOR", "ABCDEF"}) {
        Draw(s, 1, code);
        const double drawn = static_cast<double>(stats.Segments); // the F, of weight 1
        EXPECT_NEAR(drawn, 250.0, 3.0 * sigma) << code;
    }
}

TEST_F(ChanceTest, AWeightOfZeroIsAsIfTheRuleWereNotWritten)
{
    // Y has chance, so every occurrence's key counts; X's weight of 0 must
    // change nothing of them.
    const LSystem weighted =
        Load("S { Angle 6\nAxiom X\nX(1)=F[+Y]X\nX(0)=GGG\nY(1)=F[-Y]\nY(1)=FY\n}");
    const LSystem plain = Load("S { Angle 6\nAxiom X\nX=F[+Y]X\nY(1)=F[-Y]\nY(1)=FY\n}");
    for (const char* code : {"A", "KTX"})
        for (const int depth : {3, 6})
            EXPECT_TRUE(SameVertices(Vertices(weighted, depth, code), Vertices(plain, depth, code)))
                << code << " at " << depth;
}

TEST_F(ChanceTest, ACodeDrawsOneVariantAndTenCodesDrawDifferentOnes)
{
    const LSystem s = Load(Branching);
    const auto first = Vertices(s, 5, "KTX");
    const auto again = Vertices(s, 5, "KTX");
    EXPECT_TRUE(SameVertices(first, again));
    std::set<std::vector<std::pair<float, float>>> pictures;
    for (const char* code : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) {
        std::vector<std::pair<float, float>> picture;
        for (const Vec2 v : Vertices(s, 5, code))
            picture.emplace_back(v.x, v.y);
        pictures.insert(picture);
    }
    EXPECT_GE(pictures.size(), 8u);
}

// A depth one deeper rewrites the drawing of the depth before: a growing
// chain that steps or moves by chance keeps every step it took.
TEST_F(ChanceTest, ADepthDeeperGrowsTheSamePlant)
{
    const LSystem chain = Load("S { Angle 4\nAxiom A\nA(1)=FA\nA(1)=GA\n}");
    for (const char* code : {"A", "KTX", "ZZZZZZ"}) {
        SCOPED_TRACE(code);
        std::vector<Vec2> before = Vertices(chain, 1, code);
        for (int depth = 2; depth <= 40; ++depth) {
            const std::vector<Vec2> after = Vertices(chain, depth, code);
            ASSERT_GE(after.size(), before.size());
            ASSERT_TRUE(SameVertices(before, {after.begin(), after.begin() + before.size()}))
                << "depth " << depth;
            before = after;
        }
        EXPECT_GT(before.size(), 10u);
    }
}

// ---- Counting ------------------------------------------------------------------------------

TEST_F(ChanceTest, CountsBoundEveryVariant)
{
    for (const LSystem& s : {Load(Branching), Load(Uneven), FromCollection("Field")}) {
        SCOPED_TRACE(s.Name);
        EXPECT_GE(s.DeepestDepth, 5);
        for (int depth = 1; depth <= 5; ++depth) {
            std::uint64_t most = 0;
            for (const char* code : {"A", "B", "C", "KTX", "ZZZ"}) {
                Draw(s, depth, code);
                EXPECT_LE(stats.Commands, CountCommands(s, depth));
                EXPECT_LE(stats.Segments, CountSegments(s, depth));
                most = std::max(most, stats.Segments);
            }
            EXPECT_GE(most * 4, CountSegments(s, depth)); // a bound, not a wild one
        }
    }
    // Each occurrence of X takes the costlier alternative in some variant.
    const LSystem two = Load("S { Angle 4\nAxiom X\nX(1)=FX\nX(1)=FFFX\n}");
    EXPECT_EQ(CountSegments(two, 4), 12u);
    EXPECT_EQ(CountCommands(two, 4), 17u); // X and FFF at each level, and X at the end
}

// ---- For a view ------------------------------------------------------------------------------

TEST(LSystemChanceSummary, AlternativesOfOneChangeAreSummedUp)
{
    const LSystem& bush = FromCollection("Bush-by-chance");
    const LSystemSummary summary(bush, 0.0, 40);
    for (int n = 1; n <= 40; ++n)
        for (const bool swapped : {false, true}) {
            const ExpansionSummary& e = summary.Of(bush.RuleIndex['f'], n, swapped);
            ASSERT_TRUE(e.Usable) << n;
            EXPECT_EQ(e.Dx, std::ldexp(1.0, n));
            EXPECT_EQ(e.Dy, 0.0);
        }
    EXPECT_EQ(summary.ViewLevels(), 40);
    // Alternatives that end apart: walked, and a view no deeper than the limit.
    const LSystem uneven = Load(Uneven);
    const LSystemSummary apart(uneven, 0.0, 200);
    EXPECT_FALSE(apart.Of(uneven.RuleIndex['x'], 1, false).Usable);
    EXPECT_EQ(apart.ViewLevels(), uneven.DeepestDepth);
}

// Alternatives that end apart are walked all the way: the drawing for a view
// of the whole plane is the full drawing, segment for segment.
TEST_F(ChanceTest, AlternativesThatEndApartAreWalkedForAView)
{
    const LSystem s = Load(Uneven);
    for (const char* code : {"A", "KTX"}) {
        const auto full = Vertices(s, 6, code);
        recorder.ClearRecording();
        DrawState.Depth = 1;
        const TurtleStats inView =
            DrawLSystemInView(s, {}, {-HUGE_VAL, -HUGE_VAL, HUGE_VAL, HUGE_VAL, 1.0}, 6);
        std::vector<Vec2> drawn;
        for (const RecordedPrimitive& p : recorder.Primitives())
            drawn.insert(drawn.end(), p.vertices.begin(), p.vertices.end());
        EXPECT_TRUE(SameVertices(full, drawn)) << code;
        EXPECT_EQ(inView.Leaves, 0u);
    }
}
