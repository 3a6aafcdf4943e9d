// The paint of a view: viewport, clear, the framed panel, the projection of
// the world window and the fractal, in one sequence that the viewer's window,
// the exporter and the tests share. It reads a drawing context's state and
// draws into its target.
#pragma once

struct Rgba {
    float r, g, b, a;
};

// The colours of the view.
inline constexpr Rgba BackgroundGrey{0.9f, 0.9f, 0.9f, 1.0f}; // around the panel
inline constexpr Rgba PanelGrey{0.95f, 0.95f, 0.95f, 1.0f};   // under the fractal
inline constexpr Rgba FrameBlack{0.0f, 0.0f, 0.0f, 1.0f};     // the panel's frame
inline constexpr Rgba Transparent{0.0f, 0.0f, 0.0f, 0.0f};

// A rectangle of the target in its own pixels, origin at the bottom left.
struct PixelRect {
    int x, y, width, height;
};

struct ViewPaint {
    PixelRect viewport;          // where the drawing area lies on the target
    Rgba clear = BackgroundGrey; // the whole target is cleared to it first
    bool panel = true;           // the panel, filled and framed; without it the clear shows
    bool project = true;         // false: the fractal comes out in world coordinates
    // Where the viewport is a tile of a larger picture, which the target's
    // matrix maps whole onto the viewport's coordinates (a projected tile),
    // the whole picture's size: endless zoom measures its calls in the
    // picture's pixels. 0: the viewport's.
    int pictureWidth = 0, pictureHeight = 0;
};

struct DrawingContext;
struct TDrawState;

// The viewer's drawing area, from the margins of the drawing state, on a
// surface with the given number of device pixels per logical pixel.
PixelRect DrawingAreaInDevicePixels(const TDrawState& state, double devicePixelRatio);

// Paints the view of the context's drawing state into its target, the
// context current meanwhile. In endless zoom (the context's Deep.On) the
// projection is that of its double-precision view, Deep.View, and the
// drawing's depth follows it. While the drawing area is empty it only clears
// the target: no viewport, and the world window untouched.
void PaintView(DrawingContext& context, const ViewPaint& view);
