// The renderer's frame: the binding of the drawing target, PumpMessages, the
// unit primitives, the dispatcher DrawFractal and the first generator, Koch1.

#include "app/draw_state.h"
#include "generator_util.h"
#include "gl_api.h"
#include "renderer.h"

// ---- Drawing target ------------------------------------------------------------

namespace {

// Swallows every call: the target before anything is bound.
class NullGl final : public GlApi {
public:
    void Viewport(int, int, int, int) override {}
    void ClearColor(float, float, float, float) override {}
    void ClearColorBuffer() override {}
    void LoadIdentity() override {}
    void Ortho(double, double, double, double, double, double) override {}
    void PushMatrix() override {}
    void PopMatrix() override {}
    void Translatef(float, float, float) override {}
    void Rotatef(float, float, float, float) override {}
    void Scalef(float, float, float) override {}
    void Begin(PrimitiveMode) override {}
    void Vertex2f(float, float) override {}
    void End() override {}
    void Color3f(float, float, float) override {}
    void PolygonMode(FaceSet, PolygonFill) override {}
    void LineWidth(float) override {}
};

// Gives CurrentGl an object to point at from the start, so BoundGl needs no null check before the
// first BindGl.
NullGl Sink;
PumpHook Pump = nullptr;
int Running = 0; // the kind DrawFractal is drawing

} // namespace

GlApi* detail::CurrentGl = &Sink;

// Only the address is kept, so the api must stay alive for as long as it is bound.
void BindGl(GlApi& api) { detail::CurrentGl = &api; }
GlApi& BoundGl() { return *detail::CurrentGl; }

// Replaces the hook set before; nullptr turns pumping off.
void SetPumpHook(PumpHook hook) { Pump = hook; }

void PumpMessages()
{
    if (Pump)
        Pump();
}

// ---- Primitives ----------------------------------------------------------------

void DrawUnitSegment()
{
    GlApi& gl = Gl();
    gl.Begin(PrimitiveMode::LineStrip);
    gl.Vertex2f(0.0f, 0.0f);
    gl.Vertex2f(1.0f, 0.0f);
    gl.End();
}

void DrawUnitRiser()
{
    GlApi& gl = Gl();
    gl.Begin(PrimitiveMode::LineStrip);
    gl.Vertex2f(0.0f, 0.0f);
    gl.Vertex2f(0.0f, 1.0f);
    gl.End();
}

// An open strip of two sides, the left and then the top, ending at (1,1) and not at (1,0).
void DrawUnitCorner()
{
    GlApi& gl = Gl();
    gl.Begin(PrimitiveMode::LineStrip);
    gl.Vertex2f(0.0f, 0.0f);
    gl.Vertex2f(0.0f, 1.0f);
    gl.Vertex2f(1.0f, 1.0f);
    gl.End();
}

void DrawTriangle()
{
    GlApi& gl = Gl();
    const auto halfSide = static_cast<float>(DrawState.TriangleHalfSide);
    // Negated at the vertices, so a positive value puts the base below the origin, opposite the
    // apex at (0, 0.5).
    const auto lowY = static_cast<float>(DrawState.TriangleLowY);
    gl.Begin(PrimitiveMode::Triangles);
    gl.Vertex2f(0.0f, 0.5f);
    gl.Vertex2f(halfSide, -lowY);
    gl.Vertex2f(-halfSide, -lowY);
    gl.End();
}

void DrawTriangleOutline()
{
    GlApi& gl = Gl();
    const auto halfSide = static_cast<float>(DrawState.TriangleHalfSide);
    const auto lowY = static_cast<float>(DrawState.TriangleLowY);
    gl.Begin(PrimitiveMode::LineStrip);
    gl.Vertex2f(0.0f, 0.5f);
    gl.Vertex2f(halfSide, -lowY);
    gl.Vertex2f(-halfSide, -lowY);
    // A line strip doesn't close itself: without the apex repeated, the left side would be
    // missing.
    gl.Vertex2f(0.0f, 0.5f);
    gl.End();
}

void DrawUnitSquare()
{
    GlApi& gl = Gl();
    gl.Begin(PrimitiveMode::Quads);
    gl.Vertex2f(0.0f, 0.0f);
    gl.Vertex2f(1.0f, 0.0f);
    gl.Vertex2f(1.0f, 1.0f);
    gl.Vertex2f(0.0f, 1.0f);
    gl.End();
}

// Centred on the origin with side 2. Its vertices run clockwise and DrawUnitSquare's
// counterclockwise; both come out filled because DrawFractal sets the fill mode for front and back
// faces alike.
void DrawFrameSquare()
{
    GlApi& gl = Gl();
    gl.Begin(PrimitiveMode::Quads);
    gl.Vertex2f(-1.0f, -1.0f);
    gl.Vertex2f(-1.0f, 1.0f);
    gl.Vertex2f(1.0f, 1.0f);
    gl.Vertex2f(1.0f, -1.0f);
    gl.End();
}

// ---- Dispatcher ----------------------------------------------------------------

namespace {

// Starts the recursion at level 1, the level at which some generators also shrink or shift the
// whole picture.
void RunGenerator(int kind)
{
    switch (kind) {
    case 1: Koch1(1); break;
    case 2: Koch2(1); break;
    case 3: Koch3(1); break;
    case 4: Tree(1); break;
    case 5: Snowflake(1); break;
    case 6: CantorDust(1); break;
    case 7: Kremlin(1); break;
    case 8: SierpinskiNapkin(1); break;
    // The sign -1 makes the first fold bend left: -1 × -45 gives a turn of +45 degrees.
    case 9: HeighwayDragon(1, -1); break;
    case 10: DragonOut(1); break;
    case 11: DragonIn(1); break;
    case 12: StarOfDavid(1); break;
    case 13: Koch4(1); break;
    case 14: HFractal(1); break;
    case 15: Snowflake2(1); break;
    case 16: Fern(1); break;
    case 17: ArchimedesSpiral(1); break;
    case 18: BinaryTree(1); break;
    case 19: SolarSign1(1); break;
    case 20: SolarSign2(1); break;
    case 21: SolarSign3(1); break;
    default: break; // no such fractal: nothing is drawn
    }
}

} // namespace

void DrawFractal()
{
    GlApi& gl = Gl();
    gl.PolygonMode(FaceSet::FrontAndBack, PolygonFill::Fill);
    gl.LineWidth(2.0f);
    gl.Color3f(0.0f, 0.0f, 1.0f);

    // The first call only sets the fill mode, line width and colour, then returns before Busy is
    // raised, so nothing is drawn and RunningKind stays 0.
    if (!DrawState.FirstPaintDone) {
        DrawState.FirstPaintDone = true;
        return;
    }

    // Copied once, so the base placement, the generator and RunningKind agree even if a handler
    // run by the pump selects another kind during the drawing.
    const int kind = DrawState.FractalKind;
    Running = kind;
    DrawState.Busy = true;
    gl.PushMatrix();
    // Each call multiplies on the right, so the last one issued acts on a point first. For the
    // snowflake (1,0) is scaled to (2,0), turned to (0,2) and moved to (0,1), while (0,0) lands on
    // (0,-1). For the others the same two points land on (1,0) and (-1,0).
    if (kind == 5) {
        // The snowflake stands on its base segment turned upright.
        gl.Translatef(0.0f, -1.0f, 0.0f);
        gl.Rotatef(90.0f, 0.0f, 0.0f, 1.0f);
    } else {
        gl.Translatef(-1.0f, 0.0f, 0.0f);
    }
    gl.Scalef(2.0f, 2.0f, 1.0f);
    RunGenerator(kind);
    // Balances the push above, so the next paint starts from the matrix this one found.
    gl.PopMatrix();
    DrawState.Busy = false;
    Running = 0;
}

// Busy decides, so a kind is reported only between the start and the end of a drawing, for
// instance to a handler called by the pump.
int RunningKind() { return DrawState.Busy ? Running : 0; }

// ---- Koch1 (kind 1) --------------------------------------------------------------

// Each segment becomes four of a third of its length, the middle two forming a
// 60-degree peak on the left; AngleOffset is added to each of the three turns.
void Koch1(int level)
{
    // Handlers run before this call pushes or reads anything, so a change they make to the drawing
    // state already acts on its children.
    PumpMessages();
    GlApi& gl = Gl();
    gl.PushMatrix();
    // From here one unit is a third of the base, so each Translatef by 1 moves to the end of the
    // segment just drawn. At Depth 2 the four children each draw four leaves, 16 segments in all.
    gl.Scalef(0.33333334f, 0.33333334f, 1.0f);
    ChildStep<Koch1>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    // Turns add up along the chain. With offset 0 the four headings are 0, 60, -60 and 0, and the
    // chain ends at the base's end. With offset 10 they are 0, 70, -40 and 30, so the end drifts
    // off the base.
    RotateZ(60.0 + DrawState.AngleOffset);
    ChildStep<Koch1>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(-120.0 + DrawState.AngleOffset);
    ChildStep<Koch1>(level);
    gl.Translatef(1.0f, 0.0f, 0.0f);
    RotateZ(60.0 + DrawState.AngleOffset);
    ChildStep<Koch1>(level);
    gl.PopMatrix();
}
