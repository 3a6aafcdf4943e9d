// The real program, run as a user would: Escape while idle ends it, and the
// window's close command during a long drawing, of any fractal that can draw
// for seconds, cuts the drawing short and ends it at once; so does the window
// destroyed by another client. Both exit with code 0 and no complaint from Qt
// or OpenGL. A long drawing shows its progress in the title that the window
// manager reads.

#include "core/draw_state.h"
#include "render/fractals.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "x_keys.h"

namespace {

// A window property as bytes; empty if the window has none (or is gone).
QByteArray Property(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QByteArray value;
    if (XGetWindowProperty(display, window, property, 0, 256, False, type, &actualType, &format,
                           &items, &after, &data) == Success &&
        data) {
        value =
            QByteArray(reinterpret_cast<const char*>(data),
                       static_cast<qsizetype>(items * (format == 32 ? sizeof(long) : format / 8)));
        XFree(data);
    }
    return value;
}

// The program's main window, once it is mapped; 0 if none appears.
Window FindProgramWindow(Display* display, qint64 pid)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Atom nameAtom = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            const QByteArray owner = Property(display, children[i], pidAtom, XA_CARDINAL);
            XWindowAttributes attributes{};
            if (owner.size() == sizeof(long) &&
                *reinterpret_cast<const unsigned long*>(owner.constData()) == quint64(pid) &&
                Property(display, children[i], nameAtom, utf8) ==
                    QStringLiteral("Узорград").toUtf8() &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
        }
        if (children)
            XFree(children);
        if (found)
            return found;
        QTest::qWait(50);
    }
    return 0;
}

// The window's title as the window manager reads it.
QString Title(Display* display, Window window)
{
    return QString::fromUtf8(Property(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                                      XInternAtom(display, "UTF8_STRING", False)));
}

// The first window below `window` of the given size: the drawing surface.
Window FindChildOfSize(Display* display, Window window, int width, int height)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, children[i], &a) && a.width == width &&
            a.height == height && a.map_state == IsViewable)
            found = children[i];
        else
            found = FindChildOfSize(display, children[i], width, height);
    }
    if (children)
        XFree(children);
    return found;
}

// Whether any pixel of the area of the window, as it is on the screen, has
// the colour (0xRRGGBB).
bool AnyPixelOf(Display* display, Window window, QRect area, unsigned long colour)
{
    XImage* image =
        XGetImage(display, window, area.x(), area.y(), static_cast<unsigned>(area.width()),
                  static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool found = false;
    for (int y = 0; y < area.height() && !found; ++y)
        for (int x = 0; x < area.width() && !found; ++x)
            found = (XGetPixel(image, x, y) & 0xffffff) == colour;
    XDestroyImage(image);
    return found;
}

// Runs xdotool, without the sanitizers this test may run under.
bool Xdotool(const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LD_PRELOAD"));
    QProcess xdotool;
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit &&
           xdotool.exitCode() == 0;
}

// Chooses the fractal from the menu "Фрактал" as a user would: a click on the
// menu's title, then the arrow keys and Enter, through XTest (xdotool).
bool ChooseFromTheMenu(Window window, int kind)
{
    const auto row = std::ranges::find(Fractals, kind, &FractalInfo::Kind) - Fractals.begin();
    const QString id = QString::number(window);
    if (!Xdotool({"windowfocus", "--sync", id}) ||
        !Xdotool({"mousemove", "--window", id, "72", "9", "click", "1"}))
        return false;
    QTest::qWait(500); // the menu opens
    QStringList keys{"key", "--delay", "30"};
    for (qsizetype i = 0; i <= row; ++i)
        keys << "Down";
    keys << "Return";
    const bool sent = Xdotool(keys);
    QTest::qWait(500); // the fractal is drawn at depth 1
    return sent;
}

// What `xdotool windowclose` does: another client destroys the window.
void DestroyFromOutside(Display* display, Window window)
{
    XDestroyWindow(display, window);
    XFlush(display);
}

} // namespace

class ShutdownTest : public QObject {
    Q_OBJECT

    Display* display_ = nullptr;

    void Start(QProcess& program, Window& window)
    {
        // Built with the sanitizers, the program is checked for leaks by the
        // in-process window tests. Here, at the exit of a whole process, the
        // leak checker's stop of all threads now and again crashes on a Qt or
        // Mesa thread that is just ending ("Tracer caught signal 11"), so it
        // is left out; memory errors and undefined behaviour are still fatal.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (environment.contains(QStringLiteral("LSAN_OPTIONS")))
            environment.insert(QStringLiteral("LSAN_OPTIONS"),
                               environment.value(QStringLiteral("LSAN_OPTIONS")) +
                                   QStringLiteral(":detect_leaks=0"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(UZORGRAD_BINARY), {});
        QVERIFY(program.waitForStarted());
        window = FindProgramWindow(display_, program.processId());
        QVERIFY2(window, "the window did not appear");
        QTest::qWait(300); // let it settle and paint
    }

    static void ExpectCleanExit(QProcess& program)
    {
        QVERIFY2(program.waitForFinished(30000), "the program did not end");
        const QByteArray complaints = program.readAllStandardError();
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 complaints.constData());
        for (const char* word : {"QOpenGLContext", "swapBuffers", "GL error", "Segmentation"})
            QVERIFY2(!complaints.contains(word), complaints.constData());
    }

private slots:
    void initTestCase()
    {
        // A window may vanish between finding it and asking about it: not fatal.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        display_ = XOpenDisplay(nullptr);
        QVERIFY(display_);
    }

    void cleanupTestCase() { XCloseDisplay(display_); }

    // Escape, or the window destroyed by another client (`xdotool
    // windowclose`), which Qt alone would not notice.
    void idleProgramEnds_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("Escape") << false;
        QTest::newRow("window destroyed") << true;
    }

    void idleProgramEnds()
    {
        QFETCH(bool, destroyed);
        QProcess program;
        Window window = 0;
        Start(program, window);
        if (destroyed)
            DestroyFromOutside(display_, window);
        else
            test::SendKeyThroughTheServer(display_, window, XK_Escape);
        ExpectCleanExit(program);
    }

    // Every fractal that can draw for seconds: Koch 1 as the program starts,
    // the others chosen from the menu. (The spiral, at 55 primitives, and the
    // binary tree, at 16 383, never do.) The first Enter starts a drawing; the
    // others arrive in it, as it pumps, and take it deeper: a minute of drawing
    // here, and still many seconds on a machine several times faster.
    void closeDuringADrawingEndsTheProgramAtOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("enters");
        QTest::addColumn<bool>("destroyed"); // rather than closed as a window manager does
        QTest::newRow("Кривая Коха 1, depth 13") << 1 << 12 << false;
        QTest::newRow("Снежинка-2, depth 13") << 15 << 12 << false;
        QTest::newRow("Папоротник, depth 17") << 16 << 16 << false;
        QTest::newRow("Солярный знак-1, depth 16") << 19 << 15 << false;
        QTest::newRow("Солярный знак-2, depth 16") << 20 << 15 << false;
        QTest::newRow("Солярный знак-3, depth 16") << 21 << 15 << false;
        QTest::newRow("Кривая Коха 1, depth 13, window destroyed") << 1 << 12 << true;
        QTest::newRow("Солярный знак-1, depth 16, window destroyed") << 19 << 15 << true;
    }

    void closeDuringADrawingEndsTheProgramAtOnce()
    {
        QFETCH(int, kind);
        QFETCH(int, enters);
        QFETCH(bool, destroyed);
        QProcess program;
        Window window = 0;
        Start(program, window);
        if (kind != 1) {
            QVERIFY2(ChooseFromTheMenu(window, kind), "xdotool failed");
            // Chosen, as the picture tells: the fern is the one green fractal
            // (nothing at depth 1: its stem comes at depth 2); Koch 1 leaves
            // the middle of the panel empty, where the others meet.
            // The surface: the client area below the bar's strip.
            constexpr int SurfaceHeight = 281 - BarStripHeight;
            const Window surface = FindChildOfSize(display_, window, 300, SurfaceHeight);
            QVERIFY2(surface, "no drawing surface");
            if (kind == 16) {
                test::SendKeyThroughTheServer(display_, window, XK_Return);
                QTest::qWait(300);
                QVERIFY2(AnyPixelOf(display_, surface, QRect(0, 0, 300, SurfaceHeight), 0x009900),
                         "no fern");
                --enters;
            } else {
                // World (0, 0), and a few pixels around it.
                QVERIFY2(
                    AnyPixelOf(display_, surface, QRect(147, 177 - BarStripHeight, 7, 7), 0x0000ff),
                    "not the fractal chosen");
            }
        }
        for (int i = 0; i < enters; ++i)
            test::SendKeyThroughTheServer(display_, window, XK_Return);

        // A drawing that lasts shows its progress in the title.
        const QRegularExpression progress(QStringLiteral("^Узорград — (\\d+) %$"));
        QElapsedTimer waiting;
        waiting.start();
        QString title;
        while (!progress.match(title = Title(display_, window)).hasMatch() &&
               waiting.elapsed() < 10000)
            QTest::qWait(50);
        QVERIFY2(progress.match(title).hasMatch(), qPrintable(title));

        QElapsedTimer sinceClose;
        if (destroyed)
            DestroyFromOutside(display_, window);
        else
            test::SendCloseCommand(display_, window);
        sinceClose.start();
        ExpectCleanExit(program);
        QVERIFY2(
            sinceClose.elapsed() < 1000,
            qPrintable(QStringLiteral("ended %1 ms after the close").arg(sinceClose.elapsed())));
    }
};

QTEST_GUILESS_MAIN(ShutdownTest)
#include "test_shutdown.moc"
