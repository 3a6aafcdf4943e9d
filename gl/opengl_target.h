// What the viewer and the exporter hold to draw into the OpenGL context
// current on this thread: a GlApi with the few calls around a paint that only
// a real OpenGL target needs, and the choice of the two ways the drawing
// reaches OpenGL.
#pragma once

#include "render/gl_api.h"

#include <memory>

enum class GlPath {
    // The model-view stack on the CPU in double precision, primitives
    // collected in vertex arrays (gl/batching_gl_api.h): the default.
    Batched,
    // Every call passed on as it is, immediate mode on OpenGL's own stack
    // (gl/opengl_api.h): kept to compare with, by the tests and the benchmark.
    Immediate,
};

class OpenGlTarget : public GlApi {
public:
    // Line widths are given in logical pixels; on a high-density screen they
    // are widened by the device pixel ratio so the picture keeps its look.
    virtual void SetLineScale(float scale) = 0;
    // Everything drawn so far reaches OpenGL: call it before the buffers are
    // swapped or pixels are read back.
    virtual void Flush() = 0;
    // Model-view entries the target holds, the base entry counted: what the
    // depth limits are worked out from.
    virtual int StackEntries() = 0;
    // The entries a drawing of endless zoom may nest in (render/deep_zoom.h).
    virtual int DeepStackEntries() { return StackEntries(); }
};

std::unique_ptr<OpenGlTarget> MakeOpenGlTarget(GlPath path);
