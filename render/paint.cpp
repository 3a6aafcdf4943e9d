/*
 * Paints one view by clearing the target, drawing the panel under the identity matrix, then
 * multiplying the projection onto the same matrix stack and drawing the fractal on top. Endless
 * zoom differs in the window it projects and in the start and end calls around the fractal. A
 * helper converts the logical margins and view size to device pixels.
 */
#include "paint.h"

#include "core/draw_state.h"
#include "drawing_context.h"
#include "gl_api.h"
#include "renderer.h"

PixelRect DrawingAreaInDevicePixels(const TDrawState& s, double devicePixelRatio)
{
    const auto device = [devicePixelRatio](int logical) {
        return ToDevicePixels(logical, devicePixelRatio);
    };
    return {device(s.MarginLeft), device(s.MarginBottom), device(s.ViewWidth),
            device(s.ViewHeight)};
}

namespace {

// The panel: light grey, framed in black. The frame square is wound
// clockwise, a back face, so filling back faces fills it.
void DrawPanel(GlApi& gl)
{
    gl.PolygonMode(FaceSet::FrontAndBack, PolygonFill::Line);
    gl.Color3f(FrameBlack.r, FrameBlack.g, FrameBlack.b);
    gl.LineWidth(3.0f);
    gl.PushMatrix();
    // Corners at 1 come to 0.999, just inside the edge of the viewport.
    gl.Scalef(0.999f, 0.999f, 0.999f);
    gl.PolygonMode(FaceSet::Back, PolygonFill::Fill);
    gl.Color3f(PanelGrey.r, PanelGrey.g, PanelGrey.b);
    DrawFrameSquare();
    // The outline goes over the fill. The pop below restores only the matrix, so line mode, black
    // and width 3 outlast this function.
    gl.PolygonMode(FaceSet::FrontAndBack, PolygonFill::Line);
    gl.Color3f(FrameBlack.r, FrameBlack.g, FrameBlack.b);
    DrawFrameSquare();
    gl.PopMatrix();
}

} // namespace

void PaintView(DrawingContext& c, const ViewPaint& view)
{
    // DrawFrameSquare takes no target and draws through the current context, so this comes first.
    const CurrentDrawing current(c);
    TDrawState& s = c.State;
    GlApi& gl = *c.Target;
    gl.ClearColor(view.clear.r, view.clear.g, view.clear.b, view.clear.a);
    if (ViewIsEmpty(s)) {
        gl.ClearColorBuffer();
        return;
    }
    gl.Viewport(view.viewport.x, view.viewport.y, view.viewport.width, view.viewport.height);
    gl.ClearColorBuffer();
    gl.LoadIdentity();
    if (view.panel)
        DrawPanel(gl);

    gl.PushMatrix();
    // Must precede the Ortho calls that read WorldBottom.
    UpdateWorldBottom(s);
    if (c.Deep.On) {
        // Endless zoom: the view in double precision, the drawing's depth
        // following it (render/deep_zoom.h).
        const DeepView& v = c.Deep.View;
        if (view.project && c.Deep.KeepsDepth) // the world window as with the mode off
            gl.Ortho(s.WorldLeft, s.WorldRight, s.WorldBottom, s.WorldTop, -1.0, 1.0);
        else if (view.project)
            gl.Ortho(v.Left(), v.Right(), DeepBottom(v, s), v.Top(), -1.0, 1.0);
        // Width and height fall back separately: a 512-pixel tile of a 4096-pixel picture passes
        // 4096, and 0 passes 512.
        StartDeepDrawing(c, view.pictureWidth > 0 ? view.pictureWidth : view.viewport.width,
                         view.pictureHeight > 0 ? view.pictureHeight : view.viewport.height,
                         view.project);
        try {
            DrawFractal(c);
        } catch (...) {
            EndDeepDrawing(c);
            throw;
        }
        EndDeepDrawing(c);
    } else {
        if (view.project)
            gl.Ortho(s.WorldLeft, s.WorldRight, s.WorldBottom, s.WorldTop, -1.0, 1.0);
        DrawFractal(c);
    }
    gl.PopMatrix();
}
