/*
 * Turns a GlPath into a new target the caller owns; anything but Immediate batches.
 */
#include "opengl_target.h"

#include "batching_gl_api.h"
#include "opengl_api.h"

std::unique_ptr<OpenGlTarget> MakeOpenGlTarget(GlPath path)
{
    if (path == GlPath::Immediate)
        return std::make_unique<OpenGlApi>();
    return std::make_unique<BatchingGlApi>();
}
