// Smooth lines on the screen (the choice of them is kept in settings.h).
//
// A smooth paint is drawn into a multisampled framebuffer object as large as
// the surface, then resolved onto the window's back buffer before the swap.
// The window's own surface keeps the plain double-buffered format it starts
// with: with smoothing off the paint takes exactly the path it always took,
// and turning smoothing on or off never recreates the native surface (which a
// Wayland compositor shows as a subsurface, see docs/wayland.md). Whatever
// OpenGL binding draws, it draws into the framebuffer bound here.
#pragma once

#include "export/options.h" // SmoothSamples, which the exporter asks for too

#include <QSize>

class QOpenGLContext;

class SmoothPaint {
public:
    SmoothPaint() = default;
    ~SmoothPaint(); // the context must be current, or already gone
    SmoothPaint(const SmoothPaint&) = delete;
    SmoothPaint& operator=(const SmoothPaint&) = delete;

    // With `context` current on the window: binds a multisampled framebuffer
    // of `deviceSize` for the paint that follows. False where OpenGL offers
    // no multisampling; the paint then goes to the window as ever.
    bool Begin(QOpenGLContext& context, QSize deviceSize);
    // Resolves the paint onto the window's back buffer and binds the window again.
    void End(QOpenGLContext& context);
    // Releases the framebuffer (the context current).
    void Release(QOpenGLContext& context);

    // Samples a pixel of the framebuffer holds; 0 before the first Begin or
    // where there is none.
    int Samples() const { return samples_; }
    // Begin found no multisampling (it does not try again).
    bool Unavailable() const { return unavailable_; }

private:
    unsigned framebuffer_ = 0;
    unsigned renderbuffer_ = 0;
    QSize size_;
    int samples_ = 0;
    bool unavailable_ = false;
};
