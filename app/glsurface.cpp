/*
 * Holds one OpenGL context on a native window, paints into it when told to, and passes window
 * events on as signals. setUpContext has to succeed before paint, which uses the context without
 * checking it; releaseContext undoes the set-up. Painting is never started from here: exposures
 * and update requests only emit signals, and the receiver calls paint.
 */
#include "glsurface.h"

#include "core/draw_state.h"
#include "render/drawing_context.h"
#include "render/paint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWheelEvent>

GlSurface::GlSurface(GlPath glPath) : gl_(MakeOpenGlTarget(glPath))
{
    setSurfaceType(QSurface::OpenGLSurface);
}

GlSurface::~GlSurface() { releaseContext(); }

bool GlSurface::setUpContext()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    setFormat(format);
    // The native window takes its pixel format when created, so the format is set before; the
    // context gets the same one.
    create();

    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(format);
    hasOpenGl_ = context_->create() && context_->makeCurrent(this);
    if (hasOpenGl_) {
        // Both queries need the context current. An answer of 0 or less keeps the guaranteed
        // depth.
        if (const int depth = gl_->StackEntries(); depth > 0)
            modelViewStackDepth_ = depth;
        deepStackEntries_ = gl_->DeepStackEntries();
    }
    return hasOpenGl_;
}

void GlSurface::releaseContext()
{
    // The destructor comes here too, so a second call has to do nothing.
    if (!context_)
        return;
    // The framebuffer belongs to the context and can be freed only while that is current.
    if (context_->makeCurrent(this))
        smooth_.Release(*context_);
    context_->doneCurrent();
    context_.reset();
}

bool GlSurface::makeCurrent() { return context_ && context_->makeCurrent(this); }

bool GlSurface::paint(DrawingContext& drawing, bool smooth)
{
    const qreal ratio = devicePixelRatio();
    gl_->SetLineScale(static_cast<float>(ratio));
    // Sizes are in device pixels: 800x600 at ratio 1.5 gives 1200x900. Begin is not called unless
    // smoothing is asked for.
    const bool smoothNow = smooth && smooth_.Begin(*context_, size() * ratio);
    PaintView(drawing, {.viewport = DrawingAreaInDevicePixels(drawing.State, ratio)});
    gl_->Flush();
    // The smooth paint has to end before the swap, which shows the window's buffer.
    if (smoothNow)
        smooth_.End(*context_);
    if (isExposed()) {
        context_->swapBuffers(this);
        ++swapCount_;
    }
    // A paint that failed to begin smoothly counts only if smoothing is also reported unavailable.
    return smooth && !smoothNow && smooth_.Unavailable();
}

bool GlSurface::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest) {
        emit paintRequested();
        return true;
    }
    return QWindow::event(event);
}

void GlSurface::exposeEvent(QExposeEvent*)
{
    // Expose events also come when the surface is hidden; those are not passed on.
    if (isExposed())
        emit exposed();
}

void GlSurface::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit mousePressed(p.x(), p.y());
}

void GlSurface::mouseReleaseEvent(QMouseEvent*) { emit mouseReleased(); }

void GlSurface::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit mouseMoved(p.x(), p.y());
}

void GlSurface::wheelEvent(QWheelEvent* event)
{
    const QPoint p = event->position().toPoint();
    emit wheelTurned(event->angleDelta().y(), p.x(), p.y());
}

void GlSurface::keyPressEvent(QKeyEvent* event) { emit keyTyped(event->key()); }
