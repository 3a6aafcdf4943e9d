// The unit primitives the generators draw at their leaves, and the paint's
// frame square: one begin/end block each, in the generator's local frame.

#include "core/draw_state.h"
#include "drawing_context.h"
#include "gl_api.h"
#include "renderer.h"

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

// One strip of three vertices, so the riser and the top edge are joined at (0, 1).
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
    const auto halfSide = static_cast<float>(Drawing().State.TriangleHalfSide);
    const auto lowY = static_cast<float>(Drawing().State.TriangleLowY);
    gl.Begin(PrimitiveMode::Triangles);
    // Top, right, left: clockwise as long as both state values are positive, so a back face by
    // OpenGL's default, like the frame square.
    gl.Vertex2f(0.0f, 0.5f);
    gl.Vertex2f(halfSide, -lowY);
    gl.Vertex2f(-halfSide, -lowY);
    gl.End();
}

// Being a line strip, it stays an outline whatever the polygon mode.
void DrawTriangleOutline()
{
    GlApi& gl = Gl();
    const auto halfSide = static_cast<float>(Drawing().State.TriangleHalfSide);
    const auto lowY = static_cast<float>(Drawing().State.TriangleLowY);
    gl.Begin(PrimitiveMode::LineStrip);
    gl.Vertex2f(0.0f, 0.5f);
    gl.Vertex2f(halfSide, -lowY);
    gl.Vertex2f(-halfSide, -lowY);
    // A line strip does not close itself, so the first vertex is repeated.
    gl.Vertex2f(0.0f, 0.5f);
    gl.End();
}

// Wound counter-clockwise, a front face by default, and filled or outlined as the polygon mode for
// front faces says.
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

void DrawFrameSquare()
{
    GlApi& gl = Gl();
    gl.Begin(PrimitiveMode::Quads);
    // Up the left side first, which makes it clockwise; DrawPanel fills back faces only, so the
    // reverse order would leave the panel unfilled.
    gl.Vertex2f(-1.0f, -1.0f);
    gl.Vertex2f(-1.0f, 1.0f);
    gl.Vertex2f(1.0f, 1.0f);
    gl.Vertex2f(1.0f, -1.0f);
    gl.End();
}
