#include "pan_zoom.h"

#include "draw_state.h"

#include <cmath>

namespace {

bool WithinLimit(double value) { return std::fabs(value) <= WorldLimit; }

} // namespace

bool PanTo(int x, int y)
{
    TDrawState& s = DrawState;
    if (ViewIsEmpty())
        return false;
    const auto dx = static_cast<float>(static_cast<double>(x - s.DragX) * s.PixelSize);
    const auto left = static_cast<float>(static_cast<double>(s.WorldLeft) - dx);
    const auto right = static_cast<float>(static_cast<double>(s.WorldRight) - dx);
    const auto top =
        static_cast<float>(s.WorldTop + static_cast<double>(y - s.DragY) * s.PixelSize);
    if (!WithinLimit(left) || !WithinLimit(right) || !WithinLimit(top))
        return false;
    s.WorldLeft = left;
    s.WorldRight = right;
    s.WorldTop = top;
    s.DragX = x;
    s.DragY = y;
    return true;
}

bool ZoomBy(float factor)
{
    TDrawState& s = DrawState;
    if (ViewIsEmpty())
        return false;
    const double d = (static_cast<double>(s.WorldRight) - s.WorldLeft) * (factor - 1.0);
    const auto left = static_cast<float>(s.WorldLeft - d);
    const auto right = static_cast<float>(s.WorldRight + d);
    const auto top = static_cast<float>(s.WorldTop + d / s.AspectRatio);
    if (!WithinLimit(left) || !WithinLimit(right) || !WithinLimit(top))
        return false;
    s.WorldLeft = left;
    s.WorldRight = right;
    s.WorldTop = top;
    UpdateViewScale();
    return true;
}
