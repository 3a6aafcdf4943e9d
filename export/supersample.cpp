/*
 * Decides whether a picture is drawn enlarged, scales its options up for that, and averages the
 * pixels back down to the size asked for.
 */
#include "supersample.h"

#include "offscreen_gl.h"

bool Supersampled(const ExportOptions& o)
{
    return o.smooth && (o.tuning.supersample || MaxFramebufferSamples() < 2);
}

ExportOptions Enlarged(const ExportOptions& o)
{
    constexpr int n = SupersampleSide;
    ExportOptions drawn = o;
    drawn.width *= n;
    drawn.height *= n;
    // Lines widen with the picture, so averaging brings them back to the width asked for.
    drawn.lineScale *= static_cast<float>(n);
    drawn.devicePixelRatio *= n;
    drawn.lsystemPanelWidth *= n;
    drawn.lsystemPanelHeight *= n;
    return drawn;
}

void AverageSquares(const Rgba8* rows, int columns, Rgba8* out, int outColumns)
{
    constexpr int n = SupersampleSide;
    // Starting each sum at half the divisor rounds to the nearest: 10, 10, 11, 11 give 42 + 2 =
    // 44, and 44 / 4 = 11.
    constexpr unsigned half = n * n / 2;
    for (int i = 0; i < outColumns; ++i) {
        unsigned r = half, g = half, b = half, a = half;
        for (int dy = 0; dy < n; ++dy) {
            const Rgba8* p = rows + static_cast<std::size_t>(dy) * columns + i * n;
            for (int dx = 0; dx < n; ++dx) {
                r += p[dx].r;
                g += p[dx].g;
                b += p[dx].b;
                a += p[dx].a;
            }
        }
        out[i] = {static_cast<std::uint8_t>(r / (n * n)), static_cast<std::uint8_t>(g / (n * n)),
                  static_cast<std::uint8_t>(b / (n * n)), static_cast<std::uint8_t>(a / (n * n))};
    }
}
