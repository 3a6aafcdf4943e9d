// PaintView on the Recorder, with no display: the order of the paint's calls
// and what each draws, for the viewer's view, the exporter's variants and a
// drawing area with no room.

#include "call_log.h"
#include "render/paint.h"
#include "render_fixture.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

using test::ExpectVertices;

namespace {

// The calls that give the paint its shape: where it draws, what it clears,
// the matrix steps and the primitives. The state calls between them are read
// from the primitives the Recorder keeps.
std::vector<std::string> Outline(const std::vector<std::string>& calls)
{
    std::vector<std::string> outline;
    for (const std::string& c : calls)
        if (c != "ClearColor" && c != "PolygonMode" && c != "Color" && c != "LineWidth" &&
            c != "Vertex" && c != "End")
            outline.push_back(c);
    return outline;
}

// Koch1 at depth 1 in the world: the base segment from (-1, 0) to (1, 0).
const std::vector<Vec2> Koch1World = {{-1, 0}, {-0.3333f, 0}, {0, 0.5774f}, {0.3333f, 0}, {1, 0}};

// The start window -2..2, top 2, over a drawing area of 280 by 231: its
// bottom is at 2 - 4 × 231 / 280 = -1.3. The projection maps it onto -1..1.
Vec2 Projected(Vec2 world)
{
    const float left = -2, right = 2, bottom = -1.3f, top = 2;
    return {2 * (world.x - left) / (right - left) - 1, 2 * (world.y - bottom) / (top - bottom) - 1};
}

bool SameColor(const Rgb& rgb, const Rgba& rgba)
{
    return rgb.r == rgba.r && rgb.g == rgba.g && rgb.b == rgba.b;
}

struct PaintRow {
    const char* name;
    bool panel;
    bool project;
    bool firstPaintDone;
    Rgba clear;
    // The outline up to the projection (or up to where the fractal begins).
    std::vector<std::string> opening;
};

void PrintTo(const PaintRow& row, std::ostream* os) { *os << row.name; }

class PaintTest : public test::RenderTest, public ::testing::WithParamInterface<PaintRow> {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        SetClientSize(DrawState, 300, 281); // the drawing area of 280 by 231
        drawing.Bind(log);
    }

    test::CallLog log{recorder};
};

} // namespace

TEST_P(PaintTest, PaintsTheViewInOrder)
{
    const PaintRow& row = GetParam();
    DrawState.FirstPaintDone = row.firstPaintDone;
    PaintView(drawing, {.viewport = DrawingAreaInDevicePixels(DrawState, 1.0),
                        .clear = row.clear,
                        .panel = row.panel,
                        .project = row.project});

    // The order: viewport, clear, panel, projection, then the fractal inside
    // the paint's own push.
    const std::vector<std::string> outline = Outline(log.calls);
    ASSERT_GE(outline.size(), row.opening.size());
    EXPECT_EQ(std::vector<std::string>(outline.begin(),
                                       outline.begin() + static_cast<long>(row.opening.size())),
              row.opening);
    const std::vector<std::string> rest(outline.begin() + static_cast<long>(row.opening.size()),
                                        outline.end());
    if (row.firstPaintDone) {
        ASSERT_GE(rest.size(), 3u);
        EXPECT_EQ(rest.front(), "Push"); // DrawFractal's
        EXPECT_EQ(rest[rest.size() - 2], "Pop");
    } else {
        EXPECT_EQ(rest, std::vector<std::string>{"Pop"}); // the first paint draws no fractal
    }
    EXPECT_EQ(outline.back(), "Pop");
    EXPECT_EQ(std::count(outline.begin(), outline.end(), "Ortho"), row.project ? 1 : 0);

    // The clear covers the target once, in the colour asked for, set before it.
    EXPECT_EQ(recorder.LastViewport(), (std::array<int, 4>{10, 10, 280, 231}));
    EXPECT_EQ(recorder.ClearCount(), 1);
    EXPECT_EQ(recorder.LastClearColor(),
              (std::array<float, 4>{row.clear.r, row.clear.g, row.clear.b, row.clear.a}));
    const auto clearColor = std::find(log.calls.begin(), log.calls.end(), "ClearColor");
    EXPECT_LT(clearColor, std::find(log.calls.begin(), log.calls.end(), "Clear"));

    // The world window is completed, and projected when asked.
    EXPECT_EQ(DrawState.WorldBottom, -1.3f);
    if (row.project) {
        EXPECT_EQ(recorder.LastOrtho(), (std::array<double, 6>{-2, 2, -1.3f, 2, -1, 1}));
    }

    const auto& prims = recorder.Primitives();
    std::size_t next = 0;
    if (row.panel) {
        // The frame square, a back face, filled light grey over the drawing
        // area; then its black outline, 3 pixels wide, just inside the edges.
        ASSERT_GE(prims.size(), 2u);
        const std::vector<Vec2> square = {
            {-0.999f, -0.999f}, {-0.999f, 0.999f}, {0.999f, 0.999f}, {0.999f, -0.999f}};
        const RecordedPrimitive& fill = prims[0];
        EXPECT_EQ(fill.mode, PrimitiveMode::Quads);
        EXPECT_EQ(fill.backMode, PolygonFill::Fill);
        EXPECT_EQ(fill.frontMode, PolygonFill::Line);
        EXPECT_TRUE(SameColor(fill.color, PanelGrey));
        EXPECT_EQ(fill.color, (Rgb{0.95f, 0.95f, 0.95f}));
        ExpectVertices(fill, square);
        const RecordedPrimitive& frame = prims[1];
        EXPECT_EQ(frame.mode, PrimitiveMode::Quads);
        EXPECT_EQ(frame.backMode, PolygonFill::Line);
        EXPECT_EQ(frame.frontMode, PolygonFill::Line);
        EXPECT_EQ(frame.color, (Rgb{0, 0, 0}));
        EXPECT_EQ(frame.lineWidth, 3.0f);
        ExpectVertices(frame, square);
        next = 2;
    }

    if (row.firstPaintDone) {
        // Koch1 at depth 1: four blue segments, two pixels wide, one push below
        // the paint's and DrawFractal's.
        ASSERT_EQ(prims.size(), next + 4);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE("segment " + std::to_string(i));
            const RecordedPrimitive& p = prims[next + i];
            const Vec2 a = Koch1World[i], b = Koch1World[i + 1];
            ExpectVertices(p, row.project ? std::vector<Vec2>{Projected(a), Projected(b)}
                                          : std::vector<Vec2>{a, b});
            EXPECT_EQ(p.color, (Rgb{0, 0, 1}));
            EXPECT_EQ(p.lineWidth, 2.0f);
            EXPECT_EQ(p.stackDepth, 4);
        }
    } else {
        EXPECT_EQ(prims.size(), next);
        EXPECT_TRUE(DrawState.FirstPaintDone);
    }

    // The matrix and the stack as before the paint: the identity, one entry.
    EXPECT_EQ(recorder.StackDepth(), 1);
    EXPECT_EQ(recorder.Top(), (Matrix4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    EXPECT_FALSE(DrawState.Busy);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Views, PaintTest,
    ::testing::Values(
        PaintRow{"viewer", true, true, true, BackgroundGrey,
                 {"Viewport", "Clear", "LoadIdentity", "Push", "Scale", "Begin", "Begin", "Pop",
                  "Push", "Ortho"}},
        PaintRow{"first_paint", true, true, false, BackgroundGrey,
                 {"Viewport", "Clear", "LoadIdentity", "Push", "Scale", "Begin", "Begin", "Pop",
                  "Push", "Ortho"}},
        // The exporter's picture: the panel's grey, no frame.
        PaintRow{"without_panel", false, true, true, PanelGrey,
                 {"Viewport", "Clear", "LoadIdentity", "Push", "Ortho"}},
        PaintRow{"without_projection", true, false, true, BackgroundGrey,
                 {"Viewport", "Clear", "LoadIdentity", "Push", "Scale", "Begin", "Begin", "Pop",
                  "Push"}},
        // The exporter's SVG: transparent, and the lines in world coordinates.
        PaintRow{"transparent_in_the_world", false, false, true, Transparent,
                 {"Viewport", "Clear", "LoadIdentity", "Push"}}),
    [](const auto& row) { return std::string(row.param.name); });
// clang-format on

namespace {

struct EmptyRow {
    const char* name;
    int clientWidth, clientHeight;
};

void PrintTo(const EmptyRow& row, std::ostream* os) { *os << row.name; }

class EmptyAreaTest : public test::RenderTest, public ::testing::WithParamInterface<EmptyRow> {};

} // namespace

// With no drawing area the paint only clears: no viewport, no panel, no
// fractal, and the world window as it was.
TEST_P(EmptyAreaTest, OnlyClears)
{
    const EmptyRow& row = GetParam();
    SetClientSize(DrawState, row.clientWidth, row.clientHeight);
    DrawState.WorldBottom = 0.5f; // whatever the last paint left
    DrawState.FirstPaintDone = false;
    test::CallLog log(recorder);
    drawing.Bind(log);
    PaintView(drawing, {.viewport = DrawingAreaInDevicePixels(DrawState, 1.0)});

    EXPECT_EQ(log.calls, (std::vector<std::string>{"ClearColor", "Clear"}));
    EXPECT_EQ(recorder.LastClearColor(), (std::array<float, 4>{0.9f, 0.9f, 0.9f, 1.0f}));
    EXPECT_EQ(recorder.PrimitiveCount(), 0u);
    EXPECT_EQ(DrawState.WorldLeft, -2.0f);
    EXPECT_EQ(DrawState.WorldRight, 2.0f);
    EXPECT_EQ(DrawState.WorldTop, 2.0f);
    EXPECT_EQ(DrawState.WorldBottom, 0.5f);
    EXPECT_FALSE(DrawState.FirstPaintDone); // the renderer was not called
}

INSTANTIATE_TEST_SUITE_P(Sizes, EmptyAreaTest,
                         ::testing::Values(EmptyRow{"no_height", 300, 50},
                                           EmptyRow{"below_no_height", 300, 40},
                                           EmptyRow{"no_width", 20, 281},
                                           EmptyRow{"below_no_width", 10, 281}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(DrawingArea, InDevicePixels)
{
    // The margins and the view size of a 300 by 281 client area, in logical
    // pixels times the device pixel ratio.
    TDrawState DrawState{};
    InitDrawState(DrawState);
    SetClientSize(DrawState, 300, 281);
    struct Row {
        double ratio;
        std::array<int, 4> area;
    };
    for (const Row row : {Row{1.0, {10, 10, 280, 231}}, Row{2.0, {20, 20, 560, 462}},
                          Row{3.0, {30, 30, 840, 693}}}) {
        SCOPED_TRACE(row.ratio);
        const PixelRect r = DrawingAreaInDevicePixels(DrawState, row.ratio);
        EXPECT_EQ((std::array<int, 4>{r.x, r.y, r.width, r.height}), row.area);
    }
}
