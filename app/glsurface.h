// The OpenGL drawing surface: a native window with a real buffer swap,
// embedded over the main window's whole client area below the menu bar. It
// hands its paint, mouse, wheel and key events to the main form.
#pragma once

#include <QWindow>

class TfrmGL;

class GlSurface final : public QWindow {
public:
    explicit GlSurface(TfrmGL& form);

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TfrmGL& form_;
};
