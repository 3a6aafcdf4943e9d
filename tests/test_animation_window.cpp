// The bend played in the window: "Анимировать угол" and Space.
//   pace        the bar read at two moments: it moved the right way, at one
//               sweep of its range in 8 s, within a tolerance
//   stopping    Escape (the window stays), the bar's own keys, the item, a
//               fractal chosen; Enter goes on working meanwhile
//   title       no progress comes and goes in the title while it plays
//   kinds       the item is off where the bar bends nothing
//   the wave    where the bar is at a given time, for the ends and turns

#include "app/angle_animation.h"
#include "render/fractals.h"
#include "window_fixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace test;

namespace {

QAction* AnimateItem(const MainWindow& form)
{
    return form.findChild<QAction*>(QStringLiteral("AnimateAngle"));
}

// Bar positions a second: one sweep of its range in SweepMs.
double Pace(const QScrollBar& bar)
{
    return (bar.maximum() - bar.minimum()) * 1000.0 / AngleAnimation::SweepMs;
}

} // namespace

class AnimationWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form_ = StartMainWindow();
        QVERIFY(form_);
    }
    void cleanup() { form_.reset(); }

    // From a start at the bar's minimum (Koch 1) it moves up; from its
    // maximum (the snowflake's bar starts there) down.
    void movesAtItsPace_data()
    {
        QTest::addColumn<int>("row"); // of the menu
        QTest::addColumn<int>("direction");
        QTest::newRow("koch 1, up from 0") << 0 << 1;
        QTest::newRow("snowflake, down from its maximum") << 7 << -1;
    }

    void movesAtItsPace()
    {
        QFETCH(int, row);
        QFETCH(int, direction);
        form_->chooseFractal(Fractals[static_cast<std::size_t>(row)]);
        QScrollBar* bar = form_->angleBar();
        QTest::keyClick(bar, Qt::Key_Space);
        QVERIFY(form_->animation()->isPlaying());
        QVERIFY(AnimateItem(*form_)->isChecked());

        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        const int first = bar->value();
        QTest::qWait(1500);
        const int second = bar->value();
        const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
        const double moved = (second - first) * direction;
        const double expected = Pace(*bar) * seconds;
        QVERIFY2(std::abs(moved - expected) <= 0.2 * expected + 2,
                 qPrintable(QStringLiteral("moved %1 in %2 s, expected %3")
                                .arg(moved)
                                .arg(seconds)
                                .arg(expected)));
        // Each position it passed is the angle drawn.
        QCOMPARE(WindowState().AngleOffset,
                 double(second - bar->maximum() / WindowState().AngleDivisor));

        QTest::keyClick(bar, Qt::Key_Escape);
        QVERIFY(!form_->animation()->isPlaying());
        QVERIFY(!AnimateItem(*form_)->isChecked());
        QVERIFY(form_->isVisible()); // Escape stopped the animation, not the program
        const int stopped = bar->value();
        QTest::qWait(300);
        QCOMPARE(bar->value(), stopped);
    }

    void stoppedByAnyUse_data()
    {
        QTest::addColumn<int>("use");
        QTest::newRow("the bar's arrow key") << 0;
        QTest::newRow("the bar's End key") << 1;
        QTest::newRow("Space again") << 2;
        QTest::newRow("the item again") << 3;
        QTest::newRow("a fractal chosen") << 4;
    }

    void stoppedByAnyUse()
    {
        QFETCH(int, use);
        QScrollBar* bar = form_->angleBar();
        AnimateItem(*form_)->trigger();
        QVERIFY(form_->animation()->isPlaying());
        QTest::qWait(100);
        switch (use) {
        case 0: QTest::keyClick(bar, Qt::Key_Right); break;
        case 1: QTest::keyClick(bar, Qt::Key_End); break;
        case 2: QTest::keyClick(bar, Qt::Key_Space); break;
        case 3: AnimateItem(*form_)->trigger(); break;
        case 4: form_->chooseFractal(Fractals[1]); break;
        }
        QVERIFY(!form_->animation()->isPlaying());
        QVERIFY(!AnimateItem(*form_)->isChecked());
        const int stopped = bar->value();
        QTest::qWait(200);
        QCOMPARE(bar->value(), stopped);
    }

    // Enter and Backspace change the depth of the frames to come.
    void depthKeysGoOn()
    {
        QScrollBar* bar = form_->angleBar();
        QTest::keyClick(bar, Qt::Key_Space);
        QTest::keyClick(bar, Qt::Key_Return);
        QTest::keyClick(bar, Qt::Key_Return);
        QTest::keyClick(bar, Qt::Key_Backspace);
        QCOMPARE(WindowState().Depth, 2);
        QVERIFY(form_->animation()->isPlaying());
        const int swaps = form_->surface()->swapCount();
        QTest::qWait(300);
        QVERIFY(form_->surface()->swapCount() > swaps + 3);
    }

    // Frames that each take longer than the long-drawing threshold would
    // each show and then clear their progress in the title.
    void titleStaysStill()
    {
        QScrollBar* bar = form_->angleBar();
        WindowState().Depth = 6;
        form_->setLongDrawingMs(1);
        QSignalSpy titles(form_.get(), &QWidget::windowTitleChanged);
        QTest::keyClick(bar, Qt::Key_Space);
        const int swaps = form_->surface()->swapCount();
        QTest::qWait(600);
        QVERIFY(form_->surface()->swapCount() > swaps + 3);
        QCOMPARE(titles.count(), 0);
        QTest::keyClick(bar, Qt::Key_Escape);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Узорград"));
    }

    // Where the bar bends nothing, the item is off and Space does nothing.
    void offWhereTheBarBendsNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("bends");
        for (std::size_t i = 0; i < Fractals.size(); ++i)
            QTest::newRow(Fractals[i].Slug) << int(i) << Fractals[i].UsesAngle;
    }

    void offWhereTheBarBendsNothing()
    {
        QFETCH(int, row);
        QFETCH(bool, bends);
        form_->chooseFractal(Fractals[static_cast<std::size_t>(row)]);
        QCOMPARE(AnimateItem(*form_)->isEnabled(), bends);
        QTest::keyClick(form_->angleBar(), Qt::Key_Space);
        QCOMPARE(form_->animation()->isPlaying(), bends);
    }

    void triangleWave_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("position");
        // A bar from 0 to 360: 45 positions a second.
        QTest::newRow("at the start") << 0 << 100 << true << 100;
        QTest::newRow("a second up") << 1000 << 100 << true << 145;
        QTest::newRow("a second down") << 1000 << 100 << false << 55;
        QTest::newRow("turned at the maximum") << 6000 << 100 << true << 350;
        QTest::newRow("turned at the minimum") << 4000 << 100 << false << 80;
        QTest::newRow("a whole sweep, from 0") << 8000 << 0 << true << 360;
        QTest::newRow("there and back") << 16000 << 0 << true << 0;
        QTest::newRow("from the maximum, down") << 2000 << 360 << false << 270;
        QTest::newRow("many times round") << 16000 * 50 + 1000 << 0 << true << 45;
    }

    void triangleWave()
    {
        QFETCH(int, ms);
        QFETCH(int, from);
        QFETCH(bool, up);
        QFETCH(int, position);
        QCOMPARE(AngleAnimation::PositionAt(ms, 0, 360, from, up), position);
    }

private:
    std::unique_ptr<MainWindow> form_;
};

QTEST_MAIN(AnimationWindowTest)
#include "test_animation_window.moc"
