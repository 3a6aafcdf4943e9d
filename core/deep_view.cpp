/*
 * Pans and zooms a view of the plane held in doubles, using the drawing state for the size,
 * margins and drag point. Each change is worked out on a copy and stored only once its edges pass
 * the limits, so a refused step leaves view and drag point alone. The pixel size is derived from
 * the width at every call, so a resize needs no separate step.
 */
#include "deep_view.h"

#include "draw_state.h"
#include "pan_zoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool Within(double v) { return std::isfinite(v) && std::fabs(v) <= DeepViewLimit; }

// The step from the larger magnitude of the two to the next double.
double Step(double a, double b)
{
    const double m = std::max(std::fabs(a), std::fabs(b));
    return std::nextafter(m, std::numeric_limits<double>::infinity()) - m;
}

} // namespace

DeepView DeepViewOf(const TDrawState& s)
{
    return {.BaseLeft = s.WorldLeft,
            .BaseTop = s.WorldTop,
            .Width = static_cast<double>(s.WorldRight) - s.WorldLeft};
}

double DeepPixel(const DeepView& v, const TDrawState& s) { return v.Width / s.ViewWidth; }

double DeepBottom(const DeepView& v, const TDrawState& s)
{
    return v.Top() - v.Width * s.ViewHeight / s.ViewWidth;
}

bool DeepPanTo(DeepView& v, TDrawState& s, int x, int y)
{
    if (ViewIsEmpty(s))
        return false;
    DeepView moved = v;
    const double pixel = DeepPixel(v, s);
    if (moved.PanPixel != pixel) { // the pixel has changed (a resize): the pan so far kept
        // The pan so far moves into the base edges and the counts restart at 0, since they are
        // only valid for one pixel size.
        moved = {.BaseLeft = v.Left(), .BaseTop = v.Top(), .Width = v.Width, .PanPixel = pixel};
    }
    moved.PanX += x - s.DragX;
    moved.PanY += y - s.DragY;
    if (!Within(moved.Left()) || !Within(moved.Right()) || !Within(moved.Top()))
        return false;
    v = moved;
    s.DragX = x;
    s.DragY = y;
    return true;
}

bool DeepZoomAt(DeepView& v, const TDrawState& s, int x, int y, double scale)
{
    if (ViewIsEmpty(s) || !(scale > 0.0))
        return false;
    const double pixel = DeepPixel(v, s);
    // The point under the pointer, and where it lies between the edges.
    const double px = (x - s.MarginLeft) + 0.5;
    // Half a pixel aims at the pixel's centre: the first row gives 0.5.
    const double py = (y - s.MarginTop) + 0.5;
    const double wx = v.Left() + px * pixel;
    const double wy = v.Top() - py * pixel;
    const double newPixel = pixel * scale;
    const DeepView zoomed{
        .BaseLeft = wx - px * newPixel, .BaseTop = wy + py * newPixel, .Width = v.Width * scale};
    if (!Within(zoomed.Left()) || !Within(zoomed.Right()) || !Within(zoomed.Top()))
        return false;
    const double bottom = DeepBottom(zoomed, s);
    const double finest =
        DeepPixelSteps * std::max(Step(zoomed.Left(), zoomed.Right()), Step(zoomed.Top(), bottom));
    // Only zooming in is refused here; a view already too fine can still zoom out.
    if (scale < 1.0 && newPixel < finest)
        return false; // the view simply stops changing
    v = zoomed;
    return true;
}

double DeepWheelScale(int wheelDelta)
{
    // A factor of 0.75 gives 0.5, half the width.
    return 2.0 * static_cast<double>(WheelZoomFactor(wheelDelta)) - 1.0;
}
