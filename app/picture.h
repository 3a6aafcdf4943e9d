// The picture the panel shows, drawn again by the exporter's code (export/)
// in an OpenGL context of the exporter's own, never the window's: saved as
// PNG or SVG, or drawn into memory for the clipboard.
//
//   ShownPicture   what the panel shows, and the exporter's options for it
//   PictureJob     runs the exporter inside the viewer, in a drawing context
//                  of its own, with a progress dialog with Cancel once a
//                  drawing takes more than half a second: the copies, which
//                  the user waits for (saves go to the background queue,
//                  save_queue.h)
#pragma once

#include "core/deep_view.h"
#include "export/options.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <string>

class QOpenGLContext;
class QWidget;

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

// One copy. The window's OpenGL context is released for the time of the
// job; the window draws again into it at its next paint. Every call draws
// in a drawing context of its own, never the window's, and throws
// ExportFailure on failure: ExitInterrupted when Cancel was pressed.
class PictureJob {
public:
    // `label` is the progress dialog's text.
    PictureJob(QWidget* window, QOpenGLContext* windowContext, QString label);
    ~PictureJob();
    PictureJob(const PictureJob&) = delete;
    PictureJob& operator=(const PictureJob&) = delete;

    QImage Image(const ExportOptions& options);
    QByteArray Svg(const ExportOptions& options);

private:
    class DialogProgress;
    std::unique_ptr<DialogProgress> progress_;
};
