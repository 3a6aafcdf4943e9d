/*
 * Draws a fractal off screen with OpenGL and gets its pixels back. An OffscreenPicture has to come
 * first, because its context must be current for the OpenGL calls here. A PictureTarget then
 * paints views into that context, ReadPixels copies out the result, and ThrowIfOpenGlFailed turns
 * a pending OpenGL error into an ExportFailure.
 */
#include "offscreen_picture.h"

#include "export_status.h"
#include "supersample.h"
#include "render/drawing_context.h"
#include "render/fractals.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace {

// Refuses a depth deeper than the context's matrix stack holds.
void CheckDepth(const DrawingContext& c, const ExportOptions& o, const GlLimits& limits)
{
    const int stackLimit = MaxDrawableDepth(c, o.fractal->Kind, limits.modelViewStack);
    if (o.depth > stackLimit)
        throw ExportFailure{ExitRefused,
                            "depth " + std::to_string(o.depth) +
                                " is more than this OpenGL's matrix stack holds for " + o.name +
                                ": 1 to " + std::to_string(stackLimit),
                            ExportLimit::Depth};
}

} // namespace

OffscreenPicture::OffscreenPicture(DrawingContext& drawing, const ExportOptions& picture)
    : context(OffscreenGl::Create(picture.tuning.openGl)), supersampled(Supersampled(picture)),
      drawn(supersampled ? Enlarged(picture) : picture)
{
    // The check comes last: it needs the drawing context set up here and the limits of the OpenGL
    // context made above.
    SetUpDrawState(drawing, drawn);
    limits = QueryGlLimits();
    CheckDepth(drawing, drawn, limits);
}

int OffscreenPicture::FramebufferSamples() const
{
    // A context that offers only 2 samples gives 2 rather than 4, and one without multisampling
    // gives 0, a plain drawing.
    return drawn.smooth && !supersampled ? std::min(SmoothSamples, MaxFramebufferSamples()) : 0;
}

PictureTarget::PictureTarget(DrawingContext& drawing, const ExportOptions& drawn, bool bands,
                             std::function<void(std::uint64_t)> onDrawn)
    : count_(4096, std::move(onDrawn)), band_(bands ? std::make_unique<BandTap>() : nullptr),
      opengl_(MakePictureTap(drawn.tuning.glPath, count_, band_.get()))
{
    opengl_->SetLineScale(drawn.lineScale);
    drawing.Deep.StackEntries = opengl_->DeepStackEntries();
    if (band_ && drawn.byPixel)
        band_->KeepEverything(); // a deep view leaves out what is off the picture itself
}

// Defined here because the header only forward-declares OpenGlTarget, which unique_ptr must see
// whole to delete.
PictureTarget::~PictureTarget() = default;

void PictureTarget::Paint(DrawingContext& drawing, const ViewPaint& view)
{
    PaintPicture(drawing, *opengl_, view);
    opengl_->Flush();
}

void ReadPixels(int x, int y, int width, int height, PixelOrder order, void* pixels)
{
    // A row of 3 pixels is 12 bytes; an alignment of 8 left set elsewhere would pad it to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, order == PixelOrder::Bgra ? GL_BGRA : GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels);
}

void ThrowIfOpenGlFailed()
{
    // Asking clears the error reported, so a second call does not report it again.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%04x", error);
        throw ExportFailure{ExitFailed,
                            "OpenGL failed while drawing (error 0x" + std::string(hex) + ")"};
    }
}
