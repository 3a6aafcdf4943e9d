#include "glsurface.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

GlSurface::GlSurface() { setSurfaceType(QSurface::OpenGLSurface); }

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
