// A main window destroyed from outside the program (`xdotool windowclose`, or
// a window manager that kills the window without asking) leaves no trace in
// Qt: the program would draw on, and wait, with no window. The watch takes
// the X server's word that the window is gone as the window's close command,
// which cuts a running drawing short and ends the program.
#pragma once

#include <QAbstractNativeEventFilter>

class QWidget;

// Whether the watch saw the window destroyed from outside: no question can
// be asked over it any more.
bool WindowGone(const QWidget& window);

class WindowGoneWatch final : public QAbstractNativeEventFilter {
public:
    // Watches `window`, a top-level widget, from now on: on X11 only, where
    // another client can destroy it. Stops when it is destroyed itself.
    explicit WindowGoneWatch(QWidget& window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QWidget& window_;
};
