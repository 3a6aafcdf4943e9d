// An L-system as the fractal of kind LSystemKind, drawn by DrawFractal on the
// Recorder: fitted to the start view's panel, measured once per depth and
// offset, kept alive while it is drawn, cut short by Escape.

#include "core/lsystem.h"
#include "core/lsystem_count.h"
#include "render/lsystem_view.h"
#include "render/progress.h"
#include "render_fixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using test::RenderTest;

namespace {

std::shared_ptr<const LSystem> Load(const std::string& text)
{
    const LSystemFile file = ParseLSystems(text, "view.l");
    EXPECT_TRUE(file.Errors.empty()) << file.ErrorText();
    return file.Systems.empty() ? nullptr : std::make_shared<const LSystem>(file.Systems[0]);
}

struct Box {
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
};

Box BoxOf(const std::vector<RecordedPrimitive>& prims)
{
    Box b;
    for (const RecordedPrimitive& p : prims)
        for (const Vec2& v : p.vertices) {
            b.minX = std::min(b.minX, v.x), b.maxX = std::max(b.maxX, v.x);
            b.minY = std::min(b.minY, v.y), b.maxY = std::max(b.maxY, v.y);
        }
    return b;
}

class LSystemViewTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        SetClientSize(DrawState, 300,
                      281); // the start view: a panel of 280 × 231, y from -1.3 to 2
        DrawState.FractalKind = LSystemKind;
    }

    void TearDown() override
    {
        SelectLSystem(drawing, nullptr);
        RenderTest::TearDown();
    }

    const std::vector<RecordedPrimitive>& Paint(int depth, double offset = 0.0)
    {
        DrawState.Depth = depth;
        DrawState.AngleOffset = offset;
        recorder.ClearRecording();
        test::PumpCount = 0;
        DrawFractal(drawing);
        return recorder.Primitives();
    }
};

const char* const Koch = "Koch { Angle 6\nAxiom F\nF=F+F--F+F\n}";
const char* const Plant = "Plant { Angle 14\nAxiom \\90X\nX=F+[[X]-X]-F[-FX]+X\nF=FF\n}";

} // namespace

TEST_F(LSystemViewTest, FillsThePanelOfTheStartViewWithAMargin)
{
    struct Case {
        const char* name;
        const char* text;
        int depth;
        bool wide; // fills the width rather than the height
    };
    const Case cases[] = {{"Koch curve", Koch, 4, true}, {"plant", Plant, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectLSystem(drawing, Load(c.text));
        const Box b = BoxOf(Paint(c.depth));
        // x -2..2 and y -1.3..2 less a twentieth on each side: 3.6 × 2.97 about (0, 0.35).
        EXPECT_NEAR((b.minX + b.maxX) / 2, 0.0f, 1e-5f);
        EXPECT_NEAR((b.minY + b.maxY) / 2, 0.35f, 1e-5f);
        if (c.wide)
            EXPECT_NEAR(b.maxX - b.minX, 3.6f, 1e-5f);
        else
            EXPECT_NEAR(b.maxY - b.minY, 2.97f, 1e-5f);
        EXPECT_LE(b.maxX - b.minX, 3.6f + 1e-5f);
        EXPECT_LE(b.maxY - b.minY, 2.97f + 1e-5f);
    }
}

TEST_F(LSystemViewTest, DrawsInWorldCoordinatesWithoutTheBaseTransform)
{
    SelectLSystem(drawing, Load(Koch));
    const auto& prims = Paint(1);
    ASSERT_EQ(prims.size(), 1u);
    // Koch at depth 1, 3 units wide, made 3.6 wide: it starts at x -1.8.
    test::ExpectVertices(prims[0], {{-1.8f, 0.35f - 0.5196152f},
                                    {-0.6f, 0.35f - 0.5196152f},
                                    {0.0f, 0.35f + 0.5196152f},
                                    {0.6f, 0.35f - 0.5196152f},
                                    {1.8f, 0.35f - 0.5196152f}});
    EXPECT_EQ(recorder.MaxStackDepth(), 2); // DrawFractal's own push only
}

// A picture of another shape than the panel that showed the system (a save
// of a size of one's own) keeps the system where that panel had it.
TEST_F(LSystemViewTest, FittedToThePanelSetWhateverThePicturesShape)
{
    SelectLSystem(drawing, Load(Plant));
    const Box shown = BoxOf(Paint(4));
    SetClientSize(DrawState, 1020, 550); // a panel of 1000 × 500, y from 0 to 2
    const Box own = BoxOf(Paint(4));
    EXPECT_NEAR((own.minY + own.maxY) / 2, 1.0f, 1e-5f); // fitted to the wide panel
    SetLSystemPanel(drawing, 280, 231);
    const Box kept = BoxOf(Paint(4));
    SetLSystemPanel(drawing, 0, 0);
    EXPECT_NEAR(kept.minX, shown.minX, 1e-5f);
    EXPECT_NEAR(kept.maxX, shown.maxX, 1e-5f);
    EXPECT_NEAR(kept.minY, shown.minY, 1e-5f);
    EXPECT_NEAR(kept.maxY, shown.maxY, 1e-5f);
    const Box again = BoxOf(Paint(4));
    EXPECT_NEAR(again.minY, own.minY, 1e-5f);
}

// The drawing's progress counts the commands read out of those the rules
// say it reads: from 0, never back, to the end.
TEST_F(LSystemViewTest, ProgressCountsTheCommandsRead)
{
    const std::shared_ptr<const LSystem> koch = Load(Koch);
    SelectLSystem(drawing, koch);
    static std::vector<double> seen;
    seen.clear();
    const PumpHook previous =
        std::exchange(drawing.Pump, [] { seen.push_back(DrawingProgress(Drawing())); });
    Paint(7); // pumped every 256 of its 43,689 commands, measured and drawn
    drawing.Pump = previous;
    ASSERT_GT(seen.size(), 100u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.front(), 0.0);
    EXPECT_GT(seen.back(), 0.99);
    EXPECT_EQ(DrawingProgress(drawing), 1.0); // no drawing runs
    EXPECT_EQ(EstimatedCalls(drawing, LSystemKind, 7),
              static_cast<double>(CountCommands(*koch, 7)));
    EXPECT_EQ(EstimatedPrimitives(drawing, LSystemKind, 7),
              static_cast<double>(CountSegments(*koch, 7)));
}

TEST_F(LSystemViewTest, MeasuresOncePerDepthAndOffset)
{
    const auto koch = Load(Koch);
    SelectLSystem(drawing, koch);
    const int walk = 1 + static_cast<int>(CountCommands(*koch, 6) / TurtlePumpInterval);
    Paint(6);
    EXPECT_EQ(test::PumpCount, 2 * walk) << "measure and draw";
    Paint(6);
    EXPECT_EQ(test::PumpCount, walk) << "a pan or zoom draws only";
    Paint(6, 10.0);
    EXPECT_EQ(test::PumpCount, 2 * walk) << "a new offset is measured again";
    SelectLSystem(drawing, Load(Koch));
    Paint(6, 10.0);
    EXPECT_EQ(test::PumpCount, 2 * walk) << "so is another system";
}

TEST_F(LSystemViewTest, EscapeWhileMeasuringDrawsDepthOneFitted)
{
    SelectLSystem(drawing, Load(Koch));
    test::OnPump = [this](int n) {
        if (n == 3)
            DrawState.Depth = 1; // Escape
    };
    const auto& prims = Paint(9);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].vertices.size(), 5u);
    const Box b = BoxOf(prims);
    EXPECT_NEAR(b.maxX - b.minX, 3.6f, 1e-5f);
}

TEST_F(LSystemViewTest, TheRunningSystemStaysAliveWhenAnotherIsChosen)
{
    std::weak_ptr<const LSystem> first;
    {
        auto koch = Load(Koch);
        first = koch;
        SelectLSystem(drawing, std::move(koch));
    }
    const LSystem* runningSeen = nullptr;
    test::OnPump = [&](int n) {
        runningSeen = RunningLSystem(drawing);
        if (n == 5) {
            SelectLSystem(drawing, Load(Plant)); // a menu choice in the middle of the drawing
            EXPECT_FALSE(first.expired());
        }
    };
    Paint(7);
    EXPECT_NE(runningSeen, nullptr);
    EXPECT_EQ(RunningLSystem(drawing), nullptr);
    EXPECT_EQ(RunningKind(drawing), 0);
    EXPECT_TRUE(first.expired()) << "the drawing let its system go at its end";
    EXPECT_EQ(recorder.VertexCount() - recorder.PrimitiveCount(), CountSegments(*Load(Koch), 7));
}

TEST_F(LSystemViewTest, NothingSelectedDrawsNothing)
{
    SelectLSystem(drawing, nullptr);
    EXPECT_TRUE(Paint(3).empty());
}
