// Smooth lines on the screen ("Сглаживание", key A), and the window's place
// and the smoothing kept between runs, on a virtual display.

#include "render/fractals.h"
#include "window_fixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QtTest>

using test::GrabClient;
using test::ProgramSettings;
using test::StartMainWindow;
using test::StartMainWindowAsKept;

namespace {

// Of the pixels a plain picture draws on, how many in a thousand may have
// nothing drawn within a pixel's distance in the smooth one.
constexpr int LostSliversPerMille = 2;

QAction* SmoothingItem(const MainWindow& form)
{
    return form.findChild<QAction*>(QStringLiteral("Smoothing"));
}

// The fractal of the kind at the depth, as the menu chooses it and Enter deepens it.
void Show(MainWindow& form, int kind, int depth)
{
    form.chooseFractal(*FindFractal(kind));
    test::WindowState().Depth = depth;
    form.paintNow();
}

// The panel inside its frame, as the screen shows it, in device pixels.
QImage Panel(const MainWindow& form)
{
    const qreal ratio = form.surface()->devicePixelRatio();
    const TDrawState& s = test::WindowState();
    constexpr int Frame = 3;
    const QRectF inside(s.MarginLeft + Frame, s.MarginTop + Frame, s.ViewWidth - 2 * Frame,
                        s.ViewHeight - 2 * Frame);
    return GrabClient(form).copy(QRectF(inside.topLeft() * ratio, inside.size() * ratio).toRect());
}

QSet<QRgb> Colours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

// Pixels of `image` whose colour `palette` does not hold.
int PixelsOutside(const QImage& image, const QSet<QRgb>& palette)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += palette.contains(image.pixel(x, y)) ? 0 : 1;
    return count;
}

// Pixels drawn on in `a` (not the panel's grey) with nothing drawn in `b`
// within a pixel's distance: a curve moved, grown or lost.
int DrawnAwayFrom(const QImage& a, const QImage& b)
{
    const QRgb panel = qRgb(242, 242, 242);
    const auto drawn = [panel](const QImage& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
               image.pixel(x, y) != panel;
    };
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!drawn(a, x, y))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = drawn(b, x + dx, y + dy);
            count += near ? 0 : 1;
        }
    return count;
}

} // namespace

class SmoothingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ProgramSettings(); } // the settings in a folder of the test's own

    // An item of "Вид" after endless zoom's, a switch, off at first; A turns it on and off.
    void itemAndKey()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const QList<QAction*> items = test::MenuItems(*form, "viewMenu");
        QAction* item = SmoothingItem(*form);
        QVERIFY(item);
        QVERIFY(items.indexOf(item) >
                items.indexOf(form->findChild<QAction*>(QStringLiteral("EndlessZoom"))));
        QCOMPARE(item->text(), QStringLiteral("Сглаживание"));
        QVERIFY(item->isCheckable());
        QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_A));
        QVERIFY(!item->isChecked());
        QVERIFY(!form->smoothing());
        QCOMPARE(form->smoothSamples(), 0);

        QTest::keyClick(form->angleBar(), Qt::Key_A);
        QVERIFY(form->smoothing());
        QVERIFY(item->isChecked());
        QVERIFY2(form->smoothSamples() >= 2, "this OpenGL offers no multisampling");
        QCOMPARE(form->angleBar()->value(), 0); // the bar took nothing of it
        QTest::keyClick(form->angleBar(), Qt::Key_A);
        QVERIFY(!form->smoothing());
        QVERIFY(!item->isChecked());
    }

    // On, the edges of the lines are shades between the line's colour and
    // the panel's, which the plain picture never has; the curve stays where
    // it is, within a pixel. Off again, every pixel is as it was.
    void smoothEdges_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("depth");
        QTest::newRow("koch1") << 1 << 3;
        QTest::newRow("tree") << 4 << 6;
        QTest::newRow("sierpinski filled") << 8 << 4;
        QTest::newRow("dragon in") << 11 << 8;
        QTest::newRow("spiral") << 17 << 6;
    }

    void smoothEdges()
    {
        QFETCH(int, kind);
        QFETCH(int, depth);
        auto form = StartMainWindow();
        QVERIFY(form);
        Show(*form, kind, depth);
        const QImage plain = Panel(*form);
        const QImage plainClient = GrabClient(*form);

        form->setSmoothing(true);
        QVERIFY(form->smoothSamples() >= 2);
        const QImage smooth = Panel(*form);
        QCOMPARE(smooth.size(), plain.size());
        const int shades = PixelsOutside(smooth, Colours(plain));
        const int drawn = PixelsOutside(plain, {qRgb(242, 242, 242)});
        QVERIFY2(
            shades * 5 >= drawn,
            qPrintable(QStringLiteral("%1 shades along %2 pixels drawn").arg(shades).arg(drawn)));
        QCOMPARE(DrawnAwayFrom(smooth, plain), 0);
        // A piece of a line that covers a pixel's centre but none of its
        // samples may go: a tree's finest twigs.
        const int lost = DrawnAwayFrom(plain, smooth);
        QVERIFY2(lost * 1000 <= drawn * LostSliversPerMille,
                 qPrintable(QStringLiteral("%1 of %2 pixels lost").arg(lost).arg(drawn)));

        form->setSmoothing(false);
        QCOMPARE(GrabClient(*form), plainClient);
    }

    // Where OpenGL offers no multisampling (softpipe offers none), the title
    // says so for a while, once in a run, and the picture is the plain one.
    void withoutMultisampling()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        Show(*form, 1, 3);
        const QImage plainClient = GrabClient(*form);
        form->setSmoothing(true);
        if (form->smoothSamples() >= 2)
            QSKIP("this OpenGL offers multisampling; the case without it runs under softpipe");
        QCOMPARE(form->windowTitle(), QStringLiteral("Узорград — сглаживание недоступно"));
        QCOMPARE(GrabClient(*form), plainClient);
        QTRY_COMPARE_WITH_TIMEOUT(form->windowTitle(), QStringLiteral("Узорград"), 15000);
        form->setSmoothing(false);
        form->setSmoothing(true);
        QCOMPARE(form->windowTitle(), QStringLiteral("Узорград"));
        QCOMPARE(GrabClient(*form), plainClient);
    }

    // The choice outlives the window; nothing else of the drawing does.
    void smoothingIsKept()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QTest::keyClick(form->angleBar(), Qt::Key_A);
        QVERIFY(form->smoothing());
        form->close();
        form.reset();

        form = StartMainWindowAsKept();
        QVERIFY(form);
        QVERIFY(form->smoothing());
        QVERIFY(SmoothingItem(*form)->isChecked());
        QVERIFY(form->smoothSamples() >= 2);
        const QImage panel = Panel(*form);
        QVERIFY(PixelsOutside(panel, {qRgb(242, 242, 242), qRgb(0, 0, 255)}) > 0);
        QTest::keyClick(form->angleBar(), Qt::Key_A);
        form.reset(); // gone without its close command: the choice was kept when made

        form = StartMainWindowAsKept();
        QVERIFY(form);
        QVERIFY(!form->smoothing());
        QCOMPARE(form->smoothSamples(), 0);
    }

    // Moved, resized or maximised, closed and started again: the same place,
    // and the drawing as at every start.
    void placeIsKept_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("moved and resized") << false;
        QTest::newRow("maximised") << true;
    }

    void placeIsKept()
    {
        QFETCH(bool, maximised);
        const bool placesItself = !test::OnCompositorScreen(); // Wayland: the compositor does
        auto form = StartMainWindow();
        QVERIFY(form);
        const QRect started = form->geometry();
        const QRect placed(QPoint(123, 87), QSize(520, 410));
        if (placesItself)
            form->move(placed.topLeft());
        form->resize(placed.size());
        QTRY_COMPARE(form->size(), placed.size());
        if (placesItself)
            QTRY_COMPARE(form->pos(), placed.topLeft());
        if (maximised) {
            form->showMaximized();
            QTRY_VERIFY(form->isMaximized());
        }
        Show(*form, 11, 5);
        form->close();
        form.reset();

        form = StartMainWindowAsKept();
        QVERIFY(form);
        QCOMPARE(form->isMaximized(), maximised);
        if (maximised) {
            form->showNormal();
            QTRY_VERIFY(!form->isMaximized());
        }
        QTRY_COMPARE(form->size(), placed.size());
        if (placesItself)
            QTRY_COMPARE(form->pos(), placed.topLeft());
        QVERIFY(form->geometry() != started);
        QCOMPARE(test::WindowState().FractalKind, 1);
        QCOMPARE(test::WindowState().Depth, 1);
        QCOMPARE(test::WindowState().AngleOffset, 0.0);
    }

    // A place off every screen (a screen gone since) is not kept: the window
    // starts at its first size, centred, as if nothing had been kept.
    void placeOffEveryScreenIsIgnored()
    {
        if (test::OnCompositorScreen())
            QSKIP("a Wayland client does not place its window");
        auto form = StartMainWindow();
        QVERIFY(form);
        const QRect first = form->geometry();
        const QRect screens = form->screen()->virtualGeometry();
        const QPoint away = screens.bottomRight() + QPoint(200, 200);
        form->move(away);
        QTRY_COMPARE(form->pos(), away);
        form->close();
        form.reset();
        QVERIFY(ProgramSettings().contains(QStringLiteral("window/geometry")));

        form = StartMainWindowAsKept();
        QVERIFY(form);
        QCOMPARE(form->geometry(), first);
    }
};

QTEST_MAIN(SmoothingTest)
#include "test_smoothing.moc"
