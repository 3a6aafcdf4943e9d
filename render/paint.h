// The paint of a view: viewport, clear, the framed panel, the projection of
// the world window and the fractal, in one sequence that the viewer's window,
// the exporter and the tests share. It reads the drawing state and draws into
// the bound GlApi.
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
    PixelRect viewport;         // where the drawing area lies on the target
    Rgba clear = BackgroundGrey; // the whole target is cleared to it first
    bool panel = true;          // the panel, filled and framed; without it the clear shows
    bool project = true;        // false: the fractal comes out in world coordinates
};

// The viewer's OpenGL surface covers its client area but for a strip along the
// top, down to the angle bar's lower edge, that holds the bar: this many
// logical pixels. The drawing area lies on the surface, its frame included.
// The viewport counts from the bottom, where surface and client area meet.
inline constexpr int BarStripHeight = 12 + 16;

// The viewer's drawing area, from the margins of the drawing state, on a
// surface with the given number of device pixels per logical pixel.
PixelRect DrawingAreaInDevicePixels(double devicePixelRatio);

// Paints the view of the drawing state. While the drawing area is empty it
// only clears the target: no viewport, and the world window untouched.
void PaintView(const ViewPaint& view);
