#include "drawing_context.h"

#include "core/lsystem.h"

namespace {

// Swallows every call: the target of a context while none is bound. It has no
// state, so every context shares the one.
class NullGl final : public GlApi {
public:
    void Viewport(int, int, int, int) override {}
    void ClearColor(float, float, float, float) override {}
    void ClearColorBuffer() override {}
    void LoadIdentity() override {}
    void Ortho(double, double, double, double, double, double) override {}
    void PushMatrix() override {}
    void PopMatrix() override {}
    void Translatef(float, float, float) override {}
    void Rotatef(float, float, float, float) override {}
    void Scalef(float, float, float) override {}
    void Begin(PrimitiveMode) override {}
    void Vertex2f(float, float) override {}
    void End() override {}
    void Color3f(float, float, float) override {}
    void PolygonMode(FaceSet, PolygonFill) override {}
    void LineWidth(float) override {}
    int ModelViewStackDepth() override { return 1; }
    bool CurrentTransform(PlaneTransform&) override { return false; } // it keeps no matrix
};

NullGl Sink;

} // namespace

DrawingContext::DrawingContext() : Target(&Sink) {}

void DrawingContext::Unbind() { Target = &Sink; }
