// The floor of the drawing benchmark: a drawing's OpenGL calls, recorded once
// through the GlApi into a compact op stream, then replayed by a tight loop of
// direct gl* calls, with no interface, no recursion and no pumping in between.
#pragma once

#include "render/gl_api.h"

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
