// Smooth lines where OpenGL offers no multisampling: the picture drawn at
// twice its size, lines twice as wide, and each 2 × 2 square of the pixels
// read averaged into one, four samples a pixel, as many as a multisampled
// picture has (SmoothSamples).
#pragma once

#include "options.h"
#include "png_format.h" // Rgba8

// Pixels drawn along each side of a pixel of a supersampled picture.
inline constexpr int SupersampleSide = 2;
static_assert(SupersampleSide * SupersampleSide == SmoothSamples);

// Whether a picture of the options is drawn supersampled on the current
// OpenGL context: smooth, where the context offers no multisampling or the
// tuning asks for it.
bool Supersampled(const ExportOptions& o);

// The picture as drawn SupersampleSide times as large along each side.
ExportOptions Enlarged(const ExportOptions& o);

// Each square of SupersampleSide rows of `rows` (`columns` pixels each, one
// row after another) averaged into a pixel of `out`, rounded to the nearest.
void AverageSquares(const Rgba8* rows, int columns, Rgba8* out, int outColumns);
