// The floors of the drawing benchmark.
// - The call stream: a drawing's OpenGL calls, recorded once through the GlApi
//   into a compact op stream, then replayed by a tight loop of direct gl*
//   calls, with no interface, no recursion and no pumping in between: what
//   immediate mode costs at the least.
// - The arrays: the same primitives already carried to normalised device
//   coordinates, in runs of equal state, each drawn by one glDrawArrays: the
//   rasteriser's own cost, what batched drawing can come down to.
#pragma once

#include "render/gl_api.h"
#include "render/recorder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum class GlOp : std::uint8_t {
    Viewport,
    ClearColor,
    ClearColorBuffer,
    LoadIdentity,
    Ortho,
    PushMatrix,
    PopMatrix,
    Translatef,
    Rotatef,
    Scalef,
    Begin,
    Vertex2f,
    End,
    Color3f,
    PolygonMode,
    LineWidth,
};

// The recorded calls: one byte per call, its float, enum and double
// arguments in three arrays read in step.
struct GlStream {
    std::vector<GlOp> ops;
    std::vector<float> floats;
    std::vector<std::uint32_t> enums; // enums and integers
    std::vector<double> doubles;

    std::size_t Primitives() const;
    std::size_t Bytes() const;
};

// A GlApi that appends every call to a stream and draws nothing.
class GlStreamRecorder final : public GlApi {
public:
    explicit GlStreamRecorder(GlStream& stream) : s_(stream) {}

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
    void Begin(PrimitiveMode mode) override;
    void Vertex2f(float x, float y) override;
    void End() override;
    void Color3f(float r, float g, float b) override;
    void PolygonMode(FaceSet faces, PolygonFill mode) override;
    void LineWidth(float width) override;
    int ModelViewStackDepth() override { return 1; } // nothing is drawn, nothing to unwind

private:
    GlStream& s_;
};

// Issues the recorded calls to the OpenGL context current on this thread.
void ReplayStream(const GlStream& stream);

// A drawing's primitives as OpenGL's lines and triangles, in runs of equal
// colour, line width and kind of primitive.
struct ArrayRun {
    std::uint32_t mode; // GL_LINES or GL_TRIANGLES
    Rgb color;
    float lineWidth;
    std::size_t first; // vertex
    std::size_t count;
};
struct ArrayStream {
    std::vector<float> xy;
    std::vector<ArrayRun> runs;
};

// The primitives of a Recorder that held the projection on its stack: line
// strips as their segments, polygons as their fans or, in line mode, their
// outlines.
ArrayStream ArraysOf(const std::vector<RecordedPrimitive>& primitives);

// Draws the runs, with OpenGL's matrices the identity for as long as it takes.
void ReplayArrays(const ArrayStream& arrays);
