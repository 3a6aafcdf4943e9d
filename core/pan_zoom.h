// Pan and zoom of the world window: the arithmetic of the mouse handlers,
// apart from the window so that it can be checked figure by figure.
#pragma once

// The world window is kept within ±WorldLimit on every edge: far inside
// single precision, so that no pan or zoom can make it infinite.
inline constexpr float WorldLimit = 1e30f;

// Zoom factors of one wheel step: towards the user zooms in, away zooms out.
inline constexpr float ZoomInFactor = 0.98039216f; // the single nearest to 1/1.02
inline constexpr float ZoomOutFactor = 1.02f;

// Moves the world window with the pointer from (DragX, DragY) to (x, y),
// client pixels, and makes (x, y) the new drag point. Returns false, and
// changes nothing, while the drawing area is empty or where the move would
// take the window beyond WorldLimit.
bool PanTo(int x, int y);

// Scales the world window about its centre by 2 × factor - 1 in width, then
// rescales the view. Returns false, and changes nothing, while the drawing
// area is empty or where the window would grow beyond WorldLimit.
bool ZoomBy(float factor);

// The zoom of one wheel event with this delta (positive: turned away from the
// user). Zero counts as away, so it zooms out.
inline float WheelZoomFactor(int wheelDelta) { return wheelDelta < 0 ? ZoomInFactor : ZoomOutFactor; }
