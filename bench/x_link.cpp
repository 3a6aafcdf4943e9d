/*
 * Opens a separate Xlib connection, sends synthetic key events through it straight to a window,
 * and watches the root window for top-level windows being mapped. The constructor stores the
 * keycodes that SendKey later indexes by Key. WatchTopLevelMaps must come before
 * WaitForTopLevelMap, which sees only the events selected there. All three calls need an open
 * display, so IsOpen is to be asked first.
 */
#include "x_link.h"

#include "bench_util.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

namespace {
Display* Dpy(void* d) { return static_cast<Display*>(d); }
} // namespace

XLink::XLink() : display_(XOpenDisplay(nullptr))
{
    // Looked up now, so that sending a key makes no round trip to the server.
    if (display_) {
        // In the order of XLink::Key, whose value is the index into keycodes_.
        const KeySym keys[] = {XK_Return, XK_Escape, XK_Shift_L, XK_BackSpace};
        for (int i = 0; i < 4; ++i)
            keycodes_[i] = XKeysymToKeycode(Dpy(display_), keys[i]);
    }
}

XLink::~XLink()
{
    if (display_)
        XCloseDisplay(Dpy(display_));
}

void XLink::SendKey(unsigned long window, Key key)
{
    Display* display = Dpy(display_);
    XKeyEvent event{};
    event.type = KeyPress;
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = keycodes_[static_cast<int>(key)];
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display);
}

void XLink::WatchTopLevelMaps()
{
    Display* display = Dpy(display_);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // Discards events already queued, so that an earlier map is not taken for a new one.
    XSync(display, True);
}

std::int64_t XLink::WaitForTopLevelMap(std::int64_t deadlineNs)
{
    Display* display = Dpy(display_);
    while (bench::NowNs() < deadlineNs) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify)
                return bench::NowNs();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return 0;
}
