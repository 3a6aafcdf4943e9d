// The renderer's frame: PumpMessages and the dispatcher DrawFractal, which
// looks the generator up in the fractal table.

#include "core/draw_state.h"
#include "drawing_context.h"
#include "fractals.h"
#include "gl_api.h"
#include "progress.h"
#include "renderer.h"

void PumpMessages()
{
    if (const PumpHook pump = Drawing().Pump)
        pump();
}

namespace {

// Not busy, no running kind, no progress: a drawing has ended, however.
void EndDrawing(DrawingContext& c)
{
    EndProgress(c);
    c.State.Busy = false;
    c.Running = 0;
}

void DrawGenerator(DrawingContext& c, GlApi& gl, const FractalInfo* fractal)
{
    if (c.DrawingStarts)
        c.DrawingStarts();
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

} // namespace

void DrawFractal(DrawingContext& c)
{
    const CurrentDrawing current(c);
    GlApi& gl = *c.Target;
    gl.PolygonMode(FaceSet::FrontAndBack, PolygonFill::Fill);
    gl.LineWidth(2.0f);
    gl.Color3f(0.0f, 0.0f, 1.0f);

    if (!c.State.FirstPaintDone) {
        c.State.FirstPaintDone = true;
        return;
    }

    const FractalInfo* fractal = FindDrawable(c.State.FractalKind);
    const int entryDepth = gl.ModelViewStackDepth();
    c.Running = c.State.FractalKind;
    c.State.Busy = true;
    StartProgress(c, c.Deep.Drawing ? DeepFollowedLevel(c) : c.State.Depth);
    try {
        DrawGenerator(c, gl, fractal);
    } catch (...) {
        // Stopped from inside (the exporter's stop, say): the stack as it
        // was on entry, and the drawing over as a finished one is.
        while (gl.ModelViewStackDepth() > entryDepth)
            gl.PopMatrix();
        EndDrawing(c);
        throw;
    }
    EndDrawing(c);
}

int RunningKind(const DrawingContext& c) { return c.State.Busy ? c.Running : 0; }
