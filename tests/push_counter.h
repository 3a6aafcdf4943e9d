// A drawing target that passes every call on to a Recorder and counts the
// matrix pushes. The generators that do not pump leave no other trace of how
// many times they were called; their pushes tell it.
#pragma once

#include "render/gl_api.h"
#include "render/recorder.h"

namespace test {

// Binds itself for its lifetime and the Recorder again when it goes.
class PushCounter final : public GlApi {
public:
    explicit PushCounter(Recorder& recorder) : recorder_(recorder) { BindGl(*this); }
    ~PushCounter() override { BindGl(recorder_); }
    PushCounter(const PushCounter&) = delete;
    PushCounter& operator=(const PushCounter&) = delete;

    long Pushes() const { return pushes_; }

    void PushMatrix() override
    {
        ++pushes_;
        recorder_.PushMatrix();
    }
    void Viewport(int x, int y, int w, int h) override { recorder_.Viewport(x, y, w, h); }
    void ClearColor(float r, float g, float b, float a) override
    {
        recorder_.ClearColor(r, g, b, a);
    }
    void ClearColorBuffer() override { recorder_.ClearColorBuffer(); }
    void LoadIdentity() override { recorder_.LoadIdentity(); }
    void Ortho(double l, double r, double b, double t, double n, double f) override
    {
        recorder_.Ortho(l, r, b, t, n, f);
    }
    void PopMatrix() override { recorder_.PopMatrix(); }
    void Translatef(float x, float y, float z) override { recorder_.Translatef(x, y, z); }
    void Rotatef(float a, float x, float y, float z) override { recorder_.Rotatef(a, x, y, z); }
    void Scalef(float x, float y, float z) override { recorder_.Scalef(x, y, z); }
    void Begin(PrimitiveMode mode) override { recorder_.Begin(mode); }
    void Vertex2f(float x, float y) override { recorder_.Vertex2f(x, y); }
    void End() override { recorder_.End(); }
    void Color3f(float r, float g, float b) override { recorder_.Color3f(r, g, b); }
    void PolygonMode(FaceSet f, PolygonFill m) override { recorder_.PolygonMode(f, m); }
    void LineWidth(float width) override { recorder_.LineWidth(width); }

private:
    Recorder& recorder_;
    long pushes_ = 0;
};

} // namespace test
