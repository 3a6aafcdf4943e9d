/*
 * Sets the start values of the drawing state and derives scale, aspect ratio and bottom edge from
 * the world window and the view size. SetClientSize leaves WorldBottom as it was, so
 * UpdateWorldBottom has to follow before that edge is used.
 */
#include "draw_state.h"

#include <cmath>
#include <numbers>

void InitDrawState(TDrawState& s)
{
    s.ViewWidth = 0;
    s.ViewHeight = 0;
    s.PixelSize = 0.0f;
    s.WorldBottom = 0.0f;
    s.AspectRatio = 0.0f;

    s.MarginLeft = 10;
    s.MarginRight = 10;
    s.MarginTop = 40;
    s.MarginBottom = 10;

    s.WorldLeft = -2.0f;
    s.WorldRight = 2.0f;
    s.WorldTop = 2.0f;
    UpdateViewScale(s); // the view is still 0 by 0: infinity and NaN until the first resize

    const long double third = std::numbers::pi_v<long double> / 3.0L;
    s.TriangleHalfSide = static_cast<double>(std::sin(third) / 2.0L);
    s.TriangleLowY = static_cast<double>(std::cos(third) / 2.0L);

    s.Busy = false;
    s.AngleOffset = 0.0;
    s.Depth = 1;
    s.FractalKind = 1;
    s.AngleDivisor = 1;
    s.GoldenRatio = (std::sqrt(5.0) + 1.0) / 2.0;
}

void UpdateViewScale(TDrawState& s)
{
    const double width = static_cast<double>(s.WorldRight) - s.WorldLeft;
    s.PixelSize = static_cast<float>(width / s.ViewWidth);
    s.AspectRatio = static_cast<float>(static_cast<double>(s.ViewWidth) / s.ViewHeight);
}

void UpdateWorldBottom(TDrawState& s)
{
    // A 400 by 200 view of x from -2 to 2 with top 2 reaches 4 * 200 / 400 = 2 units down: the
    // bottom is 0.
    s.WorldBottom =
        static_cast<float>(s.WorldTop - (static_cast<double>(s.WorldRight) - s.WorldLeft) *
                                            s.ViewHeight / s.ViewWidth);
}

void SetClientSize(TDrawState& s, int clientWidth, int clientHeight)
{
    // With the start margins, a client area of 800 by 600 leaves a view of 780 by 550.
    s.ViewWidth = clientWidth - s.MarginLeft - s.MarginRight;
    s.ViewHeight = clientHeight - s.MarginTop - s.MarginBottom;
    UpdateViewScale(s);
}
