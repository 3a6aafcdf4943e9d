#include "pan_zoom.h"

#include "draw_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool WithinLimit(double value) { return std::fabs(value) <= WorldLimit; }

// The step from the larger magnitude of the two to the next single.
double PrecisionStep(float a, float b)
{
    const float m = std::max(std::fabs(a), std::fabs(b));
    return static_cast<double>(std::nextafter(m, std::numeric_limits<float>::infinity())) - m;
}

} // namespace

double PixelInPrecisionSteps(const TDrawState& s, float left, float right, float top)
{
    const double width = static_cast<double>(right) - left;
    // The bottom edge as every paint derives it.
    const auto bottom = static_cast<float>(top - width * s.ViewHeight / s.ViewWidth);
    if (!(right > left) || !(top > bottom))
        return 0.0;
    const double pixel = width / s.ViewWidth; // as tall as it is wide
    return std::min(pixel / PrecisionStep(left, right), pixel / PrecisionStep(top, bottom));
}

bool PanTo(TDrawState& s, int x, int y)
{
    if (ViewIsEmpty(s))
        return false;
    const auto dx = static_cast<float>(static_cast<double>(x - s.DragX) * s.PixelSize);
    const auto left = static_cast<float>(static_cast<double>(s.WorldLeft) - dx);
    const auto right = static_cast<float>(static_cast<double>(s.WorldRight) - dx);
    const auto top =
        static_cast<float>(s.WorldTop + static_cast<double>(y - s.DragY) * s.PixelSize);
    if (!WithinLimit(left) || !WithinLimit(right) || !WithinLimit(top))
        return false;
    // A pan keeps the width; where single precision is coarser, a window
    // already at its finest would lose its pixels.
    const double steps = PixelInPrecisionSteps(s, left, right, top);
    if (steps < 1.0 && steps < PixelInPrecisionSteps(s, s.WorldLeft, s.WorldRight, s.WorldTop))
        return false;
    s.WorldLeft = left;
    s.WorldRight = right;
    s.WorldTop = top;
    s.DragX = x;
    s.DragY = y;
    return true;
}

bool ZoomBy(TDrawState& s, float factor)
{
    if (ViewIsEmpty(s))
        return false;
    const double d = (static_cast<double>(s.WorldRight) - s.WorldLeft) * (factor - 1.0);
    const auto left = static_cast<float>(s.WorldLeft - d);
    const auto right = static_cast<float>(s.WorldRight + d);
    const auto top = static_cast<float>(s.WorldTop + d / s.AspectRatio);
    if (!WithinLimit(left) || !WithinLimit(right) || !WithinLimit(top))
        return false;
    if (factor < 1.0f && PixelInPrecisionSteps(s, left, right, top) < 1.0)
        return false; // the view simply stops changing
    s.WorldLeft = left;
    s.WorldRight = right;
    s.WorldTop = top;
    UpdateViewScale(s);
    return true;
}
