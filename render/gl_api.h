// The OpenGL 1.1 calls that the paint cycle and the fractal generators make,
// behind one small interface. A drawing context (render/drawing_context.h)
// holds the one a drawing goes to. The viewer binds it to real OpenGL
// (gl/opengl_target.h); tests and the vector exporter bind it to the Recorder
// (render/recorder.h), which does the same matrix arithmetic and writes down
// every primitive.
#pragma once

#include "plane_transform.h"

#include <span>

// The enumerators carry OpenGL's own values, so a binding passes them on as is.
enum class PrimitiveMode : unsigned {
    LineStrip = 0x0003,
    Triangles = 0x0004,
    Quads = 0x0007,
    Polygon = 0x0009,
};

enum class FaceSet : unsigned {
    Back = 0x0405,
    FrontAndBack = 0x0408,
};

enum class PolygonFill : unsigned {
    Line = 0x1B01,
    Fill = 0x1B02,
};

class GlApi {
public:
    virtual ~GlApi() = default;

    // Frame set-up, used by the paint cycle only.
    virtual void Viewport(int x, int y, int width, int height) = 0;
    virtual void ClearColor(float r, float g, float b, float a) = 0;
    virtual void ClearColorBuffer() = 0;
    virtual void LoadIdentity() = 0;
    virtual void Ortho(double left, double right, double bottom, double top, double zNear,
                       double zFar) = 0;

    // The model-view matrix stack.
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void Translatef(float x, float y, float z) = 0;
    virtual void Rotatef(float angleDegrees, float x, float y, float z) = 0;
    virtual void Scalef(float x, float y, float z) = 0;
    // A turn about the z axis: exactly Rotatef(angleDegrees, 0, 0, 1),
    // which is what it is unless a binding does it at once. Every turn a
    // generator makes is one.
    virtual void RotateZ(float angleDegrees);

    // Immediate-mode primitives and the state they are drawn with.
    virtual void Begin(PrimitiveMode mode) = 0;
    virtual void Vertex2f(float x, float y) = 0;
    virtual void End() = 0;
    virtual void Color3f(float r, float g, float b) = 0;
    virtual void PolygonMode(FaceSet faces, PolygonFill mode) = 0;
    virtual void LineWidth(float width) = 0;

    // A vertex of a primitive given whole.
    struct Vertex {
        float x, y;
    };
    // A primitive given whole: exactly Begin(mode), Vertex2f of each vertex
    // in turn, End(), which is what it is unless a binding does the same at
    // once. A binding may override it only where it keeps every call's
    // effect; a tap in front of another target must not pass it on, since
    // its own Begin, Vertex2f and End would not see the primitive.
    virtual void Primitive(PrimitiveMode mode, std::span<const Vertex> vertices);

    // Model-view entries in use, the base entry counted. Read where a drawing
    // is left by an exception, to pop what it had pushed.
    virtual int ModelViewStackDepth() = 0;

    // The current model-view matrix's action on the plane, the projection
    // composed on it included: where a vertex given now goes. Read by the
    // drawing of endless zoom (render/deep_zoom.h) to size and place a
    // call's figure. False where the target keeps no matrix.
    virtual bool CurrentTransform(PlaneTransform& /*m*/) { return false; }
};

// Model-view stack entries that OpenGL guarantees, the base entry counted.
inline constexpr int GuaranteedStackEntries = 32;
