#include "compositor_screen.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

// After Qt: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace test {

namespace {

// The desktop's colour in the harness.
constexpr QRgb Desktop = 0xffff00ff;
// Fewer pixels than this off the desktop's colour in a row or column are not a window.
constexpr int WindowLine = 4;

QByteArray CompositorDisplay() { return qgetenv("UZORGRAD_COMPOSITOR_DISPLAY"); }

} // namespace

bool OnCompositorScreen() { return !CompositorDisplay().isEmpty(); }

QImage CompositorScreen()
{
    const QByteArray name = CompositorDisplay();
    if (name.isEmpty())
        return {};
    Display* display = XOpenDisplay(name.constData());
    if (!display)
        return {};
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* shot = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    QImage image;
    if (shot && shot->bits_per_pixel == 32 && shot->red_mask == 0xff0000 &&
        shot->green_mask == 0xff00 && shot->blue_mask == 0xff) {
        image = QImage(shot->width, shot->height, QImage::Format_RGB32);
        for (int y = 0; y < shot->height; ++y)
            std::memcpy(image.scanLine(y), shot->data + y * shot->bytes_per_line,
                        static_cast<std::size_t>(shot->width) * 4);
    }
    if (shot)
        XDestroyImage(shot);
    XCloseDisplay(display);
    return image;
}

QImage SettledCompositorScreen()
{
    // The compositor shows a new frame at its next repaint, a refresh or so
    // after the commit; a loaded machine may take much longer. Meanwhile the
    // program goes on: where the compositor was slow to answer a swap, Qt
    // counts the window as hidden for a while and shows it again with a paint.
    // Settled: the same picture through a quarter of a second (six readings),
    // waited for up to 20 s.
    constexpr int IntervalMs = 50;
    constexpr int SameReadings = 6;
    constexpr int MaxReadings = 400;
    const auto waitAndDispatch = [](int ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        QThread::msleep(static_cast<unsigned long>(ms));
        QCoreApplication::processEvents();
    };
    waitAndDispatch(2 * IntervalMs);
    QImage last = CompositorScreen();
    int same = 1;
    for (int i = 0; i < MaxReadings && same < SameReadings; ++i) {
        waitAndDispatch(IntervalMs);
        QImage now = CompositorScreen();
        if (now == last) {
            ++same;
        } else {
            same = 1;
            last = std::move(now);
        }
    }
    return last;
}

QRect WindowOnCompositorScreen(const QImage& screen)
{
    if (screen.isNull())
        return {};
    QVector<int> rows(screen.height()), columns(screen.width());
    for (int y = 0; y < screen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x)
            if ((line[x] | 0xff000000) != Desktop) {
                ++rows[y];
                ++columns[x];
            }
    }
    const auto first = [](const QVector<int>& counts) {
        for (int i = 0; i < counts.size(); ++i)
            if (counts[i] >= WindowLine)
                return i;
        return -1;
    };
    const auto last = [](const QVector<int>& counts) {
        for (int i = static_cast<int>(counts.size()) - 1; i >= 0; --i)
            if (counts[i] >= WindowLine)
                return i;
        return -1;
    };
    const int top = first(rows), left = first(columns);
    if (top < 0 || left < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(last(columns), last(rows)));
}

bool SendKeyThroughTheCompositor(const char* keysymName)
{
    const QByteArray name = CompositorDisplay();
    if (name.isEmpty())
        return false;
    // xdotool presses the key through XTest; the compositor's window has the
    // X keyboard focus, which follows the pointer resting over it. (Without
    // the sanitizer runtime that the sanitizer build preloads into the tests.)
    const std::string command =
        "env -u LD_PRELOAD DISPLAY=" + name.toStdString() + " xdotool key " + keysymName;
    return std::system(command.c_str()) == 0;
}

} // namespace test
