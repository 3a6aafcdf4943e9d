// Every drawing can be cut short and tells how far it has come, on the
// Recorder: each of the 21 generators pumps once in every call; a Depth
// lowered in the middle of any drawing ends it; the progress rises from near
// 0 to 1 without going back; the estimates of a drawing's calls and
// primitives, made without drawing it, are what the drawing does, and the
// pumps are the calls of each family counted from its structure.

#include "render/fractals.h"
#include "render/progress.h"
#include "render_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using test::OnPump;
using test::PumpCount;

// Thrown by a test's pump when a drawing goes on past every call it could make.
struct DrawingDidNotEnd {};

std::string Name(const ::testing::TestParamInfo<int>& info)
{
    std::string name = FindFractal(info.param)->Slug;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

class CutShortTest : public test::RenderTest, public ::testing::WithParamInterface<int> {
protected:
    const FractalInfo& Fractal() const { return *FindFractal(GetParam()); }

    // The dispatcher's drawing of the kind at the depth: Busy set, the
    // progress followed, the matrix stack restored if a pump throws.
    void Draw(int depth)
    {
        DrawState.FractalKind = GetParam();
        DrawState.Depth = depth;
        recorder.ClearRecording();
        PumpCount = 0;
        DrawFractal(drawing);
    }

    // A depth at which the drawing makes at least `pumps` pumps, within the
    // matrix stack (the spiral never makes many).
    int DepthWithPumps(int pumps)
    {
        const int limit = MaxDrawableDepth(drawing, GetParam(), GuaranteedStackEntries);
        int depth = 1;
        for (; depth < limit; ++depth) {
            Draw(depth);
            if (PumpCount >= pumps)
                break;
        }
        return depth;
    }
};

// ---- Every generator pumps in every call --------------------------------------------

// The calls of each drawing, counted from the generators' own structure and
// not by the drawing: the calls the first call makes, the calls every later
// call below Depth makes, and whether the calls one level past Depth are
// still entered (the generators that test their own level on entry).
struct CallTree {
    int kind;
    double first;
    double each;
    bool entersPastDepth;
};

constexpr CallTree CallTrees[] = {
    {.kind = 1, .first = 4, .each = 4, .entersPastDepth = false},  // Koch 1: four segments
    {.kind = 2, .first = 5, .each = 5, .entersPastDepth = false},  // Koch 2: five
    {.kind = 3, .first = 8, .each = 8, .entersPastDepth = false},  // Koch 3: eight
    {.kind = 13, .first = 3, .each = 3, .entersPastDepth = false}, // Koch 4: three
    {.kind = 14, .first = 2, .each = 2, .entersPastDepth = true},  // H-fractal: two halves
    {.kind = 4, .first = 5, .each = 5, .entersPastDepth = false},  // tree: five branches
    {.kind = 18, .first = 1, .each = 2, .entersPastDepth = true},  // binary tree: trunk, then two
    {.kind = 5,
     .first = 3,
     .each = 2,
     .entersPastDepth = false}, // snowflake: three sides, then two
    {.kind = 15,
     .first = 6,
     .each = 4,
     .entersPastDepth = true}, // snowflake 2: six arms, then four
    {.kind = 6, .first = 2, .each = 2, .entersPastDepth = false},  // Cantor dust: two thirds
    {.kind = 7, .first = 6, .each = 6, .entersPastDepth = false},  // Kremlin: six
    {.kind = 8, .first = 3, .each = 3, .entersPastDepth = false},  // Sierpinski: three corners
    {.kind = 9, .first = 2, .each = 2, .entersPastDepth = false},  // Heighway: two legs
    {.kind = 10, .first = 2, .each = 2, .entersPastDepth = false}, // dragon out: two legs
    {.kind = 11, .first = 2, .each = 2, .entersPastDepth = false}, // dragon in: two legs
    {.kind = 12, .first = 6, .each = 6, .entersPastDepth = false}, // Star of David: six points
    {.kind = 16, .first = 1, .each = 3, .entersPastDepth = true},  // fern: stem, then three
    {.kind = 17, .first = 1, .each = 1, .entersPastDepth = true},  // spiral: one quarter on
    {.kind = 19, .first = 4, .each = 3, .entersPastDepth = false}, // solar signs: four arms,
    {.kind = 20, .first = 4, .each = 3, .entersPastDepth = false}, // then three corners
    {.kind = 21, .first = 4, .each = 3, .entersPastDepth = false},
};

// The calls at `level` of the kind's call tree.
double TreeCalls(const CallTree& tree, int level)
{
    return level <= 1 ? 1.0 : tree.first * std::pow(tree.each, level - 2);
}

const CallTree& TreeOf(int kind)
{
    for (const CallTree& tree : CallTrees)
        if (tree.kind == kind)
            return tree;
    ADD_FAILURE() << "no call tree for kind " << kind;
    return CallTrees[0];
}

// (That the pump comes first in every call: test_draw_fractal.) The pumps
// are the calls of the tree, counted apart; and the drawing's own count of
// its calls for the progress (EstimatedCalls, counted where the pump is)
// agrees.
TEST_P(CutShortTest, PumpsOnceInEveryCall)
{
    const CallTree& tree = TreeOf(GetParam());
    for (int depth = 1; depth <= 4; ++depth) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        DrawState.FractalKind = GetParam();
        DrawState.Depth = depth;
        recorder.ClearRecording();
        PumpCount = 0;
        Fractal().Generator(1);
        double calls = 0;
        for (int level = 1; level <= depth; ++level) {
            calls += TreeCalls(tree, level);
            EXPECT_EQ(EstimatedCalls(drawing, GetParam(), level), TreeCalls(tree, level))
                << "level " << level;
        }
        if (tree.entersPastDepth)
            calls += TreeCalls(tree, depth + 1);
        EXPECT_EQ(PumpCount, calls)
            << PumpCount << " pumps, " << calls << " calls to depth " << depth;
    }
}

// ---- A lowered Depth ends every drawing ---------------------------------------------

struct Lowering {
    double at; // where in the drawing, as a share of its pumps
    int toDepth;
};

TEST_P(CutShortTest, LoweredDepthInTheMiddleEndsTheDrawing)
{
    const int depth = DepthWithPumps(400);
    Draw(depth);
    const int fullPumps = PumpCount;
    const std::size_t fullPrimitives = recorder.PrimitiveCount();
    for (const Lowering lowering :
         {Lowering{0.5, 1}, Lowering{0.5, 2}, Lowering{0.1, 1}, Lowering{0.9, depth - 1}}) {
        if (lowering.toDepth < 1 || lowering.toDepth >= depth)
            continue;
        SCOPED_TRACE("depth " + std::to_string(depth) + " lowered to " +
                     std::to_string(lowering.toDepth) + " at " + std::to_string(lowering.at));
        const int atPump = std::max(2, static_cast<int>(lowering.at * fullPumps));
        OnPump = [&](int n) {
            if (n == atPump)
                DrawState.Depth = lowering.toDepth;
            if (n > fullPumps)
                throw DrawingDidNotEnd{};
        };
        bool ended = true;
        try {
            Draw(depth);
        } catch (const DrawingDidNotEnd&) {
            ended = false;
        }
        OnPump = nullptr;
        EXPECT_TRUE(ended) << "the drawing went on past the " << fullPumps
                           << " pumps of the whole drawing";
        EXPECT_LT(recorder.PrimitiveCount(), fullPrimitives);
        EXPECT_FALSE(DrawState.Busy);
    }
}

// ---- Progress ------------------------------------------------------------------------

struct DepthChange {
    int by;
    int atPump; // 0: at a third of the drawing's pumps
};

TEST_P(CutShortTest, ProgressRisesFromNearZeroToTheWhole)
{
    const int depth = DepthWithPumps(2000);
    Draw(depth);
    const int fullPumps = PumpCount;
    // Unchanged; Enter pressed at a third of the drawing, Backspace at a
    // third; Enter at its first pump, so that every call followed has calls
    // below it, the last one too.
    for (const DepthChange change :
         {DepthChange{0, 0}, DepthChange{+1, 0}, DepthChange{-1, 0}, DepthChange{+1, 1}}) {
        if (depth + change.by < 1 ||
            depth + change.by > MaxDrawableDepth(drawing, GetParam(), GuaranteedStackEntries))
            continue;
        SCOPED_TRACE("depth " + std::to_string(depth) + " changed by " + std::to_string(change.by) +
                     " at pump " + std::to_string(change.atPump));
        const int atPump = change.atPump > 0 ? change.atPump : fullPumps / 3;
        std::vector<double> seen;
        double worstMiss = 0;
        OnPump = [&](int n) {
            const double progress = DrawingProgress(drawing);
            seen.push_back(progress);
            if (change.by == 0 && fullPumps >= 2000)
                worstMiss =
                    std::max(worstMiss, std::fabs(progress - static_cast<double>(n) / fullPumps));
            if (n == atPump)
                DrawState.Depth += change.by;
        };
        Draw(depth);
        OnPump = nullptr;
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), 0.0);
        for (std::size_t i = 1; i < seen.size(); ++i)
            ASSERT_GE(seen[i], seen[i - 1]) << "went back at pump " << i + 1;
        // The call in progress is not done yet: the whole only once it has ended.
        EXPECT_LT(seen.back(), 1.0);
        EXPECT_EQ(DrawingProgress(drawing), 1.0); // the drawing has ended
        // Unchanged, the position among the calls is the share of the pumps made.
        EXPECT_LE(worstMiss, 0.05);
    }
}

// ---- Estimates -------------------------------------------------------------------------

TEST_P(CutShortTest, EstimatesAreWhatTheDrawingDoes)
{
    for (int depth = 1; depth <= MaxDrawableDepth(drawing, GetParam(), GuaranteedStackEntries);
         ++depth) {
        const double estimate = EstimatedPrimitives(drawing, GetParam(), depth);
        if (estimate > 300'000) // counted beyond the first levels: extrapolated
            break;
        SCOPED_TRACE("depth " + std::to_string(depth));
        Draw(depth);
        EXPECT_EQ(estimate, static_cast<double>(recorder.PrimitiveCount()));
    }
    // Far beyond anything drawn, still exact in double precision.
    const int limit = MaxDrawableDepth(drawing, GetParam(), GuaranteedStackEntries);
    const double deepest = EstimatedPrimitives(drawing, GetParam(), limit);
    EXPECT_TRUE(std::isfinite(deepest));
    EXPECT_EQ(deepest, std::round(deepest));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, CutShortTest,
                         ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                           17, 18, 19, 20, 21),
                         Name);

// The primitives of the deepest drawings, in closed form.
TEST(DrawingEstimates, DeepestDrawingsInClosedForm)
{
    const DrawingContext none;
    EXPECT_EQ(EstimatedPrimitives(none, 19, 29),
              4.0 * std::pow(3.0, 28)); // solar signs: 4 × 3^(D-1)
    EXPECT_EQ(EstimatedPrimitives(none, 16, 28), (std::pow(3.0, 27) - 1) / 2); // fern
    EXPECT_EQ(EstimatedPrimitives(none, 15, 15), std::pow(4.0, 15) + 2);       // second snowflake
    EXPECT_EQ(EstimatedPrimitives(none, 17, 28), 2.0 * 28 - 1);                // spiral
    EXPECT_EQ(EstimatedPrimitives(none, 5, 29), 3.0 * std::pow(2.0, 29) - 3);  // snowflake
    EXPECT_EQ(EstimatedPrimitives(none, 99, 3), 0.0);                          // no such kind
}

} // namespace
