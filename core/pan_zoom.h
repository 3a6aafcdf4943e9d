// Pan and zoom of the world window: the arithmetic of the mouse handlers,
// apart from the window so that it can be checked figure by figure.
#pragma once

struct TDrawState;

// The world window is kept within ±WorldLimit on every edge: far inside
// single precision, so that no pan or zoom can make it infinite.
inline constexpr float WorldLimit = 1e30f;

// Zoom factors of one wheel step: towards the user zooms in, away zooms out.
inline constexpr float ZoomInFactor = 0.98039216f; // the single nearest to 1/1.02
inline constexpr float ZoomOutFactor = 1.02f;

// Zoomed in far enough, a pixel of the drawing area becomes smaller than the
// step between neighbouring single-precision numbers at the world window's
// edges: the picture no longer changes, and at last the window's edges become
// equal and its projection fails. So the world window is kept at least one
// step of single precision per pixel, on both axes, where it lies.

// Moves the world window with the pointer from (DragX, DragY) to (x, y),
// client pixels, and makes (x, y) the new drag point. Returns false, and
// changes nothing, while the drawing area is empty, where the move would take
// the window beyond WorldLimit, or where single precision would tell its
// pixels apart less well than now and not even one step per pixel.
bool PanTo(TDrawState& s, int x, int y);

// Scales the world window about its centre by 2 × factor - 1 in width, then
// rescales the view. Returns false, and changes nothing, while the drawing
// area is empty, where the window would grow beyond WorldLimit, or, zooming
// in, where a pixel would become smaller than a step of single precision.
bool ZoomBy(TDrawState& s, float factor);

// Pixels of the world window (left, right, top) on the drawing area of the
// drawing state, in steps of single precision at the window's edges: the
// smaller of the two axes. Below 1 the window is finer than single precision
// can show; 0 if it has collapsed.
double PixelInPrecisionSteps(const TDrawState& s, float left, float right, float top);

// The zoom of one wheel event with this delta (positive: turned away from the
// user). Zero counts as away, so it zooms out.
inline float WheelZoomFactor(int wheelDelta)
{
    return wheelDelta < 0 ? ZoomInFactor : ZoomOutFactor;
}
