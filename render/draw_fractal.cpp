// The renderer's frame: the binding of the drawing target, PumpMessages and
// the dispatcher DrawFractal, which looks the generator up in the fractal table.

#include "core/draw_state.h"
#include "fractals.h"
#include "gl_api.h"
#include "progress.h"
#include "renderer.h"

#include <exception>
#include <utility>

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
    int ModelViewStackDepth() override { return 1; }
};

NullGl Sink;
PumpHook Pump = nullptr;
PumpHook DrawingStarts = nullptr;
int Running = 0; // the kind DrawFractal is drawing

} // namespace

GlApi* detail::CurrentGl = &Sink;

void BindGl(GlApi& api) { detail::CurrentGl = &api; }
GlApi& BoundGl() { return *detail::CurrentGl; }

PumpHook SetPumpHook(PumpHook hook) { return std::exchange(Pump, hook); }
void SetDrawingStartHook(PumpHook hook) { DrawingStarts = hook; }

void PumpMessages()
{
    if (Pump)
        Pump();
}

PumpPause::PumpPause() : pump_(Pump), drawingStarts_(DrawingStarts)
{
    Pump = nullptr;
    DrawingStarts = nullptr;
}

PumpPause::~PumpPause()
{
    Pump = pump_;
    DrawingStarts = drawingStarts_;
}

// ---- Dispatcher ----------------------------------------------------------------

namespace {

// Marks a drawing as running for as long as it lives. A drawing left by an
// exception (an exporter stopping it, say) leaves the state as a finished one
// does: not busy, no running kind, the matrix stack as it was on entry.
class RunningDrawing {
public:
    RunningDrawing(GlApi& gl, int kind)
        : gl_(gl), entryDepth_(gl.ModelViewStackDepth()), exceptions_(std::uncaught_exceptions())
    {
        Running = kind;
        DrawState.Busy = true;
        StartProgress(kind, DrawState.Depth);
    }
    ~RunningDrawing()
    {
        if (std::uncaught_exceptions() > exceptions_)
            while (gl_.ModelViewStackDepth() > entryDepth_)
                gl_.PopMatrix();
        EndProgress();
        DrawState.Busy = false;
        Running = 0;
    }
    RunningDrawing(const RunningDrawing&) = delete;
    RunningDrawing& operator=(const RunningDrawing&) = delete;

private:
    GlApi& gl_;
    int entryDepth_;
    int exceptions_;
};

} // namespace

void DrawFractal()
{
    GlApi& gl = Gl();
    gl.PolygonMode(FaceSet::FrontAndBack, PolygonFill::Fill);
    gl.LineWidth(2.0f);
    gl.Color3f(0.0f, 0.0f, 1.0f);

    if (!DrawState.FirstPaintDone) {
        DrawState.FirstPaintDone = true;
        return;
    }

    const FractalInfo* fractal = FindDrawable(DrawState.FractalKind);
    const RunningDrawing running(gl, DrawState.FractalKind);
    if (DrawingStarts)
        DrawingStarts();
    gl.PushMatrix();
    const BasePlacement base = fractal ? fractal->Base : BasePlacement::Lying;
    if (base != BasePlacement::World) {
        if (base == BasePlacement::Upright) {
            gl.Translatef(0.0f, -1.0f, 0.0f);
            gl.Rotatef(90.0f, 0.0f, 0.0f, 1.0f);
        } else {
            gl.Translatef(-1.0f, 0.0f, 0.0f);
        }
        gl.Scalef(2.0f, 2.0f, 1.0f);
    }
    if (fractal)
        fractal->Generator(1);
    gl.PopMatrix();
}

int RunningKind() { return DrawState.Busy ? Running : 0; }
