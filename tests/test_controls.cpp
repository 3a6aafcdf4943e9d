// The controls for real, on a virtual display: the fractal menu, the keys,
// the angle scroll bar, pan and zoom, and all of them nested in a drawing.

#include "render/fractals.h"
#include "window_fixture.h"

#include <QDialog>
#include <QMenuBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>

using test::PaintSpy;
using test::StartMainWindow;

namespace {

// Looks the item up by its exact visible text, so the captions in the tables below have to match
// the menu letter for letter. Returns null when no item has that text.
QAction* MenuItem(MainWindow& form, const QString& caption)
{
    for (QAction* item : test::MenuItems(form, "fractalMenu"))
        if (item->text() == caption)
            return item;
    return nullptr;
}

// Triggers the item directly, without opening the menu. The check returns from this helper alone:
// with a missing caption the test is marked as failed, but its remaining lines still run.
void Choose(MainWindow& form, const QString& caption)
{
    QAction* item = MenuItem(form, caption);
    QVERIFY2(item, qPrintable(caption));
    item->trigger();
}

// Posted, not sent: the key waits in the queue until events are next processed. That is how a test
// gets a key into the middle of a drawing, by posting it first and then starting the paint. The
// queue owns the event and deletes it, hence the bare new.
void PostKey(QObject* receiver, Qt::Key key)
{
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

// Sends one vertical wheel step to the surface and returns after it has been handled, so a test
// can read the new state at once. The event may live on the stack because sendEvent does not take
// ownership.
void Wheel(MainWindow& form, int delta)
{
    const QPointF at(150, 150);
    QWheelEvent event(at, form.surface()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(form.surface(), &event);
}

// A copy of the three edges, to be compared for exact equality before and after some action.
std::array<float, 3> WorldWindow()
{
    return {test::WindowState().WorldLeft, test::WindowState().WorldRight,
            test::WindowState().WorldTop};
}

// Besides finite edges it asks for left below right: a window that rounding has squeezed to zero
// width counts as broken too.
bool WorldIsFinite()
{
    return std::isfinite(test::WindowState().WorldLeft) &&
           std::isfinite(test::WindowState().WorldRight) &&
           std::isfinite(test::WindowState().WorldTop) &&
           test::WindowState().WorldLeft < test::WindowState().WorldRight;
}

} // namespace

using Angles = std::vector<double>;

// Each test starts a window of its own, so bar, divisor and depth begin from the start-up state
// and the tests do not depend on their order. Where a PaintSpy is used it is bound after the
// start, so its counts begin with what the test itself does.
class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    // ---- The menu -------------------------------------------------------------

    void menuChoiceFromStartup_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("barMax");
        QTest::addColumn<int>("barPosition");
        QTest::addColumn<int>("divisor");
        // The caption serves twice: as the row's name in the test output, and decoded from UTF-8
        // as the text to look for in the menu.
        const auto row = [](const char* caption, int kind, int max, int position, int divisor) {
            QTest::newRow(caption)
                << QString::fromUtf8(caption) << kind << max << position << divisor;
        };
        // Where the divisor is above 1, the bar rests at its maximum divided by the divisor: 360 /
        // 2 = 180, 50 / 2 = 25, 180 / 4 = 45. That position stands for an angle of 0.
        row("Кривая Коха 1", 1, 360, 0, 1);
        row("Кривая Коха 2", 2, 360, 0, 1);
        row("Кривая Коха 3", 3, 360, 0, 1);
        row("Кривая Коха 4", 13, 360, 0, 1);
        row("Н-фрактал", 14, 360, 180, 2);
        row("Дерево", 4, 360, 180, 2);
        row("Двоичное дерево", 18, 50, 25, 2);
        row("Снежинка", 5, 360, 360, 1);
        row("Снежинка-2", 15, 180, 45, 4);
        row("Канторова пыль", 6, 360, 0, 1);
        row("Кремль", 7, 360, 0, 1);
        row("Салфетка Серпинского", 8, 360, 0, 1);
        row("Дракон Хартера-Хейтуэя", 9, 360, 0, 1);
        row("Дракон наружу", 10, 360, 0, 1);
        row("Дракон внутрь", 11, 360, 0, 1);
        row("Звезда Давида", 12, 360, 0, 1);
        row("Папоротник", 16, 360, 180, 2);
        row("Спираль Архимеда", 17, 360, 0, 1);
        row("Солярный знак-1", 19, 360, 0, 1);
        row("Солярный знак-2", 20, 360, 0, 1);
        row("Солярный знак-3", 21, 360, 0, 1);
    }

    void menuChoiceFromStartup()
    {
        QFETCH(QString, caption);
        QFETCH(int, kind);
        QFETCH(int, barMax);
        QFETCH(int, barPosition);
        QFETCH(int, divisor);
        auto form = StartMainWindow();
        QVERIFY(form);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        // Any depth other than 1 would do: it makes the reset to 1 that is checked below visible.
        test::WindowState().Depth = 3;
        Choose(*form, caption);
        QCOMPARE(test::WindowState().FractalKind, kind);
        QCOMPARE(test::WindowState().Depth, 1);
        QCOMPARE(test::WindowState().AngleOffset, 0.0);
        QCOMPARE(test::WindowState().AngleDivisor, divisor);
        QCOMPARE(form->angleBar()->minimum(), 0);
        QCOMPARE(form->angleBar()->maximum(), barMax);
        QCOMPARE(form->angleBar()->value(), barPosition);
        // One paint comes from the choice itself; a second follows when the bar then moves from 0
        // to its resting position. "Снежинка" has divisor 1 but rests at 360, so it paints twice
        // as well.
        QCOMPARE(spy.paints.size(), std::size_t(divisor == 1 && barPosition == 0 ? 1 : 2));
        for (const PaintSpy::Paint& p : spy.paints) {
            QCOMPARE(p.kind, kind);
            QCOMPARE(p.depth, 1);
        }
    }

    // How many paints a choice makes, and with which angle, depend on where
    // the bar stood and on the divisor the previous choices left.
    void menuChoicePaints_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<Angles>("lastChoicePaints");
        QTest::addColumn<double>("angleAfter");
        QTest::addColumn<int>("barAfter");
        // The angles in these rows fit position - maximum / divisor, worked out when the bar
        // moves, with the divisor that the previous choice left. A choice sets the angle to 0,
        // brings the bar to 0, paints, and then moves the bar to its resting place.
        QTest::newRow("plain row at start")
            << QStringList{"Кривая Коха 1"} << Angles{0} << 0.0 << 0;
        QTest::newRow("divisor row at start")
            << QStringList{"Дерево"} << Angles{0, 0} << 0.0 << 180;
        // The tree left the bar at 180 with divisor 2. Bringing it to 0 paints at 0 - 360 / 2 =
        // -180, and the choice's own paint repeats that angle.
        QTest::newRow("tree then Koch 1")
            << QStringList{"Дерево", "Кривая Коха 1"} << Angles{-180, -180} << -180.0 << 0;
        // The bar already stands at 0, so nothing moves and the angle stays at the 0 the choice
        // has set: a single paint.
        QTest::newRow("tree, Koch 1, Koch 1 again")
            << QStringList{"Дерево", "Кривая Коха 1", "Кривая Коха 1"} << Angles{0} << 0.0 << 0;
        // The bar goes from 180 to 0 (-180), the choice paints (-180 again), then the bar returns
        // to 180, where 180 - 360 / 2 = 0.
        QTest::newRow("tree twice")
            << QStringList{"Дерево", "Дерево"} << Angles{-180, -180, 0} << 0.0 << 180;
        QTest::newRow("binary tree then tree")
            << QStringList{"Двоичное дерево", "Дерево"} << Angles{-180, -180, 0} << 0.0 << 180;
        // The new maximum of 360 is in force before the bar moves, while the divisor is still 4: 0
        // - 360 / 4 = -90. With the old maximum of 180 it would be -45.
        QTest::newRow("snowflake 2 then a plain row")
            << QStringList{"Снежинка-2", "Кремль"} << Angles{-90, -90} << -90.0 << 0;
        QTest::newRow("snowflake then a plain row")
            << QStringList{"Снежинка", "Канторова пыль"} << Angles{-360, -360} << -360.0 << 0;
    }

    void menuChoicePaints()
    {
        QFETCH(QStringList, choices);
        QFETCH(Angles, lastChoicePaints);
        QFETCH(double, angleAfter);
        QFETCH(int, barAfter);
        auto form = StartMainWindow();
        QVERIFY(form);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        for (const QString& caption : choices) {
            // Cleared before each choice, so that the paints of the last one remain. The earlier
            // choices count through the bar and the divisor they leave behind.
            spy.paints.clear();
            Choose(*form, caption);
        }
        QCOMPARE(spy.Angles(), lastChoicePaints);
        QCOMPARE(test::WindowState().AngleOffset, angleAfter);
        QCOMPARE(form->angleBar()->value(), barAfter);
    }

    // ---- The angle scroll bar -----------------------------------------------------

    void scrollBarPaintsExactlyWhenItMoves()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        QScrollBar* bar = form->angleBar();
        struct Step {
            std::function<void()> act;
            int position;
            int paints; // in all, so far
        };
        // The steps form a chain, each starting where the one before left the bar, so one cannot
        // be moved or removed without recounting those after it. An arrow moves by 1 and a page
        // key by 10.
        const Step steps[] = {
            {[&] { QTest::keyClick(bar, Qt::Key_Right); }, 1, 1},
            {[&] { QTest::keyClick(bar, Qt::Key_PageDown); }, 11, 2},
            {[&] { QTest::keyClick(bar, Qt::Key_Down); }, 12, 3},
            {[&] { QTest::keyClick(bar, Qt::Key_PageUp); }, 2, 4},
            {[&] { QTest::keyClick(bar, Qt::Key_Up); }, 1, 5},
            {[&] { QTest::keyClick(bar, Qt::Key_End); }, 360, 6},
            {[&] { bar->setValue(360); }, 360, 6},   // no move, no event
            {[&] { bar->setMaximum(400); }, 360, 6}, // the position stays
            {[&] { bar->setMaximum(50); }, 50, 7},   // clamped: it moves
            {[&] { QTest::keyClick(bar, Qt::Key_Home); }, 0, 8},
            {[&] { QTest::keyClick(bar, Qt::Key_Left); }, 0, 8},
        };
        for (const Step& step : steps) {
            const std::size_t before = spy.paints.size();
            step.act();
            QCOMPARE(bar->value(), step.position);
            QCOMPARE(int(spy.paints.size()), step.paints);
            // At start-up the divisor is 1, so the angle is the position less the maximum: 1 - 360
            // = -359 after the first step, and 50 - 50 = 0 when the maximum drops to 50. Steps
            // that do not paint are skipped, because the last recorded angle belongs to an earlier
            // position or maximum.
            if (spy.paints.size() > before) // the paint used the angle of the new position
                QCOMPARE(spy.paints.back().angle, double(step.position - bar->maximum()));
        }
    }

    void draggingTheThumbPaintsAtEveryPositionItPasses()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        QScrollBar* bar = form->angleBar();
        // From here the bar behaves as if the thumb were held. Its value follows the thumb at once
        // because a Qt slider tracks by default; without tracking it would change at release
        // alone.
        bar->setSliderDown(true);
        for (int p = 1; p <= 20; ++p)
            bar->setSliderPosition(p);
        bar->setSliderDown(false);
        // One paint for each of the positions 1 to 20; the release adds none, since the value is
        // already 20.
        QCOMPARE(int(spy.paints.size()), 20);
        QCOMPARE(spy.paints.back().angle, 20.0 - 360.0);
    }

    // ---- Keys -----------------------------------------------------------------------

    void enterAndBackspace()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        QTest::keyClick(form->angleBar(), Qt::Key_Return);
        QTest::keyClick(form->angleBar(), Qt::Key_Enter, Qt::ShiftModifier); // modifiers ignored
        // Built by hand for its last argument, which marks the event as an auto-repeat.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(form->angleBar(), &repeat); // auto-repeat counts
        QTest::keyClick(form->surface(), Qt::Key_Backspace);    // wherever the focus is
        QTest::keyClick(form->angleBar(), Qt::Key_Backspace);
        QTest::keyClick(form->angleBar(), Qt::Key_Backspace);
        QTest::keyClick(form->angleBar(), Qt::Key_Backspace); // at 1: stays, still paints
        std::vector<int> depths;
        for (const PaintSpy::Paint& p : spy.paints)
            depths.push_back(p.depth);
        // From depth 1, three Enters give 2, 3, 4 and four Backspaces give 3, 2, 1, 1. Seven keys
        // make seven paints, the last one without a change of depth.
        QCOMPARE(depths, (std::vector<int>{2, 3, 4, 3, 2, 1, 1}));
        QCOMPARE(form->angleBar()->value(), 0); // the bar ignores these keys
        QVERIFY(form->isVisible());
    }

    void arrowKeysOnTheSurfaceMoveTheBar()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        // The key goes to the surface, not to the bar, so the bar can reach 1 only if the window
        // passes the key on.
        QTest::keyClick(form->surface(), Qt::Key_Right);
        QCOMPARE(form->angleBar()->value(), 1);
    }

    void escapeDuringADrawingCutsItShort()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        test::WindowState().Depth = 9; // 262144 segments if left alone
        // Queued before the paint starts, so the drawing meets it when it first processes events.
        PostKey(form->angleBar(), Qt::Key_Escape);
        form->paintNow();
        QCOMPARE(test::WindowState().Depth, 1);
        // Shows that the drawing really stopped early and did not merely reset the depth once it
        // was done. The single paint checked next shows that no new drawing follows the one cut
        // short.
        QVERIFY(spy.primitives < 64);
        QCOMPARE(int(spy.paints.size()), 1);
        QVERIFY(form->isVisible());

        QTest::keyClick(form->angleBar(), Qt::Key_Escape); // now idle: closes
        QVERIFY(!form->isVisible());
    }

    void secondEnterDuringADrawingDeepensTheRest()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        test::WindowState().Depth = 4;
        PostKey(form->angleBar(), Qt::Key_Return); // arrives at the drawing's first pump
        // This key takes the depth from 4 to 5 and starts the drawing; the queued one arrives
        // inside it and makes it 6.
        QTest::keyClick(form->angleBar(), Qt::Key_Return);
        QCOMPARE(test::WindowState().Depth, 6);
        // The second paint is not made during the drawing: the drawing paints
        // once more, whole, after it.
        QCOMPARE(int(spy.paints.size()), 2);
        QCOMPARE(spy.paints[0].depth, 5);
        QCOMPARE(spy.paints[1].depth, 6);
        // Depth 6 has 4^6 = 4096 segments. The first paint was recorded at depth 5 but went on to
        // 6 as it ran, so both paints count 4096.
        QCOMPARE(spy.primitives, 2 * 4096); // every child step of the first saw depth 6 too
    }

    void menuAndBarDuringADrawingActOnTheRest()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        test::WindowState().Depth = 7;
        // A queued call, so the choice is not made here but inside the drawing that paintNow()
        // starts below.
        QMetaObject::invokeMethod(MenuItem(*form, QStringLiteral("Дерево")), "trigger",
                                  Qt::QueuedConnection);
        form->paintNow();
        // Koch 1 finished at depth 1; the tree is drawn by the paint that
        // follows it.
        QCOMPARE(int(spy.paints.size()), 2);
        QCOMPARE(spy.paints[0].kind, 1);
        QCOMPARE(spy.paints[1].kind, 4);
        QCOMPARE(spy.paints[1].depth, 1);
        QCOMPARE(test::WindowState().FractalKind, 4);
        QCOMPARE(test::WindowState().Depth, 1);
        // Both paints together: Koch 1 left alone at depth 7 would have needed 4^7 = 16,384
        // segments.
        QVERIFY(spy.primitives < 32);
        QCOMPARE(form->angleBar()->value(), 180);

        spy.paints.clear();
        // The bar rests at 180 after the tree, so 200 is a real move, to 200 - 360 / 2 = 20
        // degrees. The running paint keeps the angle 0 it was recorded with, and the one after it
        // has 20.
        QMetaObject::invokeMethod(form->angleBar(), "setValue", Qt::QueuedConnection,
                                  Q_ARG(int, 200));
        form->paintNow();
        QCOMPARE(int(spy.paints.size()), 2);
        QCOMPARE(spy.paints[0].angle, 0.0);
        QCOMPARE(spy.paints[1].angle, 20.0);
        QCOMPARE(test::WindowState().AngleOffset, 20.0);
    }

    // The About box can open in the middle of a drawing, which goes on when
    // it closes; a close asked for meanwhile cuts the drawing short, as
    // Escape does, so that the program can end at once.
    void aboutBoxAndCloseDuringADrawing()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QDialog about;
        form->setAboutBox(&about);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        test::WindowState().Depth = 5;
        bool shown = false;
        QTimer::singleShot(0, form.get(), [&] {
            // Started before the box is shown, because the box holds up this handler until it
            // closes. The timer then notes that the box is visible and closes it.
            QTimer::singleShot(50, &about, [&] {
                shown = about.isVisible();
                about.reject();
            });
            form->showAbout();
        });
        // Due right after the first timer, so the close is asked for while the drawing is still
        // under way.
        QTimer::singleShot(0, form.get(), [&] { form->close(); });
        form->paintNow();
        QVERIFY(shown);
        QCOMPARE(test::WindowState().Depth, 1);
        // The whole drawing at depth 5 would be 4^5 = 1024 segments.
        QVERIFY(spy.primitives < 1024); // not the whole drawing
        QVERIFY(!form->isVisible());
    }

    // ---- Pan and zoom --------------------------------------------------------------

    void dragMovesTheWorldWindowWithThePointer()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        // In client-area positions, which the handlers take.
        const auto at = [&form](int x, int y) { return test::OnSurface(*form, QPoint(x, y)); };
        QTest::mousePress(form->surface(), Qt::RightButton, {}, at(100, 100));
        QVERIFY(test::WindowState().Dragging);
        QTest::mouseMove(form->surface(), at(110, 95));
        // The window is 4 units wide over 280 pixels, about 0.0142857 a pixel. Moving 10 pixels
        // right takes 0.142857 from both side edges, and moving 5 pixels up takes 0.0714285 from
        // the top, 2 to 1.9285715.
        QCOMPARE(test::WindowState().WorldLeft, -2.1428571f);
        QCOMPARE(test::WindowState().WorldRight, 1.8571428f);
        QCOMPARE(test::WindowState().WorldTop, 1.9285715f);
        QCOMPARE(test::WindowState().DragX, 110);
        QCOMPARE(test::WindowState().DragY, 95);
        QCOMPARE(int(spy.paints.size()), 0); // the repaint comes later, asynchronously
        // Runs the event loop until the pending repaint has come, or fails after a timeout.
        QTRY_COMPARE(int(spy.paints.size()), 1);
        QTest::mouseRelease(form->surface(), Qt::RightButton, {}, at(110, 95));
        QVERIFY(!test::WindowState().Dragging);
        // With the button released, the same kind of move has to leave the window where it was.
        QTest::mouseMove(form->surface(), at(150, 150));
        QCOMPARE(test::WindowState().WorldLeft, -2.1428571f);
    }

    void wheelZoomsAboutTheCentre_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("right");
        QTest::addColumn<float>("top");
        // Zooming in moves each side by a 51st of the width, 4 / 51 = 0.0784314, and zooming out
        // by a 50th, 4 / 50 = 0.08. The top moves by 231 / 280 = 0.825 of that: 0.08 * 0.825 =
        // 0.066.
        QTest::newRow("towards the user: in") << -120 << -1.9215686f << 1.9215686f << 1.9352942f;
        QTest::newRow("away from the user: out") << 120 << -2.08f << 2.08f << 2.066f;
        QTest::newRow("zero: out") << 0 << -2.08f << 2.08f << 2.066f;
        QTest::newRow("a large step is one step")
            << -960 << -1.9215686f << 1.9215686f << 1.9352942f;
    }

    void wheelZoomsAboutTheCentre()
    {
        QFETCH(int, delta);
        QFETCH(float, left);
        QFETCH(float, right);
        QFETCH(float, top);
        auto form = StartMainWindow();
        QVERIFY(form);
        Wheel(*form, delta);
        QCOMPARE(test::WindowState().WorldLeft, left);
        QCOMPARE(test::WindowState().WorldRight, right);
        QCOMPARE(test::WindowState().WorldTop, top);
        // The height follows from the width through the surface's 280 by 231 proportions. At the
        // start the centre is 2 - 4 * 0.825 / 2 = 0.35, and a zoom must not shift it.
        const double centreY = top - (right - left) * 231.0 / 280.0 / 2.0;
        QVERIFY(std::fabs(centreY - 0.35) < 1e-5);
        QCOMPARE(test::WindowState().PixelSize, (right - left) / 280.0f);
    }

    void worldWindowStaysFiniteWhenZoomingFarOut()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        // Each step widens the window by 4 per cent, and 1.04^3000 is about 10^51, far beyond the
        // largest float of about 3.4 * 10^38. The edges stay finite only if the zoom stops at some
        // limit, which the check below places above 10^29.
        for (int i = 0; i < 3000; ++i)
            Wheel(*form, 120);
        QVERIFY(WorldIsFinite());
        QVERIFY(std::isfinite(test::WindowState().PixelSize));
        QVERIFY(test::WindowState().WorldRight - test::WindowState().WorldLeft > 1e29f);
        // From corner to corner of the surface.
        const QPoint topLeft = test::OnSurface(*form, QPoint(0, 28));
        const QPoint bottomRight = test::OnSurface(*form, QPoint(299, 280));
        QTest::mousePress(form->surface(), Qt::LeftButton, {}, topLeft);
        // At this scale each move shifts the edges by about the size of the window itself, so
        // repeated moves put the finite range to the test as well.
        for (int i = 0; i < 200; ++i)
            QTest::mouseMove(form->surface(), i % 2 ? bottomRight : topLeft);
        QVERIFY(WorldIsFinite());
        // Back in from a window that the drag has moved far off the origin. There neighbouring
        // floats lie far apart, so a narrowing window could end with equal edges; the check's left
        // below right rules that out.
        for (int i = 0; i < 3000; ++i)
            Wheel(*form, -120);
        QVERIFY(WorldIsFinite());
    }

    void controlsLeaveTheWorldWindowAlone()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        // Zooms first, so that the window differs from the start-up one and a control that put it
        // back to the default would be noticed.
        Wheel(*form, -120);
        const auto before = WorldWindow();
        Choose(*form, QStringLiteral("Дерево"));
        QTest::keyClick(form->angleBar(), Qt::Key_Return);
        QTest::keyClick(form->angleBar(), Qt::Key_Backspace);
        QTest::keyClick(form->angleBar(), Qt::Key_PageDown);
        QCOMPARE(WorldWindow(), before);
    }
};

// Supplies main() and runs the private slots through the class's meta-object. The moc output is
// included below because a Q_OBJECT class defined in a .cpp file needs it in the same translation
// unit.
QTEST_MAIN(ControlsTest)
#include "test_controls.moc"
