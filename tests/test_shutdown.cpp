// The real program, run as a user would: Escape while idle ends it, and the
// window's close command during a long drawing lets the drawing finish before
// the program ends. Both exit with code 0 and no complaint from Qt or OpenGL.

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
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
        value = QByteArray(reinterpret_cast<const char*>(data),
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
                Property(display, children[i], nameAtom, utf8) == QStringLiteral("Узорград").toUtf8() &&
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

// What a window manager sends when the user closes the window.
void SendCloseCommand(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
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
        QVERIFY(program.waitForFinished(30000));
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

    void escapeWhileIdleEndsTheProgram()
    {
        QProcess program;
        Window window = 0;
        Start(program, window);
        test::SendKeyThroughTheServer(display_, window, XK_Escape);
        ExpectCleanExit(program);
    }

    void closeDuringADrawingWaitsForIt()
    {
        QProcess program;
        Window window = 0;
        Start(program, window);
        // The first Enter starts a drawing; the others arrive in it and take
        // it to depth 11, four million segments: seconds of drawing, and still
        // most of a second once the closed window no longer shows it.
        for (int i = 0; i < 10; ++i)
            test::SendKeyThroughTheServer(display_, window, XK_Return);
        QTest::qWait(300);
        QElapsedTimer sinceClose;
        SendCloseCommand(display_, window);
        sinceClose.start();
        ExpectCleanExit(program);
        QVERIFY2(sinceClose.elapsed() > 300,
                 qPrintable(QStringLiteral("ended %1 ms after the close").arg(sinceClose.elapsed())));
    }
};

QTEST_GUILESS_MAIN(ShutdownTest)
#include "test_shutdown.moc"
