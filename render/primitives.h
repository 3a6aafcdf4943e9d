// The unit primitives the generators draw at their leaves, and the paint's
// frame square: one begin/end block each, in the generator's local frame,
// given whole (GlApi::Primitive). Inline: a leaf is drawn a million times
// in a deep drawing, and a call apiece would be a good part of its cost.
#pragma once

#include "core/draw_state.h"
#include "drawing_context.h"
#include "gl_api.h"

namespace unit_primitive {

using V = GlApi::Vertex;

inline constexpr V Segment[] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
inline constexpr V Riser[] = {{0.0f, 0.0f}, {0.0f, 1.0f}};
inline constexpr V Corner[] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
inline constexpr V Square[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
inline constexpr V FrameSquare[] = {{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};

} // namespace unit_primitive

// Line strip (0,0) (1,0).
inline void DrawUnitSegment() { Gl().Primitive(PrimitiveMode::LineStrip, unit_primitive::Segment); }

// Line strip (0,0) (0,1).
inline void DrawUnitRiser() { Gl().Primitive(PrimitiveMode::LineStrip, unit_primitive::Riser); }

// Line strip (0,0) (0,1) (1,1).
inline void DrawUnitCorner() { Gl().Primitive(PrimitiveMode::LineStrip, unit_primitive::Corner); }

// The triangle of circumradius 0.5 about the origin, apex up.
inline void DrawTriangle()
{
    const auto halfSide = static_cast<float>(Drawing().State.TriangleHalfSide);
    const auto lowY = static_cast<float>(Drawing().State.TriangleLowY);
    const GlApi::Vertex triangle[] = {{0.0f, 0.5f}, {halfSide, -lowY}, {-halfSide, -lowY}};
    Gl().Primitive(PrimitiveMode::Triangles, triangle);
}

// Its outline, closed by repeating the apex.
inline void DrawTriangleOutline()
{
    const auto halfSide = static_cast<float>(Drawing().State.TriangleHalfSide);
    const auto lowY = static_cast<float>(Drawing().State.TriangleLowY);
    const GlApi::Vertex outline[] = {
        {0.0f, 0.5f}, {halfSide, -lowY}, {-halfSide, -lowY}, {0.0f, 0.5f}};
    Gl().Primitive(PrimitiveMode::LineStrip, outline);
}

// Quad (0,0) (1,0) (1,1) (0,1).
inline void DrawUnitSquare() { Gl().Primitive(PrimitiveMode::Quads, unit_primitive::Square); }

// Quad (-1,-1) (-1,1) (1,1) (1,-1): clockwise, a back face.
inline void DrawFrameSquare() { Gl().Primitive(PrimitiveMode::Quads, unit_primitive::FrameSquare); }
