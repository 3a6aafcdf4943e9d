// How much ink a picture carries: the summed darkness of its lines. Drawn
// at twice its size with lines twice as wide and averaged down, a smooth
// picture carries the ink of the same picture drawn at its size without
// smoothing, its lines' pixels spread into shades but not thinned; lines left
// at their width come out much lighter, wherever their edges fall.
//
// (Not the multisampled picture's ink: OpenGL draws a wide line without
// multisampling as its width across the major axis, with it as a rectangle
// of its width, so that a diagonal line carries up to 1 - 1/sqrt(2), 29 %,
// less ink drawn the first way; a dragon of diagonals does.)
#pragma once

#include <QImage>

#include <cstdlib>

namespace test {

// How far every pixel lies from the background, added up over the picture's
// pixels and the three colour channels.
inline double Ink(const QImage& image, QRgb background)
{
    double ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            ink += std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
                   std::abs(qBlue(p) - qBlue(background));
        }
    return ink;
}

// How far the ink of a smooth picture may be from that of the picture drawn
// without smoothing, as a share of it: within 7 % as it is drawn, while lines
// of half the width lose two fifths of it or more.
inline constexpr double InkTolerance = 0.15;

// The ink of `picture` against that of `reference`, as a share (0: the same).
inline double InkApart(const QImage& picture, const QImage& reference, QRgb background)
{
    const double want = Ink(reference, background);
    return want > 0 ? std::abs(Ink(picture, background) - want) / want : 1.0;
}

} // namespace test
