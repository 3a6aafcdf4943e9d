// Long drawings on a virtual display, with the program's pump: every fractal
// that can draw for seconds is cut short by Escape and by the window's close
// command, as soon as they reach the window; a long drawing shows its
// progress in the title and the busy cursor over the drawing area, and puts
// both back when it ends; and zooming in stops where single precision ends,
// with no OpenGL error on the way.

#include "app/pump.h"
#include "render/fractals.h"
#include "render/progress.h"
#include "window_fixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <GL/gl.h>

#include <QOpenGLContext>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using test::StartMainWindow;

// Through the X server, as a keyboard and a window manager deliver them; at
// the end of the file, as Xlib's macros clash with Qt's names.
void SendEscapeThroughTheServer(unsigned long window);
void SendCloseThroughTheServer(unsigned long window);

namespace {

// Primitives from which a drawing takes minutes on llvmpipe (about a
// microsecond each on a slow machine), so that it is still running, on any
// machine, when a test acts on it within a second; cut short, it ends at once.
constexpr double MinutesOfDrawing = 1e8;

// The shallowest depth at which the fractal draws at least `primitives`.
int LongDepth(int kind, double primitives = MinutesOfDrawing)
{
    int depth = 1;
    while (EstimatedPrimitives(DrawingContext{}, kind, depth) < primitives &&
           depth < MaxDrawableDepth(DrawingContext{}, kind, GuaranteedStackEntries))
        ++depth;
    return depth;
}

// Notes when a key press or a close first reaches the main window, and
// whether a drawing was running then.
class Arrival final : public QObject {
public:
    QElapsedTimer clock;
    std::atomic<qint64> at{-1};
    bool busy = false;
    QEvent::Type type;

    explicit Arrival(QEvent::Type watched) : type(watched) { clock.start(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type && at < 0) {
            at = clock.elapsed();
            busy = test::WindowState().Busy;
        }
        return false;
    }
};

} // namespace

class LongDrawingsTest : public QObject {
    Q_OBJECT

private slots:
    // ---- Cut short -------------------------------------------------------------------

    void cutShortAsSoonAsTheKeyOrTheCloseArrives_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("close");
        // The spiral (55 primitives at its deepest) and the binary tree
        // (16 383) never draw for long.
        for (const int kind : {1, 15, 16, 19, 20, 21})
            for (const bool close : {false, true})
                QTest::addRow("%s, %s", FindFractal(kind)->Slug, close ? "close" : "Escape")
                    << kind << close;
    }

    void cutShortAsSoonAsTheKeyOrTheCloseArrives()
    {
        QFETCH(int, kind);
        QFETCH(bool, close);
        auto form = StartMainWindow();
        QVERIFY(form);
        SetPumpSlice(DefaultPumpSlice);
        test::WindowState().FractalKind = kind;
        test::WindowState().Depth = LongDepth(kind);
        Arrival arrival(close ? QEvent::Close : QEvent::KeyPress);
        (close ? static_cast<QObject*>(form.get()) : qApp)->installEventFilter(&arrival);

        const auto window = static_cast<unsigned long>(form->winId());
        std::thread sender([window, close] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            if (close)
                SendCloseThroughTheServer(window);
            else
                SendEscapeThroughTheServer(window);
        });
        form->paintNow();
        const qint64 end = arrival.clock.elapsed();
        sender.join();

        QVERIFY2(arrival.at >= 0, "the key or the close did not arrive");
        QVERIFY(arrival.busy); // it arrived in the middle of the drawing
        QCOMPARE(test::WindowState().Depth, 1);
        // The rest of a drawing of minutes would take minutes; cut short, it
        // takes a few milliseconds (the benchmark has the figure).
        QVERIFY2(end - arrival.at < 1000,
                 qPrintable(QStringLiteral("ended %1 ms after the arrival").arg(end - arrival.at)));
        QCOMPARE(form->isVisible(), !close); // closed: the program ends (test_shutdown)
    }

    // ---- Progress --------------------------------------------------------------------

    void longDrawingShowsProgressAndTheBusyCursor()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        SetPumpSlice(DefaultPumpSlice);
        test::WindowState().FractalKind = 16;
        // Half a minute to a minute and a half on a slow machine: a whole
        // percent within seconds, and still running after them on a fast one.
        test::WindowState().Depth = LongDepth(16, 3e7);
        QStringList titles;
        QList<Qt::CursorShape> cursors;
        const QRegularExpression progress(QStringLiteral("^Узорград — (\\d+) %$"));
        QTimer::singleShot(MainWindow::LongDrawingMs / 2, form.get(), [&] { // not long yet
            titles << form->windowTitle();
            cursors << form->surface()->cursor().shape();
        });
        // From 0.8 s on, a look every 0.4 s; the drawing is cut short once
        // three looks have been taken and the last shows some progress (or,
        // whatever they show, after a minute).
        QTimer looks;
        looks.setInterval(400);
        QObject::connect(&looks, &QTimer::timeout, form.get(), [&] {
            titles << form->windowTitle();
            cursors << form->surface()->cursor().shape();
            const QRegularExpressionMatch m = progress.match(titles.last());
            if ((titles.size() >= 4 && (!m.hasMatch() || m.captured(1).toInt() > 0)) ||
                titles.size() > 150) {
                looks.stop();
                test::WindowState().Depth = 1;
            }
        });
        QTimer::singleShot(400, &looks, qOverload<>(&QTimer::start));
        form->paintNow();
        looks.stop();
        QCoreApplication::processEvents();

        QVERIFY2(titles.size() >= 4, qPrintable(titles.join(", ")));
        QCOMPARE(titles[0], QStringLiteral("Узорград"));
        QCOMPARE(cursors[0], Qt::ArrowCursor);
        int previous = 0;
        for (qsizetype i = 1; i < titles.size(); ++i) {
            const QRegularExpressionMatch m = progress.match(titles[i]);
            QVERIFY2(m.hasMatch(), qPrintable(titles.join(", ")));
            const int percent = m.captured(1).toInt();
            QVERIFY2(percent >= previous && percent < 100, qPrintable(titles.join(", ")));
            previous = percent;
            QCOMPARE(cursors[i], Qt::BusyCursor);
        }
        QVERIFY2(previous > 0, qPrintable(titles.join(", ")));
        // Ended, cut short: as before.
        QCOMPARE(form->windowTitle(), QStringLiteral("Узорград"));
        QCOMPARE(form->surface()->cursor().shape(), Qt::ArrowCursor);
    }

    void shortDrawingLeavesTitleAndCursorAlone()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        SetPumpSlice(DefaultPumpSlice);
        QSignalSpy titleChanged(form.get(), &QWidget::windowTitleChanged);
        test::WindowState().Depth = 5;
        for (int i = 0; i < 3; ++i)
            form->paintNow();
        QCOMPARE(titleChanged.count(), 0);
        QCOMPARE(form->surface()->cursor().shape(), Qt::ArrowCursor);
    }

    // ---- Zoom in to the end ----------------------------------------------------------

    void sixHundredNotchesInThenOutAgain()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const QPoint centre = form->surface()->geometry().center();
        const auto wheel = [&](int delta) {
            QWheelEvent event(centre, form->surface()->mapToGlobal(centre), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(form->surface(), &event);
            form->paintNow();
        };
        int notches = 0;
        for (; notches < 600; ++notches) {
            wheel(-120);
            const TDrawState& s = test::WindowState();
            QVERIFY(std::isfinite(s.WorldLeft) && std::isfinite(s.WorldRight) &&
                    std::isfinite(s.WorldTop) && std::isfinite(s.WorldBottom));
            QVERIFY2(s.WorldLeft < s.WorldRight && s.WorldBottom < s.WorldTop,
                     qPrintable(QStringLiteral("at notch %1").arg(notches + 1)));
            QVERIFY(form->surface()->renderContext()->makeCurrent(form->surface()));
            QVERIFY2(glGetError() == GL_NO_ERROR,
                     qPrintable(QStringLiteral("at notch %1").arg(notches + 1)));
        }
        // Out again until the whole curve is in view.
        for (int out = 0;
             out < 1000 && test::WindowState().WorldRight - test::WindowState().WorldLeft < 4.0f;
             ++out)
            wheel(120);
        QVERIFY(test::WindowState().WorldRight - test::WindowState().WorldLeft >= 4.0f);
        QVERIFY(form->surface()->renderContext()->makeCurrent(form->surface()));
        QCOMPARE(glGetError(), GLenum(GL_NO_ERROR));
        QCoreApplication::processEvents();
        const QImage picture = test::GrabClient(*form);
        for (const double x : {-0.6667, 0.6667}) {
            const QPointF at = test::ClientPoint(x, 0.0);
            QVERIFY2(test::ColorNear(picture, *form, at.x(), at.y(), 0, 0, 255),
                     qPrintable(QStringLiteral("no curve at world (%1, 0)").arg(x)));
        }
    }
};

QTEST_MAIN(LongDrawingsTest)
#include "test_long_drawings.moc"

#include "x_keys.h"

#include <X11/keysym.h>

void SendEscapeThroughTheServer(unsigned long window)
{
    if (Display* display = XOpenDisplay(nullptr)) {
        test::SendKeyThroughTheServer(display, window, XK_Escape);
        XCloseDisplay(display);
    }
}

void SendCloseThroughTheServer(unsigned long window)
{
    if (Display* display = XOpenDisplay(nullptr)) {
        test::SendCloseCommand(display, window);
        XCloseDisplay(display);
    }
}
