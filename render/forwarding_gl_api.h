// A GlApi in front of another that passes every call on as it is: a tap
// derives from it and overrides only the calls it changes (the exporter's
// DrawingTap on the Recorder), calling on to Target().
#pragma once

#include "gl_api.h"

class ForwardingGlApi : public GlApi {
public:
    explicit ForwardingGlApi(GlApi& target) : target_(target) {}

    void Viewport(int x, int y, int width, int height) override
    {
        target_.Viewport(x, y, width, height);
    }
    void ClearColor(float r, float g, float b, float a) override { target_.ClearColor(r, g, b, a); }
    void ClearColorBuffer() override { target_.ClearColorBuffer(); }
    void LoadIdentity() override { target_.LoadIdentity(); }
    void Ortho(double left, double right, double bottom, double top, double zNear,
               double zFar) override
    {
        target_.Ortho(left, right, bottom, top, zNear, zFar);
    }
    void PushMatrix() override { target_.PushMatrix(); }
    void PopMatrix() override { target_.PopMatrix(); }
    void Translatef(float x, float y, float z) override { target_.Translatef(x, y, z); }
    void Rotatef(float angleDegrees, float x, float y, float z) override
    {
        target_.Rotatef(angleDegrees, x, y, z);
    }
    void Scalef(float x, float y, float z) override { target_.Scalef(x, y, z); }
    void Begin(PrimitiveMode mode) override { target_.Begin(mode); }
    void Vertex2f(float x, float y) override { target_.Vertex2f(x, y); }
    void End() override { target_.End(); }
    void Color3f(float r, float g, float b) override { target_.Color3f(r, g, b); }
    void PolygonMode(FaceSet faces, PolygonFill mode) override { target_.PolygonMode(faces, mode); }
    void LineWidth(float width) override { target_.LineWidth(width); }
    int ModelViewStackDepth() override { return target_.ModelViewStackDepth(); }
    bool CurrentTransform(PlaneTransform& m) override { return target_.CurrentTransform(m); }

protected:
    GlApi& Target() const { return target_; }

private:
    GlApi& target_;
};
