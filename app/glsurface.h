// The OpenGL drawing surface: a native window with a real buffer swap,
// embedded in the main window's client area below the angle bar. It knows
// nothing of the window around it: it tells of its paints and its input by
// signals, which the main form connects to its handlers.
#pragma once

#include <QWindow>

class GlSurface final : public QWindow {
    Q_OBJECT

public:
    GlSurface();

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
};
