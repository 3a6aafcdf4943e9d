// A GlApi that draws nothing and remembers everything: the model-view stack's
// action on the plane in single precision (plane_transform.h), and every primitive with
// its vertices carried through the current matrix, its colour, polygon mode,
// line width and the stack depth it was drawn at. Tests check the renderer
// against it; the SVG exporter turns its primitives into paths.
#pragma once

#include "gl_api.h"

#include <array>
#include <cstddef>
#include <vector>

struct Vec2 {
    float x;
    float y;
};

struct Rgb {
    float r;
    float g;
    float b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using Matrix4 = std::array<float, 16>; // column-major, as OpenGL keeps it

struct RecordedPrimitive {
    PrimitiveMode mode;
    std::vector<Vec2> vertices; // after the model-view matrix
    Rgb color;
    PolygonFill frontMode;
    PolygonFill backMode;
    float lineWidth;
    int stackDepth; // model-view entries in use, the base entry counted
};

class Recorder final : public GlApi {
public:
    // stackLimit: entries the simulated stack holds.
    // keepPrimitives: false only counts, for drawings too large to keep.
    explicit Recorder(int stackLimit = GuaranteedStackEntries, bool keepPrimitives = true);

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
    int ModelViewStackDepth() override { return StackDepth(); }
    bool CurrentTransform(PlaneTransform& m) override;

    // Forget the primitives and counters; the matrix and state stay.
    void ClearRecording();

    const std::vector<RecordedPrimitive>& Primitives() const { return primitives_; }
    std::size_t PrimitiveCount() const { return primitiveCount_; }
    std::size_t VertexCount() const { return vertexCount_; }
    std::size_t CallCount() const { return callCount_; } // every GlApi call
    std::size_t PushCount() const { return pushCount_; } // matrix pushes, refused ones too
    int StackDepth() const { return static_cast<int>(stack_.size()); }
    int MaxStackDepth() const { return maxStackDepth_; }
    bool StackOverflowed() const { return overflow_; }
    bool StackUnderflowed() const { return underflow_; }
    bool BeginEndMismatch() const { return beginEndError_; }
    Matrix4 Top() const; // the plane's part, z left alone
    Rgb CurrentColor() const { return color_; }
    PolygonFill FrontMode() const { return front_; }
    PolygonFill BackMode() const { return back_; }
    float CurrentLineWidth() const { return lineWidth_; }
    std::array<int, 4> LastViewport() const { return viewport_; }
    std::array<double, 6> LastOrtho() const { return ortho_; }
    std::array<float, 4> LastClearColor() const { return clearColor_; }
    int ClearCount() const { return clears_; }

private:
    int stackLimit_;
    bool keepPrimitives_;
    std::vector<BasicPlaneTransform<float>> stack_;
    BasicTurnCache<float> turns_;
    int maxStackDepth_ = 1;
    bool overflow_ = false;
    bool underflow_ = false;
    bool beginEndError_ = false;

    bool inBegin_ = false;
    RecordedPrimitive current_{};
    std::vector<RecordedPrimitive> primitives_;
    std::size_t primitiveCount_ = 0;
    std::size_t vertexCount_ = 0;
    std::size_t callCount_ = 0;
    std::size_t pushCount_ = 0;

    Rgb color_{1.0f, 1.0f, 1.0f};
    PolygonFill front_ = PolygonFill::Fill;
    PolygonFill back_ = PolygonFill::Fill;
    float lineWidth_ = 1.0f;
    std::array<int, 4> viewport_{};
    std::array<double, 6> ortho_{};
    std::array<float, 4> clearColor_{};
    int clears_ = 0;
};
