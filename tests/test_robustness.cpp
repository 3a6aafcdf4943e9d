// Robustness of the window for real, on a virtual display: the depth limit
// that keeps every drawing inside the matrix stack, a clean OpenGL error state
// after every paint, and a long seeded run of random input, much of it
// delivered in the middle of drawings.

#include "app/about/aboutbox.h"
#include "render/fractals.h"
#include "window_fixture.h"

#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <GL/gl.h>

#include <cmath>
#include <random>

using test::PaintSpy;
using test::StartMainWindow;

namespace {

QList<QAction*> MenuItems(MainWindow& form) { return test::MenuItems(form, "fractalMenu"); }

// Goes through the menu action, so the form's own handling of a choice runs instead of the state
// being written directly. The kind must be one FindFractal knows, as its result is dereferenced
// unchecked. If no item bears the matching object name, nothing is triggered and the earlier
// fractal stays chosen.
void Choose(MainWindow& form, int kind)
{
    for (QAction* item : MenuItems(form))
        if (item->objectName() == QString::fromLatin1(FindFractal(kind)->ItemName))
            item->trigger();
}

// glGetError hands back a recorded error and clears it, so an error left by earlier calls would be
// blamed on this paint. Callers that need a clean start read the error once beforehand.
GLenum PaintAndReadError(MainWindow& form)
{
    form.paintNow();
    return glGetError();
}

// OpenGL counts the current matrix as an entry, so 1 means that every push has been matched by a
// pop.
int ModelViewStackInUse()
{
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

} // namespace

class RobustnessTest : public QObject {
    Q_OBJECT

private slots:
    // ---- Depth within the matrix stack ------------------------------------------

    void enterStopsWhereTheStackEnds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("limit"); // with the 32 entries OpenGL guarantees
        // Pairs of kind and deepest level, one for each kind from 1 to 21. The numbers hold only
        // for a stack of 32 entries, which is why the test skips on any other size.
        const int limits[][2] = {{1, 29},  {2, 29},  {3, 29},  {4, 29},  {5, 29},  {6, 29},
                                 {7, 29},  {8, 14},  {9, 29},  {10, 29}, {11, 29}, {12, 15},
                                 {13, 29}, {14, 28}, {15, 15}, {16, 28}, {17, 28}, {18, 14},
                                 {19, 29}, {20, 29}, {21, 29}};
        for (const auto& [kind, limit] : limits)
            QTest::newRow(FindFractal(kind)->Slug) << kind << limit;
    }

    void enterStopsWhereTheStackEnds()
    {
        QFETCH(int, kind);
        QFETCH(int, limit);
        auto form = StartMainWindow();
        QVERIFY(form);
        if (form->surface()->modelViewStackDepth() != 32)
            QSKIP("this OpenGL has a model-view stack of another size");
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        Choose(*form, kind);
        QCOMPARE(test::WindowState().FractalKind, kind);
        QCOMPARE(form->depthLimit(), limit);
        if (kind != 17 && kind != 18)
            return; // the others would take far too long to draw that deep
        // Starts one level short so that two Enters show both behaviours. For kind 18, with limit
        // 14, the depth goes 13, 14, 14: the first key deepens the drawing, the second only
        // repaints it. Clearing the spy next drops the paints recorded so far, so the count of 2
        // belongs to the keys alone.
        test::WindowState().Depth = limit - 1;
        spy.paints.clear();
        QTest::keyClick(form->angleBar(), Qt::Key_Return);
        QTest::keyClick(form->angleBar(), Qt::Key_Return);
        QCOMPARE(test::WindowState().Depth, limit);
        QCOMPARE(int(spy.paints.size()), 2); // Enter at the limit still paints
        QCOMPARE(spy.paints[1].depth, limit);
    }

    // On OpenGL's own stack, which immediate mode draws on: the deepest
    // allowed drawing fits, one more does not. (The batched binding holds
    // the same 32 entries on the CPU.)
    void deepestAllowedDrawingFitsTheStack()
    {
        auto form = StartMainWindow(GlPath::Immediate);
        QVERIFY(form);
        // Discards an error left over from start-up, which the first check below would otherwise
        // report.
        glGetError();
        for (const int kind : {17, 18}) {
            Choose(*form, kind);
            test::WindowState().Depth = form->depthLimit();
            QCOMPARE(PaintAndReadError(*form), GLenum(GL_NO_ERROR));
        }
        // Kind 18 is still chosen here, being the last of the loop. With 32 entries its limit is
        // 14, so this draws at 15. The depth is written straight into the state because the key
        // would stop at the limit.
        test::WindowState().Depth =
            form->depthLimit() + 1; // past the limit: what Enter never allows
        QCOMPARE(PaintAndReadError(*form), GLenum(GL_STACK_OVERFLOW));
        glGetError();
    }

    // An Enter handled in the middle of a drawing may not take that drawing
    // past the stack, even when a menu choice meanwhile selected a fractal
    // that could go deeper.
    void enterInsideADrawingRespectsTheRunningFractal()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        Choose(*form, 8); // Sierpinski's napkin: 14 levels
        test::WindowState().Depth = 13;
        QAction* koch = MenuItems(*form).first(); // 29 levels
        // Queued, not triggered at once, so that the choice arrives while the napkin is being
        // drawn. The Enters posted next come behind it and find Koch already selected.
        QMetaObject::invokeMethod(koch, "trigger", Qt::QueuedConnection);
        // Of the twenty, the first takes the depth from 13 to 14 and the other nineteen must leave
        // it there. Measured against Koch's limit they would have reached 29. The event queue owns
        // and deletes the posted events.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::postEvent(
                form->angleBar(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        int depthInside = 0;
        // Set up last, since it has to read the depth after the queued Enters have been handled
        // and before the drawing ends.
        QTimer::singleShot(0, form.get(), [&] {
            depthInside = test::WindowState().Depth;
            test::WindowState().Depth = 1; // and let the napkin finish quickly
        });
        form->paintNow();
        QCOMPARE(depthInside, 14);
        // The choice made during the drawing was not lost: Koch is selected once the napkin is
        // done.
        QCOMPARE(test::WindowState().FractalKind, 1);
    }

    // ---- OpenGL errors ------------------------------------------------------------

    void everyKindPaintsWithoutAnOpenGLError()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        glGetError();
        for (const FractalInfo& f : Fractals) {
            Choose(*form, f.Kind);
            for (int depth = 1; depth <= 4; ++depth) {
                test::WindowState().Depth = depth;
                test::WindowState().AngleOffset = depth * 17.0;
                QVERIFY2(PaintAndReadError(*form) == GL_NO_ERROR,
                         qPrintable(QStringLiteral("%1 at depth %2").arg(f.Slug).arg(depth)));
                // Checked besides the error flag, because a push left without its pop raises no
                // error until the stack is full.
                QCOMPARE(ModelViewStackInUse(), 1);
            }
        }
    }

    // ---- Random input ---------------------------------------------------------------

    void randomInputKeepsTheStateSound()
    {
        // The seed is printed below so that a failing run can be repeated by setting the variable.
        // A value that is not a number reads as 0, which for the event count means that the loop
        // does not run at all.
        const unsigned seed = qEnvironmentVariableIsSet("UZORGRAD_FUZZ_SEED")
                                  ? qEnvironmentVariableIntValue("UZORGRAD_FUZZ_SEED")
                                  : 20261215u;
        const int events = qEnvironmentVariableIsSet("UZORGRAD_FUZZ_EVENTS")
                               ? qEnvironmentVariableIntValue("UZORGRAD_FUZZ_EVENTS")
                               : 3000;
        qInfo("seed %u, %d events", seed, events);
        std::mt19937 rng(seed);
        // Both ends are included: uniform(0, 19) has twenty outcomes.
        const auto uniform = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(rng);
        };

        auto form = StartMainWindow();
        QVERIFY(form);
        AboutBox about;
        form->setAboutBox(&about);
        int windows = 1;
        int nestedBatches = 0;

        // One random event, delivered at once or queued for the next pump.
        const auto randomEvent = [&](bool queue) {
            // Fetched anew at each call, because the loop replaces the form after an Escape has
            // closed it.
            MainWindow* f = form.get();
            QObject* bar = f->angleBar();
            QWindow* surface = f->surface();
            // The two ways differ in ownership: postEvent takes the event over and deletes it
            // after delivery, while sendEvent leaves it to the caller.
            const auto deliver = [queue](QObject* receiver, QEvent* event) {
                if (queue) {
                    QCoreApplication::postEvent(receiver, event);
                } else {
                    QCoreApplication::sendEvent(receiver, event);
                    delete event;
                }
            };
            // The form is the timer's context, so an action still queued when the form is
            // destroyed is dropped with it. Queued actions run after randomEvent has returned,
            // hence the callers capture their values by copy.
            const auto call = [queue, f](std::function<void()> action) {
                if (queue)
                    QTimer::singleShot(0, f, std::move(action));
                else
                    action();
            };
            const auto key = [&](Qt::Key k) {
                deliver(bar, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
            };
            const auto mouse = [&](QEvent::Type type, QPointF at) {
                deliver(surface,
                        new QMouseEvent(type, at, surface->mapToGlobal(at),
                                        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                                        type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                                           : Qt::LeftButton,
                                        Qt::NoModifier));
            };
            const QPointF at(uniform(-20, 620), uniform(-20, 500));
            // The number of labels sets the weight: three of twenty events steer the depth, and
            // only 19 reaches the default, a plain repaint.
            switch (uniform(0, 19)) {
            case 0:
            case 1:
            // Steers the depth towards 4 to keep drawings short. The depth is read when the event
            // is made, not when it is handled, so several Enters queued at depth 3 can together go
            // well past 4.
            case 2: key(test::WindowState().Depth < 4 ? Qt::Key_Return : Qt::Key_Backspace); break;
            case 3:
            case 4: key(Qt::Key_Backspace); break;
            // Escape comes up once in about 200 events, a tenth of one case in twenty.
            case 5: key(uniform(0, 9) == 0 ? Qt::Key_Escape : Qt::Key_Return); break;
            case 6:
            case 7: {
                QAction* item = MenuItems(*f)[uniform(0, 20)];
                call([item] { item->trigger(); });
                break;
            }
            case 8:
                key(std::array{Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_PageDown,
                               Qt::Key_Home, Qt::Key_End}[uniform(0, 5)]);
                break;
            case 9: {
                const int value = uniform(-10, 400);
                call([f, value] { f->angleBar()->setValue(value); });
                break;
            }
            case 10:
            case 11: {
                // In Qt 120 is one notch of a usual wheel, so this covers one notch either way, no
                // movement, and eight notches at once.
                const int delta = std::array{-120, 120, 0, 960}[uniform(0, 3)];
                deliver(surface,
                        new QWheelEvent(at, surface->mapToGlobal(at), QPoint(), QPoint(0, delta),
                                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
                break;
            }
            case 12: mouse(QEvent::MouseButtonPress, at); break;
            case 13:
            case 14: mouse(QEvent::MouseMove, at); break;
            case 15: mouse(QEvent::MouseButtonRelease, at); break;
            case 16:
            case 17: {
                const bool tiny = uniform(0, 2) == 0;
                const QSize size = tiny ? QSize(uniform(1, 60), uniform(1, 70))
                                        : QSize(uniform(100, 700), uniform(80, 600));
                call([f, size] { f->resize(size); });
                break;
            }
            case 18:
                // The closing timer is armed before the box is shown, because a modal box holds
                // the call until something closes it. The wait is 0 or 5 ms.
                call([f, wait = uniform(0, 1) * 5] {
                    QTimer::singleShot(wait, [] {
                        if (QWidget* modal = QApplication::activeModalWidget())
                            modal->close();
                    });
                    f->showAbout();
                });
                break;
            default: call([f] { f->paintNow(); }); break;
            }
        };

        for (int i = 0; i < events; ++i) {
            if (uniform(0, 2) == 0) {
                // A few events queued, then a drawing that lets them in.
                ++nestedBatches;
                const int n = uniform(1, 5);
                for (int k = 0; k < n; ++k)
                    randomEvent(true);
                form->paintNow();
                // A batch counts as n events: with i at 10 and n at 4, i becomes 13 and the loop
                // goes on at 14.
                i += n - 1;
            } else {
                randomEvent(false);
            }
            // Handles whatever the drawing did not let in, so that the checks below see a settled
            // state.
            QCoreApplication::processEvents();

            if (!form->isVisible()) { // Escape while idle: the program would end here
                // The old window goes before the new one is made, so two never exist together. The
                // same about box then serves the new form.
                form.reset();
                form = StartMainWindow();
                QVERIFY(form);
                form->setAboutBox(&about);
                ++windows;
                continue;
            }

            const TDrawState& s = test::WindowState();
            const QString at = QStringLiteral("after event %1").arg(i);
            QVERIFY2(!s.Busy, qPrintable(at));
            QVERIFY2(s.Depth >= 1 && s.Depth <= form->depthLimit(), qPrintable(at));
            QVERIFY2(s.FractalKind >= 1 && s.FractalKind <= 21, qPrintable(at));
            QVERIFY2(std::isfinite(s.WorldLeft) && std::isfinite(s.WorldRight) &&
                         std::isfinite(s.WorldTop) && s.WorldLeft < s.WorldRight,
                     qPrintable(at));
            // The tiny sizes above can leave a view with no area, for which these three values are
            // not checked.
            if (!ViewIsEmpty(test::WindowState()))
                QVERIFY2(std::isfinite(s.PixelSize) && std::isfinite(s.AspectRatio) &&
                             std::isfinite(s.WorldBottom),
                         qPrintable(at));
            // glGetError and the stack query speak of the current context, so the window's own is
            // made current first.
            QVERIFY(form->surface()->renderContext()->makeCurrent(form->surface()));
            QVERIFY2(glGetError() == GL_NO_ERROR, qPrintable(at));
            QVERIFY2(ModelViewStackInUse() == 1, qPrintable(at));
        }
        qInfo("%d windows, %d nested batches", windows, nestedBatches);
    }
};

QTEST_MAIN(RobustnessTest)
#include "test_robustness.moc"
