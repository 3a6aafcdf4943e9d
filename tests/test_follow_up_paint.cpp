// The picture left on screen matches the controls: what changes the picture
// while it is drawn (Enter, the angle bar, the wheel) acts on the rest of the
// drawing at once, and once the drawing has ended the window paints once
// more, whole; Escape stops, and leaves the partial picture.
//
// The changes come in the middle of a drawing at chosen pumps: the window's
// pump hook is wrapped by one that counts the pumps and posts the user's
// input at those numbers, before the window's pump dispatches it.

#include "app/pump.h"
#include "render/fractals.h"
#include "window_fixture.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <map>

using test::StartMainWindow;

namespace {

// Input posted at the pump of that number, counted from 1 over every
// drawing of the window.
std::map<int, std::function<void()>> InputAtPump;
int Pumps = 0;

void PumpPostingInput()
{
    if (const auto input = InputAtPump.find(++Pumps); input != InputAtPump.end()) {
        input->second();
        InputAtPump.erase(input);
    }
    DispatchPendingEvents();
}

// The panel as the screen shows it.
QImage Panel(const MainWindow& form)
{
    const TDrawState& s = form.drawing().State;
    return test::GrabClient(form).copy(s.MarginLeft, s.MarginTop, s.ViewWidth, s.ViewHeight);
}

void PostKey(MainWindow& form, int key)
{
    QCoreApplication::postEvent(form.angleBar(),
                                new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

void PostWheelNotch(MainWindow& form)
{
    const QPointF centre = QRectF(form.surface()->geometry()).center();
    QCoreApplication::postEvent(form.surface(),
                                new QWheelEvent(centre, form.surface()->mapToGlobal(centre),
                                                QPoint(), QPoint(0, -120), Qt::NoButton,
                                                Qt::NoModifier, Qt::NoScrollPhase, false));
}

// The input of a row of the table.
enum Input { ThreeEnters, BarBy20, WheelNotch };

} // namespace

class FollowUpPaintTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        InputAtPump.clear();
        Pumps = 0;
    }

    void pictureMatchesTheControlsOnceTheDrawingEnds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("input");
        QTest::addRow("fern, Enter three times") << 16 << 7 << int{ThreeEnters};
        QTest::addRow("Koch 1, the bar moved by 20") << 1 << 5 << int{BarBy20};
        QTest::addRow("Heighway dragon, a wheel notch") << 9 << 10 << int{WheelNotch};
    }

    void pictureMatchesTheControlsOnceTheDrawingEnds()
    {
        QFETCH(int, kind);
        QFETCH(int, depth);
        QFETCH(int, input);
        auto form = StartMainWindow();
        QVERIFY(form);
        const FractalInfo* fractal = FindFractal(kind);
        form->chooseFractal(*fractal);
        TDrawState& s = form->drawing().State;
        s.Depth = depth;
        form->paintNow();
        QCoreApplication::processEvents();

        // A drawing counted first, to place the input within the next one.
        form->drawing().Pump = PumpPostingInput;
        form->paintNow();
        const int pumps = Pumps;
        QVERIFY(pumps > 100);
        const int bar = form->angleBar()->value();
        const float width = s.WorldRight - s.WorldLeft;
        MainWindow& window = *form;
        switch (input) {
        case ThreeEnters:
            for (const int quarter : {1, 2, 3})
                InputAtPump[pumps + pumps * quarter / 4] = [&window] {
                    PostKey(window, Qt::Key_Return);
                };
            break;
        case BarBy20:
            InputAtPump[pumps + pumps / 3] = [&window] {
                window.angleBar()->setValue(window.angleBar()->value() + 20);
            };
            break;
        case WheelNotch:
            InputAtPump[pumps + pumps / 3] = [&window] { PostWheelNotch(window); };
            break;
        }
        const int swapsBefore = form->surface()->swapCount();
        form->paintNow();
        QVERIFY(InputAtPump.empty()); // all of it came in the middle of the drawing
        QCOMPARE(form->surface()->swapCount(), swapsBefore + 2); // the drawing, and one more
        switch (input) {
        case ThreeEnters: QCOMPARE(s.Depth, depth + 3); break;
        case BarBy20: QCOMPARE(form->angleBar()->value(), bar + 20); break;
        case WheelNotch: QVERIFY(s.WorldRight - s.WorldLeft < width); break;
        }
        const QImage shown = Panel(*form);
        // Nothing more: the picture matches (a wheel's own repaint may come).
        const int swapsAfter = form->surface()->swapCount();
        QTest::qWait(200);
        if (input != WheelNotch)
            QCOMPARE(form->surface()->swapCount(), swapsAfter);

        // The same picture drawn from scratch, with nothing changing.
        form->drawing().Pump = DispatchPendingEvents;
        form->paintNow();
        QCOMPARE(shown, Panel(*form));
    }

    void escapeLeavesThePartialPicture()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        form->chooseFractal(*FindFractal(16));
        TDrawState& s = form->drawing().State;
        s.Depth = 9;
        form->drawing().Pump = PumpPostingInput;
        form->paintNow();
        const QImage whole = Panel(*form);
        const int pumps = Pumps;

        MainWindow& window = *form;
        InputAtPump[pumps + pumps / 2] = [&window] { PostKey(window, Qt::Key_Escape); };
        const int swapsBefore = form->surface()->swapCount();
        form->paintNow();
        QVERIFY(InputAtPump.empty());
        QCOMPARE(s.Depth, 1);
        QCOMPARE(form->surface()->swapCount(), swapsBefore + 1); // no follow-up paint
        QVERIFY(form->isVisible());
        const QImage partial = Panel(*form);
        QTest::qWait(200);
        QCOMPARE(Panel(*form), partial);

        // Neither the whole picture nor the one of depth 1.
        QVERIFY(partial != whole);
        form->paintNow();
        QVERIFY(partial != Panel(*form));
    }
};

QTEST_MAIN(FollowUpPaintTest)
#include "test_follow_up_paint.moc"
