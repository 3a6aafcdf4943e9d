// The screen of the Wayland compositor that the window tests run in when the
// harness scripts/with-wayland-display.sh starts them: weston draws its output
// into a window on a virtual X display, named in UZORGRAD_COMPOSITOR_DISPLAY,
// so the picture is read back there as the compositor shows it, and keys sent
// to that display reach the compositor as a keyboard's.
#pragma once

#include <QImage>
#include <QRect>

namespace test {

// Whether the tests run as a client of the harness's compositor.
bool OnCompositorScreen();

// The compositor's output as it is on the screen now (device pixels), or a
// null image if there is none.
QImage CompositorScreen();

// The compositor's output once it has shown what was last drawn: the same
// picture for a quarter of a second, a while after the call. Dispatches the
// events that come meanwhile.
QImage SettledCompositorScreen();

// Where the one window on the harness's plain desktop lies, frame included:
// the rows and columns that are not the desktop's colour (a stray pixel or two,
// like the pointer in the corner, do not count). Empty if there is none.
QRect WindowOnCompositorScreen(const QImage& screen);

// A key press and release through the compositor's keyboard (an X keysym name
// such as "Escape"). Safe to call from any thread; returns whether it was sent.
bool SendKeyThroughTheCompositor(const char* keysymName);

} // namespace test
