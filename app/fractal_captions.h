// The captions of the 21 fractals in the window's language. The fractal table
// (render/fractals.h) holds them in Russian, without Qt; they are looked up
// in the translation under the context "Fractal".
#pragma once

#include <QString>

struct FractalInfo;

QString FractalCaption(const FractalInfo& fractal);
