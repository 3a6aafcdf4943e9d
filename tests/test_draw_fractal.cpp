// The renderer's frame on the Recorder: the unit primitives, DrawFractal, and
// what every kind shares: where its base is placed, when it pumps, and how a
// drawing ends, also when it is left by an exception.
//
//   The primitives
//   DrawFractal: the first call, Busy, kinds outside the menu
//   The table of kinds: the generator, the base placement, the pumps, exceptions
//   Two contexts drawing at once, on two threads

#include "call_log.h"
#include "render/fractals.h"
#include "render_fixture.h"

#include <algorithm>
#include <cmath>
#include <latch>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using test::ExpectVertices;
using test::RenderTest;

namespace {

using Figure = std::vector<std::vector<Vec2>>; // the vertices of each primitive, in order

// The segments of a chain of points, each drawn on its own.
Figure Chain(const std::vector<Vec2>& points)
{
    Figure f;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        f.push_back({points[i], points[i + 1]});
    return f;
}

} // namespace

// ---- The primitives ----------------------------------------------------------------

TEST_F(RenderTest, PrimitivesHaveTheirFixedVertices)
{
    struct Case {
        void (*draw)();
        PrimitiveMode mode;
        std::vector<Vec2> vertices;
    };
    const float h = 0.4330127f;
    const Case cases[] = {
        {DrawUnitSegment, PrimitiveMode::LineStrip, {{0, 0}, {1, 0}}},
        {DrawUnitRiser, PrimitiveMode::LineStrip, {{0, 0}, {0, 1}}},
        {DrawUnitCorner, PrimitiveMode::LineStrip, {{0, 0}, {0, 1}, {1, 1}}},
        {DrawTriangle, PrimitiveMode::Triangles, {{0, 0.5f}, {h, -0.25f}, {-h, -0.25f}}},
        {DrawTriangleOutline,
         PrimitiveMode::LineStrip,
         {{0, 0.5f}, {h, -0.25f}, {-h, -0.25f}, {0, 0.5f}}},
        {DrawUnitSquare, PrimitiveMode::Quads, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {DrawFrameSquare, PrimitiveMode::Quads, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}},
    };
    for (const Case& c : cases) {
        recorder.ClearRecording();
        c.draw();
        ASSERT_EQ(recorder.Primitives().size(), 1u);
        EXPECT_EQ(recorder.Primitives()[0].mode, c.mode);
        ExpectVertices(recorder.Primitives()[0], c.vertices);
    }
}

// ---- DrawFractal -------------------------------------------------------------------

TEST_F(RenderTest, FirstCallDrawsNothingAndLaterCallsDraw)
{
    DrawState.FirstPaintDone = false;
    recorder.PolygonMode(FaceSet::FrontAndBack, PolygonFill::Line);
    recorder.LineWidth(5.0f);
    recorder.Color3f(1.0f, 1.0f, 1.0f);
    DrawFractal(drawing);
    EXPECT_TRUE(DrawState.FirstPaintDone);
    EXPECT_EQ(recorder.PrimitiveCount(), 0u);
    EXPECT_EQ(recorder.MaxStackDepth(), 1);
    EXPECT_FALSE(DrawState.Busy);
    // It still set the drawing state every drawing starts from.
    EXPECT_EQ(recorder.FrontMode(), PolygonFill::Fill);
    EXPECT_EQ(recorder.BackMode(), PolygonFill::Fill);
    EXPECT_EQ(recorder.CurrentLineWidth(), 2.0f);
    EXPECT_EQ(recorder.CurrentColor(), (Rgb{0, 0, 1}));

    DrawFractal(drawing);
    EXPECT_EQ(recorder.PrimitiveCount(), 4u);
}

TEST_F(RenderTest, KindsOutsideTheMenuDrawNothingAndStayBalanced)
{
    for (int kind : {0, 22, -1}) {
        SCOPED_TRACE(kind);
        DrawState.FractalKind = kind;
        recorder.ClearRecording();
        DrawFractal(drawing);
        EXPECT_EQ(recorder.PrimitiveCount(), 0u);
        EXPECT_FALSE(DrawState.Busy);
        EXPECT_EQ(recorder.MaxStackDepth(), 2); // DrawFractal's own push and pop still happen
    }
}

TEST_F(RenderTest, BusyOnlyWhileTheGeneratorRuns)
{
    bool busyInside = false;
    int runningInside = 0;
    DrawState.FractalKind = 2;
    test::OnPump = [&](int) {
        busyInside = DrawState.Busy;
        runningInside = RunningKind(drawing);
    };
    EXPECT_EQ(RunningKind(drawing), 0);
    DrawFractal(drawing);
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(runningInside, 2);
    EXPECT_FALSE(DrawState.Busy);
    EXPECT_EQ(RunningKind(drawing), 0);
}

TEST_F(RenderTest, MatrixIsUnchangedAfterEveryKind)
{
    recorder.Translatef(0.25f, -0.5f, 0.0f);
    const Matrix4 before = recorder.Top();
    for (const FractalInfo& f : Fractals) {
        SCOPED_TRACE(f.Kind);
        DrawState.FractalKind = f.Kind;
        DrawState.Depth = 3;
        DrawFractal(drawing);
        EXPECT_EQ(recorder.StackDepth(), 1);
        EXPECT_EQ(recorder.Top(), before);
    }
}

// ---- The table of kinds ------------------------------------------------------------

namespace {

// A kind, the generator that draws it, called as DrawFractal calls it, and, where
// one is known, its picture in the world at a small depth.
struct KindRow {
    int kind;
    const char* generator;
    void (*draw)();
    int worldDepth = 0;
    Figure world = {};
};

// clang-format off
const KindRow Kinds[] = {
    {1, "Koch1", [] { Koch1(1); }, 1,
     Chain({{-1, 0}, {-0.3333f, 0}, {0, 0.5774f}, {0.3333f, 0}, {1, 0}})},
    {2, "Koch2", [] { Koch2(1); }, 1,
     Chain({{-1, 0}, {-0.3333f, 0}, {-0.3333f, 0.4444f}, {0.3333f, 0.4444f}, {0.3333f, 0},
            {1, 0}})},
    {3, "Koch3", [] { Koch3(1); }},
    {4, "Tree", [] { Tree(1); }},
    // Upright: the arms point up-left, up-right and straight down.
    {5, "Snowflake", [] { Snowflake(1); }, 1,
     {{{0, 0}, {-0.866f, 0.5f}}, {{0, 0}, {0.866f, 0.5f}}, {{0, 0}, {0, -1}}}},
    {6, "CantorDust", [] { CantorDust(1); }},
    // The walls rise to 0.5333 and the notch dips to 0.3409 on the y axis.
    {7, "Kremlin", [] { Kremlin(1); }, 1,
     Chain({{-1, 0}, {-0.3333f, 0}, {-0.3333f, 0.5333f}, {0, 0.3409f}, {0.3333f, 0.5333f},
            {0.3333f, 0}, {1, 0}})},
    {8, "SierpinskiNapkin", [] { SierpinskiNapkin(1); }},
    // The dragons' base runs from -0.5 to 0.5.
    {9, "HeighwayDragon", [] { HeighwayDragon(1, -1); }, 1,
     Chain({{-0.5f, 0}, {0, 0.5f}, {0.5f, 0}})},
    {10, "DragonOut", [] { DragonOut(1); }, 1, Chain({{-0.5f, 0}, {0, 0.5f}, {0.5f, 0}})},
    {11, "DragonIn", [] { DragonIn(1); }, 1, Chain({{-0.5f, 0}, {0, -0.5f}, {0.5f, 0}})},
    {12, "StarOfDavid", [] { StarOfDavid(1); }},
    {13, "Koch4", [] { Koch4(1); }, 1,
     Chain({{-0.9f, 0}, {-0.18f, -0.36f}, {0.18f, 0.36f}, {0.9f, 0}})},
    // The central bar.
    {14, "HFractal", [] { HFractal(1); }, 1, {{{0, 0}, {0.2836f, 0}}, {{0, 0}, {-0.2836f, 0}}}},
    {15, "Snowflake2", [] { Snowflake2(1); }},
    // The first piece of the stem, from (-0.8, -0.4).
    {16, "Fern", [] { Fern(1); }, 2, {{{-0.8f, -0.4f}, {-0.5457f, -0.1866f}}}},
    // The golden rectangle.
    {17, "ArchimedesSpiral", [] { ArchimedesSpiral(1); }, 1,
     {{{-0.96f, -0.6f}, {-0.96f, 0.6f}, {0.9816f, 0.6f}, {0.9816f, -0.6f}}}},
    // The trunk.
    {18, "BinaryTree", [] { BinaryTree(1); }, 1,
     {{{-0.16f, -0.8f}, {0.18f, -0.8f}, {0.18f, -0.46f}, {-0.16f, -0.46f}}}},
    {19, "SolarSign1", [] { SolarSign1(1); }},
    {20, "SolarSign2", [] { SolarSign2(1); }},
    {21, "SolarSign3", [] { SolarSign3(1); }},
};
// clang-format on

void PrintTo(const KindRow& row, std::ostream* os) { *os << row.generator; }

// Where DrawFractal's base transform puts the point (x, y) of the generator's
// frame: lying, the base (0,0)-(1,0) on (-1,0)-(1,0); upright, on (0,-1)-(0,1).
Vec2 Place(BasePlacement base, Vec2 v)
{
    return base == BasePlacement::Upright ? Vec2{-2 * v.y, 2 * v.x - 1}
                                          : Vec2{2 * v.x - 1, 2 * v.y};
}

class KindTable : public RenderTest, public ::testing::WithParamInterface<KindRow> {
protected:
    // The row's generator in its own frame, from the state DrawFractal sets.
    std::vector<RecordedPrimitive> DrawInItsFrame(int depth)
    {
        recorder.PolygonMode(FaceSet::FrontAndBack, PolygonFill::Fill);
        recorder.LineWidth(2.0f);
        recorder.Color3f(0.0f, 0.0f, 1.0f);
        return DrawUnit(GetParam().draw, depth);
    }

    std::vector<RecordedPrimitive> DrawInTheWorld(int depth)
    {
        DrawState.FractalKind = GetParam().kind;
        DrawState.Depth = depth;
        recorder.ClearRecording();
        DrawFractal(drawing);
        return recorder.Primitives();
    }

    const FractalInfo& Info() const
    {
        const FractalInfo* info = FindFractal(GetParam().kind);
        EXPECT_NE(info, nullptr);
        return *info;
    }
};

} // namespace

// DrawFractal draws the kind with its own generator, placed as the table's row
// says; only the snowflake stands upright.
TEST_P(KindTable, DrawFractalPlacesTheGeneratorByTheBaseOfItsRow)
{
    const KindRow& row = GetParam();
    const BasePlacement base = Info().Base;
    EXPECT_EQ(base, row.kind == 5 ? BasePlacement::Upright : BasePlacement::Lying);

    for (int depth = 1; depth <= 3; ++depth) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        const auto unit = DrawInItsFrame(depth);
        const auto world = DrawInTheWorld(depth);
        ASSERT_EQ(world.size(), unit.size());
        for (std::size_t i = 0; i < world.size(); ++i) {
            SCOPED_TRACE("primitive " + std::to_string(i));
            std::vector<Vec2> placed;
            for (const Vec2& v : unit[i].vertices)
                placed.push_back(Place(base, v));
            ExpectVertices(world[i], placed);
            EXPECT_EQ(world[i].mode, unit[i].mode);
            EXPECT_EQ(world[i].color, unit[i].color);
            EXPECT_EQ(world[i].frontMode, unit[i].frontMode);
            EXPECT_EQ(world[i].backMode, unit[i].backMode);
            EXPECT_EQ(world[i].lineWidth, 2.0f);
        }
    }

    if (row.worldDepth > 0) {
        SCOPED_TRACE("in the world at depth " + std::to_string(row.worldDepth));
        const auto world = DrawInTheWorld(row.worldDepth);
        ASSERT_EQ(world.size(), row.world.size());
        for (std::size_t i = 0; i < world.size(); ++i)
            ExpectVertices(world[i], row.world[i]);
    }
}

// Every generator lets events through as the very first thing of every call,
// before anything is drawn or pushed: kinds 15 to 21 too, so that none of
// their drawings, years long at the depth limit, holds the window.
TEST_P(KindTable, PumpsFirstThingInEveryCall)
{
    const KindRow& row = GetParam();

    test::CallLog log(recorder);
    drawing.Bind(log);
    test::OnPump = [&log](int) { log.Mark("Pump"); };
    DrawUnit(row.draw, 3);
    const std::vector<std::string>& calls = log.calls;
    const auto pumpCount = std::count(calls.begin(), calls.end(), "Pump");
    EXPECT_EQ(pumpCount, test::PumpCount);
    ASSERT_GT(pumpCount, 1);
    EXPECT_EQ(calls.front(), "Pump"); // not even a colour comes first
    // Just before a call's pump comes its caller's last step, never the push
    // that opens the call itself.
    for (std::size_t i = 1; i < calls.size(); ++i) {
        if (calls[i] == "Pump") {
            EXPECT_NE(calls[i - 1], "Push") << "pump at call " << i;
        }
    }
}

// A drawing left by an exception, from the pump or from the drawing target (as
// the exporter stops one), leaves the state as a finished drawing does: not
// busy, no running kind, the matrix stack as on entry; the next one is whole.
TEST_P(KindTable, ADrawingLeftByAnExceptionLeavesNoTrace)
{
    const KindRow& row = GetParam();
    struct Stop {};
    // Entries of the paint below the drawing, with a matrix of their own.
    recorder.PushMatrix();
    recorder.Translatef(0.25f, -0.5f, 0.0f);
    recorder.PushMatrix();
    const int entryDepth = recorder.StackDepth();
    const Matrix4 entryTop = recorder.Top();
    const std::size_t whole = DrawInTheWorld(4).size();

    test::CallLog log(recorder);
    drawing.Bind(log);
    enum class From { Pump, Target };
    for (const From from : {From::Pump, From::Target}) {
        SCOPED_TRACE(from == From::Pump ? "thrown from the pump" : "thrown from the target");
        int runningInside = 0;
        bool busyInside = false;
        int begins = 0;
        const auto stop = [&] {
            runningInside = RunningKind(drawing);
            busyInside = DrawState.Busy;
            throw Stop{};
        };
        test::PumpCount = 0;
        if (from == From::Pump)
            test::OnPump = [&](int n) {
                if (n == 3)
                    stop();
            };
        else
            log.beforeCall = [&](const std::string& call) {
                if (call == "Begin" && ++begins == 3)
                    stop();
            };
        DrawState.FractalKind = row.kind;
        DrawState.Depth = 4;
        recorder.ClearRecording();
        EXPECT_THROW(DrawFractal(drawing), Stop);
        test::OnPump = nullptr;
        log.beforeCall = nullptr;

        EXPECT_EQ(runningInside, row.kind);
        EXPECT_TRUE(busyInside);
        EXPECT_FALSE(DrawState.Busy);
        EXPECT_EQ(RunningKind(drawing), 0);
        EXPECT_EQ(recorder.StackDepth(), entryDepth);
        EXPECT_EQ(recorder.Top(), entryTop);
        EXPECT_FALSE(recorder.StackUnderflowed());

        EXPECT_EQ(DrawInTheWorld(4).size(), whole);
        EXPECT_EQ(recorder.StackDepth(), entryDepth);
    }
    recorder.PopMatrix();
    recorder.PopMatrix();
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindTable, ::testing::ValuesIn(Kinds),
                         [](const auto& row) { return std::string(row.param.generator); });

// ---- Two contexts at once ----------------------------------------------------------

namespace {

// Each drawing waits at its first pump until the other has begun, and lets
// the other thread run at every pump after: the two drawings overlap from
// start to end.
std::latch* BothBegun = nullptr;
thread_local int PumpsOnThisThread = 0;

void PumpBesideTheOther()
{
    if (++PumpsOnThisThread == 1)
        BothBegun->arrive_and_wait();
    std::this_thread::yield();
}

struct KochDrawing {
    int depth;
    double angle;

    // Koch 1 drawn by a context of its own, as the exporter draws.
    std::vector<RecordedPrimitive> Draw(PumpHook pump) const
    {
        Recorder recorder;
        DrawingContext context;
        InitDrawState(context.State);
        context.State.FirstPaintDone = true;
        context.State.FractalKind = 1;
        context.State.Depth = depth;
        context.State.AngleOffset = angle;
        context.Pump = pump;
        context.Bind(recorder);
        DrawFractal(context);
        EXPECT_FALSE(context.State.Busy);
        return recorder.Primitives();
    }
};

void ExpectSameDrawing(const std::vector<RecordedPrimitive>& got,
                       const std::vector<RecordedPrimitive>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].vertices.size(), want[i].vertices.size());
        for (std::size_t v = 0; v < got[i].vertices.size(); ++v) {
            EXPECT_EQ(got[i].vertices[v].x, want[i].vertices[v].x) << "primitive " << i;
            EXPECT_EQ(got[i].vertices[v].y, want[i].vertices[v].y) << "primitive " << i;
        }
        EXPECT_EQ(got[i].stackDepth, want[i].stackDepth);
    }
}

} // namespace

// Two contexts draw Koch 1 at once on two threads, at different depths and
// angles, each into a recorder of its own: each gets the drawing it gets
// alone. Nothing of one drawing reaches the other.
TEST(DrawingContexts, TwoDrawAtOnceOnTwoThreads)
{
    const KochDrawing first{.depth = 6, .angle = 0.0};
    const KochDrawing second{.depth = 5, .angle = 10.0};
    const std::vector<RecordedPrimitive> firstAlone = first.Draw(nullptr);
    const std::vector<RecordedPrimitive> secondAlone = second.Draw(nullptr);
    ASSERT_EQ(firstAlone.size(), 4096u);
    ASSERT_EQ(secondAlone.size(), 1024u);

    std::latch bothBegun(2);
    BothBegun = &bothBegun;
    std::vector<RecordedPrimitive> firstBeside;
    std::vector<RecordedPrimitive> secondBeside;
    {
        std::jthread one([&] { firstBeside = first.Draw(PumpBesideTheOther); });
        std::jthread two([&] { secondBeside = second.Draw(PumpBesideTheOther); });
    }
    BothBegun = nullptr;
    ExpectSameDrawing(firstBeside, firstAlone);
    ExpectSameDrawing(secondBeside, secondAlone);
}
