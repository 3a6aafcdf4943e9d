// What the exporter draws, the way the viewer's paint draws it: a drawing
// context set up for the picture, the paint's sequence of matrix calls around
// DrawFractal, and a tap on the drawing calls that counts primitives, reports
// progress and stops the drawing when asked to.
#pragma once

#include "options.h"
#include "render/forwarding_gl_api.h"
#include "render/paint.h"

#include <cstdint>
#include <functional>

class OffscreenGl;
struct DrawingContext;
struct TDrawState;

// The context of a viewer whose drawing area has the picture's size and shows
// the chosen fractal (or L-system), depth, angle and world window, past its
// first paint. The margins are the viewer's own, in its device pixels. Its
// pump stops the drawing, with the export's failure "interrupted", once a
// stop has been asked for (Ctrl-C).
void SetUpDrawState(DrawingContext& context, const ExportOptions& options);

// What a line of the picture's width can reach beyond its vertices, in pixels.
double LineReach(const ExportOptions& options);

// The viewer's OpenGL surface around a picture of the options' size, in its
// pixels: the client area with its margins (`s`'s, in the picture's pixels),
// but for the strip above the surface that holds the angle bar. Made the
// current surface; false if OpenGL has none. Drawn on it, the picture has
// every pixel the viewer's drawing area would have.
bool UseViewersSurface(OffscreenGl& context, const TDrawState& s, const ExportOptions& options);

// The picture's view: the drawing area at `viewport`, cleared to the panel's
// grey (or to transparent), without the viewer's frame. Without the
// projection the primitives come out in world coordinates.
ViewPaint PictureView(const ExportOptions& options, PixelRect viewport, bool project);

// The viewer's paint of the context's view into `target`, bound to the
// context for the paint only, however it ends.
void PaintPicture(DrawingContext& context, GlApi& target, const ViewPaint& view);

// Forwards every call to the target. Counts the primitives, calls `onStep`
// after every `step` of them, and stops the drawing at the next primitive
// once a stop has been asked for.
class DrawingTap final : public ForwardingGlApi {
public:
    DrawingTap(GlApi& target, std::uint64_t step, std::function<void(std::uint64_t)> onStep);

    std::uint64_t Primitives() const { return primitives_; }

    void Begin(PrimitiveMode mode) override;
    void End() override;

private:
    std::uint64_t step_;
    std::uint64_t next_;
    std::uint64_t primitives_ = 0;
    std::function<void(std::uint64_t)> onStep_;
};

// The primitives the drawing the options ask for will draw in the context,
// estimated without drawing it (render/progress.h): at once, at any depth.
// Refuses, with the estimate, a drawing of more than `maxPrimitives`.
std::uint64_t EstimateDrawing(const DrawingContext& context, const ExportOptions& options);
