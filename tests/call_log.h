// A GlApi in front of another one (the Recorder, in the tests) that writes
// down the name of every call before it passes it on: the order of the calls,
// which the Recorder's record of their effects does not keep. A test can add
// its own marks (a pump, say) to the same list, and can act on any call before
// it goes through, for instance throw from it.
#pragma once

#include "render/gl_api.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test {

class CallLog final : public GlApi {
public:
    explicit CallLog(GlApi& target) : target_(target) {}

    // Every call so far: "Viewport", "ClearColor", "Clear", "LoadIdentity",
    // "Ortho", "Push", "Pop", "Translate", "Rotate", "Scale", "Begin",
    // "Vertex", "End", "Color", "PolygonMode", "LineWidth", and the marks.
    std::vector<std::string> calls;
    // Runs with the name of each call before it is logged and passed on.
    std::function<void(const std::string&)> beforeCall;

    void Mark(std::string name) { calls.push_back(std::move(name)); }

    void Viewport(int x, int y, int w, int h) override
    {
        Log("Viewport");
        target_.Viewport(x, y, w, h);
    }
    void ClearColor(float r, float g, float b, float a) override
    {
        Log("ClearColor");
        target_.ClearColor(r, g, b, a);
    }
    void ClearColorBuffer() override
    {
        Log("Clear");
        target_.ClearColorBuffer();
    }
    void LoadIdentity() override
    {
        Log("LoadIdentity");
        target_.LoadIdentity();
    }
    void Ortho(double l, double r, double b, double t, double n, double f) override
    {
        Log("Ortho");
        target_.Ortho(l, r, b, t, n, f);
    }
    void PushMatrix() override
    {
        Log("Push");
        target_.PushMatrix();
    }
    void PopMatrix() override
    {
        Log("Pop");
        target_.PopMatrix();
    }
    void Translatef(float x, float y, float z) override
    {
        Log("Translate");
        target_.Translatef(x, y, z);
    }
    void Rotatef(float a, float x, float y, float z) override
    {
        Log("Rotate");
        target_.Rotatef(a, x, y, z);
    }
    void Scalef(float x, float y, float z) override
    {
        Log("Scale");
        target_.Scalef(x, y, z);
    }
    void Begin(PrimitiveMode mode) override
    {
        Log("Begin");
        target_.Begin(mode);
    }
    void Vertex2f(float x, float y) override
    {
        Log("Vertex");
        target_.Vertex2f(x, y);
    }
    void End() override
    {
        Log("End");
        target_.End();
    }
    void Color3f(float r, float g, float b) override
    {
        Log("Color");
        target_.Color3f(r, g, b);
    }
    void PolygonMode(FaceSet faces, PolygonFill mode) override
    {
        Log("PolygonMode");
        target_.PolygonMode(faces, mode);
    }
    void LineWidth(float width) override
    {
        Log("LineWidth");
        target_.LineWidth(width);
    }
    int ModelViewStackDepth() override { return target_.ModelViewStackDepth(); }

private:
    void Log(const char* name)
    {
        if (beforeCall)
            beforeCall(name);
        calls.emplace_back(name);
    }

    GlApi& target_;
};

} // namespace test
