// The pump asks the event loop at a drawing's first pump and then once a
// slice of drawing time has passed, and asks whether anything is pending
// before it dispatches. Nothing pending may be passed over: a timer that falls
// due, a key that comes through the window system (the X server, or a Wayland
// compositor) and a descriptor that becomes readable, each while a drawing
// runs, are handled inside that drawing, at the pumps that follow; with the
// program's slice as with a pump that asks every time. (Posted events at a
// drawing's first pump, every pump asking: test_controls.)

#include "app/pump.h"
#include "core/draw_state.h"
#include "window_fixture.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

// After Qt: Xlib's macros clash with Qt's names.
#include "x_keys.h"

#include <X11/keysym.h>

using test::PaintSpy;
using test::StartMainWindow;

namespace {

// Koch 1: 16 777 216 segments if left alone, a second or so on the spy.
constexpr int LongDepth = 12;
constexpr int LongDrawingSegments = 16777216;

// Runs `act` on another thread once the drawing has been under way for a while.
std::thread ActDuringTheDrawing(std::function<void()> act)
{
    return std::thread([act = std::move(act)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        act();
    });
}

// Escape as a keyboard types it: through the X server to the window, or,
// on Wayland, through the compositor to the window that has its keyboard.
void SendEscapeThroughTheWindowSystem(unsigned long window)
{
    if (test::OnCompositorScreen()) {
        test::SendKeyThroughTheCompositor("Escape");
        return;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    test::SendKeyThroughTheServer(display, window, XK_Escape);
    XCloseDisplay(display);
}

// The slices the pump is tried with: the program's, and none (every pump asks).
void SliceRows()
{
    QTest::addColumn<qint64>("sliceNs");
    QTest::newRow("the program's slice")
        << qint64(std::chrono::nanoseconds(DefaultPumpSlice).count());
    QTest::newRow("every pump asks") << qint64(0);
}

// The main window, its pump asking with the slice of the test's row.
std::unique_ptr<MainWindow> StartWithTheRowsSlice()
{
    auto form = StartMainWindow();
    QFETCH(qint64, sliceNs);
    SetPumpSlice(std::chrono::nanoseconds(sliceNs));
    return form;
}

} // namespace

class PumpTest : public QObject {
    Q_OBJECT

private slots:
    void timerFallingDueInADrawingFiresInIt_data() { SliceRows(); }
    void timerFallingDueInADrawingFiresInIt()
    {
        auto form = StartWithTheRowsSlice();
        QVERIFY(form);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        test::WindowState().Depth = LongDepth;
        bool firedInTheDrawing = false;
        QTimer::singleShot(20, [&] {
            firedInTheDrawing = test::WindowState().Busy;
            test::WindowState().Depth = 1; // the rest of the drawing is coarse and quick
        });
        form->paintNow();
        QVERIFY(firedInTheDrawing);
        QVERIFY(spy.primitives < LongDrawingSegments);
    }

    void keyFromTheWindowSystemIsHandledInTheDrawing_data() { SliceRows(); }
    void keyFromTheWindowSystemIsHandledInTheDrawing()
    {
        auto form = StartWithTheRowsSlice();
        QVERIFY(form);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        test::WindowState().Depth = LongDepth;
        const auto window = static_cast<unsigned long>(form->winId());
        std::thread sender =
            ActDuringTheDrawing([window] { SendEscapeThroughTheWindowSystem(window); });
        form->paintNow();
        sender.join();
        QCOMPARE(test::WindowState().Depth, 1); // Escape cut the drawing short
        QVERIFY(spy.primitives < LongDrawingSegments);
        QVERIFY(form->isVisible()); // and did not close the window
    }

    // A source that waits on a descriptor of its own can only be seen by
    // polling: the pump then dispatches at every call.
    void readableDescriptorIsNoticedInTheDrawing_data() { SliceRows(); }
    void readableDescriptorIsNoticedInTheDrawing()
    {
        auto form = StartWithTheRowsSlice();
        QVERIFY(form);
        int fds[2];
        QCOMPARE(pipe(fds), 0);
        QSocketNotifier notifier(fds[0], QSocketNotifier::Read);
        bool readInTheDrawing = false;
        connect(&notifier, &QSocketNotifier::activated, this, [&] {
            char byte = 0;
            if (read(fds[0], &byte, 1) != 1)
                return;
            readInTheDrawing = test::WindowState().Busy;
            test::WindowState().Depth = 1;
        });
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        test::WindowState().Depth = LongDepth;
        bool written = false;
        std::thread writer = ActDuringTheDrawing([fd = fds[1], &written] {
            const char byte = 1;
            written = write(fd, &byte, 1) == 1;
        });
        form->paintNow();
        writer.join();
        QVERIFY(written);
        QVERIFY(readInTheDrawing);
        QVERIFY(spy.primitives < LongDrawingSegments);
        close(fds[0]);
        close(fds[1]);
    }

    // What is posted before a drawing is handled at its first pump, before
    // anything is drawn. With the program's slice the drawing then goes on
    // without asking at every pump; with none it asks at each one.
    void firstPumpOfEveryDrawingAsks_data()
    {
        QTest::addColumn<qint64>("sliceNs");
        QTest::addColumn<quint64>("fewestAsks");
        QTest::addColumn<quint64>("mostAsks");
        const quint64 pumps = 21845; // Koch 1 at depth 8
        QTest::newRow("the program's slice")
            << qint64(std::chrono::nanoseconds(DefaultPumpSlice).count()) << quint64(1)
            << quint64(pumps / 4 - 1);
        QTest::newRow("every pump asks") << qint64(0) << pumps << pumps;
    }
    void firstPumpOfEveryDrawingAsks()
    {
        QFETCH(quint64, fewestAsks);
        QFETCH(quint64, mostAsks);
        auto form = StartWithTheRowsSlice();
        QVERIFY(form);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        test::WindowState().Depth = 8; // 65 536 segments
        for (int drawing = 0; drawing < 3; ++drawing) {
            int primitivesBefore = -1;
            bool busy = false;
            QTimer::singleShot(0, [&] {
                primitivesBefore = spy.primitives;
                busy = test::WindowState().Busy;
            });
            spy.primitives = 0;
            const PumpStatistics before = PumpCounts();
            form->paintNow();
            const PumpStatistics after = PumpCounts();
            QVERIFY(busy);
            QCOMPARE(primitivesBefore, 0);
            QCOMPARE(spy.primitives, 65536);
            const quint64 asked = after.asked - before.asked;
            QVERIFY2(asked >= fewestAsks && asked <= mostAsks,
                     qPrintable(QStringLiteral("asked %1 times").arg(asked)));
        }
    }
};

QTEST_MAIN(PumpTest)
#include "test_pump.moc"
