// The picture the panel shows, and the exporter's options for it: what a save
// or a copy draws again with the exporter's code (export/), in the background
// queue's OpenGL context, never the window's (picture_actions.h, save_queue.h).
#pragma once

#include "core/deep_view.h"
#include "export/options.h"

#include <QSize>
#include <QString>

#include <memory>
#include <string>

// What the panel shows: the fractal (or L-system), its depth and angle, the world window,
// and the panel's size in logical pixels and in the device pixels the
// viewport covers.
struct ShownPicture {
    const FractalInfo* fractal = nullptr;
    std::shared_ptr<const LSystem> lsystem; // for an L-system, the one on the screen
    std::string variation;                  // its variation code (core/variation.h)
    int depth = 1;
    double angle = 0.0;
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    QSize size;         // logical pixels
    double ratio = 1.0; // device pixels per logical pixel
    QSize deviceSize;   // the panel's viewport
    // Endless zoom: its view in double precision and the threshold's levels.
    bool endless = false;
    DeepView view;
    int detail = 0;

    bool operator==(const ShownPicture&) const = default;
};

struct DrawingContext;

// From the window's drawing context, for a window with the given device
// pixel ratio.
ShownPicture PictureOnScreen(const DrawingContext& drawing, double devicePixelRatio);

// A PNG of `size` pixels: the world window's left, right and top edges kept,
// the lines as wide, against the picture, as they are on the panel. At the
// panel's device size it is the panel's own picture, without the frame.
ExportOptions PngOptions(const ShownPicture& shown, QSize size);
// An SVG of the panel's logical size, lines 2 pixels wide as on the panel.
ExportOptions SvgOptions(const ShownPicture& shown, std::uint64_t maxBytes);
// The panel as the window shows it, framed, in device pixels.
ExportOptions PanelOptions(const ShownPicture& shown);
// The options of a PNG, smooth or not as the panel is drawn.
inline ExportOptions Smoothed(ExportOptions o, bool smooth)
{
    o.smooth = smooth;
    return o;
}
