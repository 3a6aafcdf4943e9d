// The OpenGL drawing surface: a native window with a real buffer swap,
// embedded in the main window's client area below the angle bar. It owns
// what drawing on the screen takes: the OpenGL context, the target the
// drawing reaches OpenGL through (gl/opengl_target.h), the multisampled
// framebuffer of a smooth paint and the swap; it paints whatever drawing
// context it is given. It knows nothing of the window around it: it tells
// of its exposures and its input by signals, which the main window connects
// to its handlers.
#pragma once

#include "gl/opengl_target.h"
#include "smoothing.h"

#include <QWindow>

#include <memory>

class QOpenGLContext;
struct DrawingContext;

class GlSurface final : public QWindow {
    Q_OBJECT

public:
    // `glPath`: how the drawing reaches OpenGL; the tests and the benchmark
    // compare the two.
    explicit GlSurface(GlPath glPath = GlPath::Batched);
    ~GlSurface() override; // the context released, as releaseContext does

    // Creates the native surface (double-buffered, 8 bits a colour) and the
    // OpenGL context, and makes the context current on it. False where
    // there is no OpenGL for it; the surface then shows nothing.
    bool setUpContext();
    // Releases the smoothing framebuffer and the context. Nothing is drawn
    // afterwards.
    void releaseContext();
    bool makeCurrent();

    // Whether the context could be made current on the surface.
    bool hasOpenGl() const { return hasOpenGl_; }
    QOpenGLContext* renderContext() const { return context_.get(); }
    // The target a drawing context binds to draw on the surface.
    OpenGlTarget& target() { return *gl_; }
    // The model-view entries a drawing may nest in, and those of endless zoom.
    int modelViewStackDepth() const { return modelViewStackDepth_; }
    int deepStackEntries() const { return deepStackEntries_; }

    // One paint, with the context current: the drawing's view (PaintView)
    // into the drawing area, its lines widened by the device pixel ratio,
    // multisampled if `smooth` asks for it and OpenGL offers it, and the
    // buffers swapped if the surface is exposed. True if smoothing was asked
    // for and OpenGL offers none.
    bool paint(DrawingContext& drawing, bool smooth);
    // The buffer swaps so far.
    int swapCount() const { return swapCount_; }
    // Samples a pixel of the smooth paint holds; 0 before the first one.
    int smoothSamples() const { return smooth_.Samples(); }

signals:
    void exposed();        // the window system shows the surface: paint it
    void paintRequested(); // an update asked for with requestUpdate()
    void mousePressed(int x, int y);
    void mouseReleased();
    void mouseMoved(int x, int y);
    void wheelTurned(int angleDelta, int x, int y); // where the pointer is
    void keyTyped(int qtKey); // a key the window's key filter left to the surface

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<OpenGlTarget> gl_;
    SmoothPaint smooth_; // released before the context goes
    std::unique_ptr<QOpenGLContext> context_;
    bool hasOpenGl_ = false;
    int modelViewStackDepth_ = GuaranteedStackEntries;
    int deepStackEntries_ = GuaranteedStackEntries;
    int swapCount_ = 0;
};
