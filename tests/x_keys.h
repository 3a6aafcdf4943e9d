// A key as a keyboard delivers it: a press and a release sent through the X
// server to the window. Include after Qt: Xlib's macros clash with Qt's names.
#pragma once

#include <X11/Xlib.h>

namespace test {

inline void SendKeyThroughTheServer(Display* display, Window window, KeySym key)
{
    XKeyEvent event{};
    event.type = KeyPress;
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, key);
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display);
}

} // namespace test
