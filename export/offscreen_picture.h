// What a poster and an animation's frames share of their drawing off screen:
//
//   OffscreenPicture   the OpenGL context, the supersampling and the options
//                      as drawn, the drawing context set up for them, and the
//                      refusal of a depth deeper than the context's stack holds
//   PictureTarget      the OpenGL target of the tuning's path with the tap
//                      built on that counts primitives and stops the
//                      drawing, and for a poster's bands, the band tap
//   ReadPixels         the read-back, and ThrowIfOpenGlFailed its check
#pragma once

#include "band_tap.h"
#include "drawing.h"
#include "offscreen_gl.h"
#include "options.h"
#include "picture_tap.h"
#include "png_format.h"
#include "supersample.h"

#include <cstdint>
#include <functional>
#include <memory>

class OpenGlTarget;
struct DrawingContext;

struct OffscreenPicture {
    // Makes the context (the tuning's OpenGL) current, chooses whether the
    // picture is supersampled, sets the drawing context up for the picture as
    // drawn and refuses a depth beyond the context's matrix stack. Throws
    // ExportFailure.
    OffscreenPicture(DrawingContext& drawing, const ExportOptions& picture);

    // Pixels drawn along each side of a pixel of the picture: 1, or
    // SupersampleSide.
    int Supersample() const { return supersampled ? SupersampleSide : 1; }
    // The samples a pixel of a multisampled framebuffer for the picture; 0
    // where it is drawn plain (or supersampled).
    int FramebufferSamples() const;

    std::unique_ptr<OffscreenGl> context;
    bool supersampled;
    ExportOptions drawn; // the picture's options, or as large as drawn
    GlLimits limits;     // of the context
};

// What the drawing goes into: OpenGL, through the tap built on the binding
// (picture_tap.h) whose `onDrawn` sees the primitives so far, and for a
// poster's bands with the band tap (band_tap.h). Tells the drawing context of
// the target's deep stack.
class PictureTarget {
public:
    PictureTarget(DrawingContext& drawing, const ExportOptions& drawn, bool bands,
                  std::function<void(std::uint64_t)> onDrawn);
    ~PictureTarget();
    PictureTarget(const PictureTarget&) = delete;
    PictureTarget& operator=(const PictureTarget&) = delete;

    BandTap& Band() { return *band_; } // with bands only
    std::uint64_t Primitives() const { return count_.Primitives(); }

    // The viewer's paint of the context's view, all of it handed to OpenGL.
    void Paint(DrawingContext& drawing, const ViewPaint& view);

private:
    PrimitiveCount count_;
    std::unique_ptr<BandTap> band_;
    std::unique_ptr<OpenGlTarget> opengl_; // the tap on the binding, which uses the two above
};

// Reads the pixels of the rectangle back, rows bottom-up, in the order asked
// for, packed tightly.
void ReadPixels(int x, int y, int width, int height, PixelOrder order, void* pixels);
// Throws ExportFailure if OpenGL reported an error since it was last asked.
void ThrowIfOpenGlFailed();
