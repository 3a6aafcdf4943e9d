// The GlApi bound to the OpenGL context current on this thread.
#pragma once

#include "render/gl_api.h"

class OpenGlApi final : public GlApi {
public:
    // Line widths are given in logical pixels; on a high-density screen they
    // are widened by the device pixel ratio so the picture keeps its look.
    void SetLineScale(float scale) { lineScale_ = scale; }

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

private:
    float lineScale_ = 1.0f;
};
