// The drawing state: the view, the world window, the selected fractal and its
// parameters. Each drawing context (render/drawing_context.h) holds one: the
// window's handlers and the renderer read and write the fields directly.
#pragma once

#include <cstdint>

struct TDrawState {
    // Gaps between the client area's edges and the drawing area, in pixels.
    std::int32_t MarginLeft;
    std::int32_t MarginRight;
    std::int32_t MarginTop; // the angle scroll bar sits here (BarStripHeight of it)
    std::int32_t MarginBottom;

    // Size of the drawing area in pixels; 0 or negative in a very small window.
    std::int32_t ViewWidth;
    std::int32_t ViewHeight;

    // Mouse position at the previous step of a pan, client pixels, y downward.
    std::int32_t DragX;
    std::int32_t DragY;

    float PixelSize;   // world units per pixel
    float WorldLeft;   // the world window: x at the drawing area's left edge,
    float WorldRight;  // x at its right edge,
    float WorldTop;    // y at its top edge
    float WorldBottom; // and y at its bottom edge, derived at every paint
    float AspectRatio; // ViewWidth / ViewHeight

    bool Busy;     // a generator is running
    bool Dragging; // a mouse button is down: pan mode

    std::int32_t Depth;        // recursion depth limit, 1 or more
    std::int32_t FractalKind;  // 1 to 21, or 22 for the selected L-system
    std::int32_t AngleDivisor; // places the bar position that gives angle 0

    double TriangleHalfSide; // sin 60° / 2
    double TriangleLowY;     // cos 60° / 2
    double AngleOffset;      // degrees, set with the scroll bar
    double GoldenRatio;      // (√5 + 1) / 2

    bool FirstPaintDone; // the renderer has been called at least once
};

// Sets every start value of the drawing state (the part of the main form's
// creation that touches no window): zero view, margins 10/10/40/10, world
// window -2..2 with top 2, depth 1, kind 1, divisor 1, angle 0, the start-up
// constants. Leaves DragX, DragY, Dragging and FirstPaintDone alone.
void InitDrawState(TDrawState& s);

// Derives PixelSize and AspectRatio from the world window and the view size.
// With an empty view they become infinite or NaN, as IEEE arithmetic gives.
void UpdateViewScale(TDrawState& s);

// Derives WorldBottom from the other three edges and the view size, so that a
// pixel covers the same world distance on both axes. Every paint does it.
void UpdateWorldBottom(TDrawState& s);

// Takes the drawing area from a client area of the given size, then rescales.
void SetClientSize(TDrawState& s, int clientWidth, int clientHeight);

// The viewer's OpenGL surface covers its client area but for a strip along
// the top, down to the angle bar's lower edge, that holds the bar: this many
// logical pixels of MarginTop. The exporter draws on a surface of the same
// shape, as the rasteriser's pixels depend on it.
inline constexpr int BarStripHeight = 12 + 16;

// True unless the drawing area has a positive width and height.
inline bool ViewIsEmpty(const TDrawState& s) { return s.ViewWidth <= 0 || s.ViewHeight <= 0; }

// A length in logical pixels on a surface with this many device pixels per
// logical pixel, rounded to whole device pixels.
inline int ToDevicePixels(int logical, double devicePixelRatio)
{
    return static_cast<int>(logical * devicePixelRatio + 0.5);
}
