// The view of endless zoom: the visible part of the plane in double
// precision, beside the drawing state's single-precision world window, which
// it leaves alone. The wheel zooms it about the pointer; a drag pans it by
// whole pixels.
#pragma once

struct TDrawState;

// A drag moves the view by whole pixels, kept as a count apart from the
// edges: a pan and the pan back give the very view they started from.
struct DeepView {
    double BaseLeft = -2.0; // x at the drawing area's left edge before the pan,
    double BaseTop = 2.0;   // y at its top edge,
    double Width = 4.0;     // the width it shows; the height follows from the size
    double PanPixel = 0.0;  // world units per pixel of the pan below
    long long PanX = 0;     // pixels the view has been dragged by: to the right,
    long long PanY = 0;     // and down

    double Left() const { return BaseLeft - static_cast<double>(PanX) * PanPixel; }
    double Right() const { return Left() + Width; }
    double Top() const { return BaseTop + static_cast<double>(PanY) * PanPixel; }
    friend bool operator==(const DeepView&, const DeepView&) = default;
};

// The drawing state's world window, as the view starts from it.
DeepView DeepViewOf(const TDrawState& s);

// World units per pixel of the drawing area, and the bottom edge, derived as
// every paint derives the drawing state's.
double DeepPixel(const DeepView& view, const TDrawState& s);
double DeepBottom(const DeepView& view, const TDrawState& s);

// The view is kept finer than no pixel: a pixel stays at least this many
// steps of double precision at the view's edges (about 4e-13 of the start
// width about the unit square), and the edges within ±DeepViewLimit.
inline constexpr double DeepPixelSteps = 16.0;
inline constexpr double DeepViewLimit = 1e30;

// Moves the view with the pointer from (DragX, DragY) to (x, y), client
// pixels, and makes (x, y) the drag point. False, and nothing changed,
// while the drawing area is empty or where the view would leave the limit.
bool DeepPanTo(DeepView& view, TDrawState& s, int x, int y);

// Scales the view by `scale` (below 1 zooms in) about the client pixel
// (x, y): the point of the plane under it stays under it. False, and
// nothing changed, while the drawing area is empty, beyond the limit, or
// where a pixel would become finer than DeepPixelSteps steps.
bool DeepZoomAt(DeepView& view, const TDrawState& s, int x, int y, double scale);

// What one wheel step scales the view's width by, as ZoomBy scales the world
// window's: 2 × the factor - 1.
double DeepWheelScale(int wheelDelta);
