#include "glsurface.h"

#include "mainwindow.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

GlSurface::GlSurface(TfrmGL& form) : form_(form) { setSurfaceType(QSurface::OpenGLSurface); }

bool GlSurface::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest) {
        form_.FormPaint();
        return true;
    }
    return QWindow::event(event);
}

void GlSurface::exposeEvent(QExposeEvent*)
{
    if (isExposed())
        form_.FormPaint();
}

void GlSurface::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    form_.FormMouseDown(p.x(), p.y());
}

void GlSurface::mouseReleaseEvent(QMouseEvent*) { form_.FormMouseUp(); }

void GlSurface::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    form_.FormMouseMove(p.x(), p.y());
}

void GlSurface::wheelEvent(QWheelEvent* event) { form_.FormMouseWheel(event->angleDelta().y()); }

// Enter, Backspace and Escape are taken by the main form's key filter before
// they get here. Whatever else is typed while the surface has the focus goes
// to the angle scroll bar, which keeps its own keys.
void GlSurface::keyPressEvent(QKeyEvent* event) { form_.ForwardKeyToScrollBar(event); }
