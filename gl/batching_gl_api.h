// The GlApi bound to the OpenGL context current on this thread, drawing at
// the rasteriser's pace: the model-view stack is kept here in double
// precision, every vertex is carried to OpenGL's normalised device
// coordinates here, and the primitives are collected in a fixed vertex array
// that reaches OpenGL by one glDrawArrays per run of equal state.
//
// What it keeps of a matrix is its action on the plane, with the arithmetic
// and rounding of render/plane_transform.h (double precision, where
// immediate mode rounds every step to single precision; of a rotation about
// another axis than z, its action on the plane is kept). The orthographic
// projection is composed onto the same matrix, and OpenGL's own matrices
// stay the identity.
//
// Primitives become OpenGL's lines and triangles: a line strip its segments,
// end to end; a triangle, quad or polygon its fan of triangles where its face
// is filled, its outline where it is drawn in line mode (never a diagonal).
// Which face a polygon shows is found from its winding, as OpenGL does.
//
// The array is drawn when the colour or line width changes, when the kind of
// OpenGL primitive changes, when it is full, before a clear or a new
// viewport, when the stack is back at its base entry (the end of a paint),
// and at Flush(). Memory is the same at any depth: nothing is allocated after
// construction.
#pragma once

#include "opengl_target.h"

#include <array>
#include <cstdint>
#include <span>

class BatchingGlApi : public OpenGlTarget {
public:
    // The entries OpenGL guarantees its model-view stack: the depth limits of
    // the fractal table keep the drawings within them, as they did on OpenGL's.
    static constexpr int Entries = 32;
    // The entries it holds: endless zoom (render/deep_zoom.h) nests deeper,
    // down to the pixel, and stops there.
    static constexpr int DeepEntries = 512;
    // Vertices drawn at once at most: 96 KiB, whole segments and triangles.
    static constexpr int BatchVertices = 12288;
    // Vertices of one polygon kept to decide its face; later ones are left out.
    static constexpr int PolygonVertices = 1024;

    BatchingGlApi();
    BatchingGlApi(const BatchingGlApi&) = delete; // it points into itself
    BatchingGlApi& operator=(const BatchingGlApi&) = delete;

    void SetLineScale(float scale) override;
    void Flush() override;
    int StackEntries() override { return Entries; }

    void Viewport(int x, int y, int width, int height) override;
    void ClearColor(float r, float g, float b, float a) override;
    void ClearColorBuffer() override;
    void LoadIdentity() override;
    void Ortho(double left, double right, double bottom, double top, double zNear,
               double zFar) override;
    void PushMatrix() override;
    void PopMatrix() override;
    void Translatef(float x, float y, float z) override;
    void Rotatef(float angleDegrees, float x, float y, float z) override;
    void Scalef(float x, float y, float z) override;
    void RotateZ(float angleDegrees) override;
    void Begin(PrimitiveMode mode) override;
    void Vertex2f(float x, float y) override;
    void End() override;
    void Primitive(PrimitiveMode mode, std::span<const Vertex> vertices) override;
    void Color3f(float r, float g, float b) override;
    void PolygonMode(FaceSet faces, PolygonFill mode) override;
    void LineWidth(float width) override;
    int ModelViewStackDepth() override { return depth_; }
    bool CurrentTransform(PlaneTransform& m) override;
    int DeepStackEntries() override { return DeepEntries; }

    // OpenGL draw calls made since construction: for the tests and the benchmark.
    std::uint64_t DrawCalls() const { return drawCalls_; }

    // A vertex as OpenGL is given it, in normalised device coordinates.
    struct Point {
        float x, y;
    };

protected:
    // For a tap built on the binding (the exporter's, export/picture_tap.h),
    // which looks at a primitive's vertices once they are written: the
    // vertices held back, not yet drawn, and a way to take the last of them
    // back again (those from `first` on). A tap that overrides Begin, End or
    // Rotatef overrides Primitive or RotateZ too: the binding's own do not
    // call them.
    int HeldVertices() const { return count_; }
    const Point* HeldVertex(int first) const { return batch_.data() + first; }
    void DropHeldFrom(int first) { count_ = first; }
    // What Primitive does, inline for such a tap.
    void DrawPrimitive(PrimitiveMode mode, std::span<const Vertex> vertices);

private:
    static constexpr unsigned LinesMode = 0x0001; // GL_LINES

    // Room for `count` more vertices of OpenGL's primitive `mode`.
    void Reserve(unsigned mode, int count);
    void Segment(Point from, Point to);
    // A vertex given now, in normalised device coordinates.
    Point Carried(float x, float y) const;
    void PrimitiveByCalls(PrimitiveMode mode, std::span<const Vertex> vertices);
    void EmitPolygon(int count);
    void DrawPending();
    void PrepareOpenGl();
    [[gnu::noinline]] void RotateAboutAxis(float angleDegrees, float x, float y, float z);

    std::array<PlaneTransform, DeepEntries> stack_{};
    int depth_ = 1;
    PlaneTransform* top_ = stack_.data(); // stack_[depth_ - 1]
    TurnCache turns_;

    PrimitiveMode mode_ = PrimitiveMode::LineStrip;
    bool inPrimitive_ = false;
    bool hasPrevious_ = false;
    Point previous_{};
    int polygonCount_ = 0;
    std::array<Point, PolygonVertices> polygon_{};
    PolygonFill front_ = PolygonFill::Fill;
    PolygonFill back_ = PolygonFill::Fill;

    // The state the held-back vertices are drawn with, and what OpenGL was
    // last given (forgotten at Flush(): others may use the context between paints).
    float red_ = 1.0f, green_ = 1.0f, blue_ = 1.0f;
    float lineWidth_ = 1.0f;
    float lineScale_ = 1.0f;
    bool prepared_ = false;
    float sentRed_ = 0.0f, sentGreen_ = 0.0f, sentBlue_ = 0.0f;
    float sentLineWidth_ = 0.0f;

    unsigned batchMode_ = 0;
    int count_ = 0;
    std::array<Point, BatchVertices> batch_{};
    std::uint64_t drawCalls_ = 0;
};

// The steps of every primitive's vertices, inline: in a library built
// position-independent an ordinary member function is called, never inlined.

inline BatchingGlApi::Point BatchingGlApi::Carried(float x, float y) const
{
    const PlaneTransform& m = *top_;
    return {static_cast<float>(m.X(x, y)), static_cast<float>(m.Y(x, y))};
}

inline void BatchingGlApi::Reserve(unsigned mode, int count)
{
    if (mode != batchMode_ || count_ + count > BatchVertices) {
        DrawPending();
        batchMode_ = mode;
    }
}

inline void BatchingGlApi::Segment(Point from, Point to)
{
    Reserve(LinesMode, 2);
    batch_[static_cast<std::size_t>(count_++)] = from;
    batch_[static_cast<std::size_t>(count_++)] = to;
}

// The leaves' strips at once, the rest as their calls; the state left as
// Begin, Vertex2f and End leave it.
inline void BatchingGlApi::DrawPrimitive(PrimitiveMode mode, std::span<const Vertex> vertices)
{
    if (mode != PrimitiveMode::LineStrip || inPrimitive_ || vertices.empty()) [[unlikely]] {
        PrimitiveByCalls(mode, vertices);
        return;
    }
    mode_ = mode;
    polygonCount_ = 0;
    Point from = Carried(vertices[0].x, vertices[0].y);
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        const Point to = Carried(vertices[i].x, vertices[i].y);
        Segment(from, to);
        from = to;
    }
    previous_ = from;
    hasPrevious_ = true;
}
