// The GlApi bound to the OpenGL context current on this thread in immediate
// mode: every call passed on as it is, the transforms on OpenGL's own
// model-view stack, one begin/end block per primitive.
#pragma once

#include "opengl_target.h"

class OpenGlApi : public OpenGlTarget {
public:
    void SetLineScale(float scale) override { lineScale_ = scale; }
    void Flush() override {} // every call has reached OpenGL already
    int StackEntries() override { return MaxModelViewStackDepth(); }

    // Entries of the model-view stack of the current context (at least 32).
    static int MaxModelViewStackDepth();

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
    int ModelViewStackDepth() override;
    bool CurrentTransform(PlaneTransform& m) override;

private:
    float lineScale_ = 1.0f;
};
