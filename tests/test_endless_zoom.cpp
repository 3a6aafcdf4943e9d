// Endless zoom in the window, drawn by real OpenGL: the item and its key, the
// title's level, the start view as the fixed depth of the same detail draws
// it, the detail kept 600 notches in, a pan by a whole panel and back, and the
// view as it was once the mode is left.

#include "app/picture.h"
#include "core/deep_view.h"
#include "core/lsystem.h"
#include "export/export_progress.h"
#include "export/exporter.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "render/progress.h"
#include "window_fixture.h"

#include <QMenuBar>
#include <QtTest>

#include <cmath>
#include <numbers>

using namespace test;

namespace {

QAction* EndlessZoomItem(const MainWindow& form)
{
    return form.findChild<QAction*>(QStringLiteral("EndlessZoom"));
}

// The panel's pixels, inside its frame.
QRect Panel()
{
    const TDrawState& s = WindowState();
    return {s.MarginLeft + 3, s.MarginTop + 3, s.ViewWidth - 6, s.ViewHeight - 6};
}

bool Drawn(QRgb p) { return !IsColor(p, 242, 242, 242, 12); }

// Pixels of the panel drawn in one picture and not in the other, or in another colour.
int Differing(const QImage& a, const QImage& b, const MainWindow& form)
{
    int count = 0;
    const QRect r = Panel();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = PixelAt(a, form, x, y);
            const QRgb q = PixelAt(b, form, x, y);
            count += IsColor(p, qRed(q), qGreen(q), qBlue(q), 60) ? 0 : 1;
        }
    return count;
}

// Drawn pixels in the square of `half` pixels about the client position.
int DrawnAbout(const QImage& image, const MainWindow& form, QPoint at, int half)
{
    int count = 0;
    for (int y = at.y() - half; y <= at.y() + half; ++y)
        for (int x = at.x() - half; x <= at.x() + half; ++x)
            count += Drawn(PixelAt(image, form, x, y)) ? 1 : 0;
    return count;
}

QImage Painted(MainWindow& form)
{
    form.paintNow();
    QCoreApplication::processEvents();
    return GrabClient(form);
}

// The point of the plane at the centre of the panel's pixel nearest to
// `world`, as the client position it lies at and the view that puts `world`
// itself there.
QPoint CentreOn(double wx, double wy)
{
    TDrawState& s = WindowState();
    DeepView& v = WindowDrawing().Deep.View;
    const double pixel = DeepPixel(v, s);
    const int px = static_cast<int>(std::floor((wx - v.Left()) / pixel));
    const int py = static_cast<int>(std::floor((v.Top() - wy) / pixel));
    v = {.BaseLeft = wx - (px + 0.5) * pixel, .BaseTop = wy + (py + 0.5) * pixel, .Width = v.Width};
    return {s.MarginLeft + px, s.MarginTop + py};
}

// The fern's stem curls to a point: where the stem's piece-to-piece map
// (scale 0.83, a turn of -5 degrees, one piece along) leaves a point where it
// is, carried to the world as the top call and the base place the stem.
std::pair<double, double> FernTip()
{
    const double turn = static_cast<double>(-5.0f) * (std::numbers::pi / 180.0);
    const double k = static_cast<double>(0.83f);
    // p = k R (p + e1): (I - k R) p = k R e1.
    const double c = k * std::cos(turn), s = k * std::sin(turn);
    const double det = (1.0 - c) * (1.0 - c) + s * s;
    const double px = ((1.0 - c) * c - s * s) / det;
    const double py = ((1.0 - c) * s + s * c) / det;
    // The top call: from (0.1, -0.2) at 45 degrees, scale 0.2; then the base: x - 1, scale 2.
    const double q = static_cast<double>(0.2f);
    const double r = std::numbers::sqrt2 / 2.0;
    const double fx = static_cast<double>(0.1f) + q * (r * px - r * py);
    const double fy = static_cast<double>(-0.2f) + q * (r * px + r * py);
    return {-1.0 + 2.0 * fx, 2.0 * fy};
}

class NoProgress final : public ExportProgress {
public:
    void Begin(std::uint64_t, const std::string&, std::function<std::string()>) override {}
    void Advance(std::uint64_t) override {}
    void Finish() override {}
};

// A system of the collection the program installs.
std::shared_ptr<const LSystem> FromCollection(const char* name)
{
    static const LSystemFile file =
        ReadLSystemFile(UZORGRAD_SOURCE_DIR "/assets/lsystems/uzorgrad.l");
    const LSystem* system = file.Find(name);
    return system ? std::make_shared<const LSystem>(*system) : nullptr;
}

} // namespace

class EndlessZoomTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ProgramSettings(); }

    // The first item of "Вид", before the switches that were there; off at
    // start; Z turns it on and off; the title tells the level.
    void itemKeyAndTitle()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const QList<QAction*> items = test::MenuItems(*form, "viewMenu");
        QAction* item = EndlessZoomItem(*form);
        QVERIFY(item);
        const auto at = [&](const char* name) {
            return items.indexOf(form->findChild<QAction*>(QString::fromLatin1(name)));
        };
        QCOMPARE(items.indexOf(item), 0);
        QCOMPARE(items.indexOf(item) + 1, at("Smoothing"));
        QCOMPARE(item->text(), QStringLiteral("Бесконечное приближение"));
        QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_Z));
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        QVERIFY(!form->endlessZoom());
        QCOMPARE(form->windowTitle(), QStringLiteral("Узорград"));

        QTest::keyClick(form->angleBar(), Qt::Key_Z);
        QTRY_VERIFY(form->endlessZoom());
        QVERIFY(item->isChecked());
        const int deepest = WindowDrawing().Deep.Deepest;
        QVERIFY(deepest > 4);
        QCOMPARE(form->windowTitle(), QStringLiteral("Узорград — уровень %1").arg(deepest));
        // Enter and Backspace move the threshold, not the depth.
        QTest::keyClick(form->angleBar(), Qt::Key_Return);
        QCOMPARE(WindowState().Depth, 1);
        QCOMPARE(WindowDrawing().Deep.Deepest, deepest + 1);
        QCOMPARE(form->windowTitle(), QStringLiteral("Узорград — уровень %1").arg(deepest + 1));
        QTest::keyClick(form->angleBar(), Qt::Key_Backspace);
        QTest::keyClick(form->angleBar(), Qt::Key_Backspace);
        QCOMPARE(WindowDrawing().Deep.Deepest, deepest - 1);

        QTest::keyClick(form->angleBar(), Qt::Key_Z);
        QTRY_VERIFY(!form->endlessZoom());
        QCOMPARE(form->windowTitle(), QStringLiteral("Узорград"));
    }

    // Leaving the mode shows the world window as it was, whatever the mode's
    // wheel and drag did.
    void leavingShowsTheViewAsItWas()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const QImage before = Painted(*form);
        const TDrawState start = WindowState();
        form->setEndlessZoom(true);
        const TDrawState& s = WindowState();
        for (int i = 0; i < 10; ++i) // about the middle of the curve
            form->handleWheelAt(-120, s.MarginLeft + s.ViewWidth / 2, s.MarginTop + 115);
        form->handleMousePress(100, 100);
        form->handleMouseMove(130, 90);
        form->handleMouseRelease();
        const QImage zoomed = Painted(*form);
        QVERIFY(Differing(zoomed, before, *form) > 500);
        form->setEndlessZoom(false);
        QCOMPARE(WindowState().WorldLeft, start.WorldLeft);
        QCOMPARE(WindowState().WorldRight, start.WorldRight);
        QCOMPARE(WindowState().WorldTop, start.WorldTop);
        QCOMPARE(Differing(Painted(*form), before, *form), 0);
    }

    // At the start view the mode draws what the fixed depth of the same
    // detail (the deepest level the mode reached, where every leaf is under
    // a pixel) draws, but for 0.5 % of the panel's pixels.
    void startViewAsTheFixedDepth_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("system");
        for (int row = 0; row < 21; ++row)
            QTest::newRow(Fractals[row].Slug) << row << QString();
        // Six L-systems of the collection whose picture, fitted to the panel,
        // settles from depth to depth. (The mode fits the full drawing's box;
        // Gosper's curve turns a little each level, the arrowhead and the
        // terdragon turn over, the plants grow their branches: their fit at
        // one depth is not the full drawing's.)
        for (const char* name : {"Hilbert", "Quadratic-Koch", "Minkowski", "Koch-island",
                                 "Sierpinski-square", "Vicsek"})
            QTest::newRow(name) << -1 << QString::fromLatin1(name);
    }

    void startViewAsTheFixedDepth()
    {
        QFETCH(int, row);
        QFETCH(QString, system);
        auto form = StartMainWindow();
        QVERIFY(form);
        if (row >= 0) {
            form->chooseFractal(Fractals[row]);
        } else {
            const std::shared_ptr<const LSystem> chosen = FromCollection(qPrintable(system));
            QVERIFY(chosen);
            form->chooseLSystem(chosen);
        }
        const int kind = WindowState().FractalKind;
        const QByteArray name = row >= 0 ? QByteArray(Fractals[row].Slug) : system.toUtf8();
        form->setEndlessZoom(true);
        const QImage deep = Painted(*form);
        const int deepest = WindowDrawing().Deep.Deepest;
        form->setEndlessZoom(false);
        // Where the mode stops a level early in some branches, the fixed
        // depth one level short of its deepest may match it better: the
        // closer of the two. As deep as a test can wait for: two million
        // primitives. The fern, whose stem shrinks by 0.83 a level and which
        // has three calls a level, would need some 3^30 for its finest
        // stems: it is compared where that ends, and allowed 2 %.
        const int panel = Panel().width() * Panel().height();
        int differing = panel;
        int bestDepth = 0;
        bool capped = false;
        for (int depth = std::min(deepest, form->depthLimit()); depth >= deepest - 1 && depth >= 1;
             --depth) {
            int shown = depth;
            while (shown > 1 && EstimatedPrimitives(WindowDrawing(), kind, shown) > 2e6)
                --shown;
            capped = capped || shown != depth;
            WindowState().Depth = shown;
            const QImage fixed = Painted(*form);
            const int d = Differing(deep, fixed, *form);
            if (d < differing) {
                differing = d;
                bestDepth = shown;
            }
            if (capped)
                break;
        }
        qInfo("%s: level %d, depth %d: %d of %d pixels differ", name.constData(), deepest,
              bestDepth, differing, panel);
        QVERIFY2(differing <= (capped ? panel / 50 : panel / 200),
                 qPrintable(QString::number(differing)));
    }

    // 600 notches in about a point of the curve, the picture about it holds
    // as much of the curve as at the start: the drawn pixels about the point
    // within a factor 2 of the start view's.
    void detailSixHundredNotchesIn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // The collection's Hilbert curve: about its start, where the view's fit puts it.
        QTest::newRow("hilbert") << LSystemKind << 0.0 << 0.0;
        // Points where the curve as drawn is like itself at every scale: the
        // starts of Koch's curve and of the dragon, the napkin's apex, the
        // fern's tip. (Not Koch's inner corners: its thirds are 0.33333334
        // long, so a third ends a little past the corner, by some 1e-7 of
        // the curve.)
        QTest::newRow("koch1") << 1 << -1.0 << 0.0;
        QTest::newRow("heighway-dragon") << 9 << -0.5 << 0.0;
        QTest::newRow("sierpinski") << 8 << 0.0 << 1.0;
        const auto [fx, fy] = FernTip();
        QTest::newRow("fern") << 16 << fx << fy;
    }

    void detailSixHundredNotchesIn()
    {
        QFETCH(int, kind);
        QFETCH(double, x);
        QFETCH(double, y);
        auto form = StartMainWindow();
        QVERIFY(form);
        if (kind == LSystemKind) {
            form->chooseLSystem(FromCollection("Hilbert"));
            form->setEndlessZoom(true);
            const TurtlePlacement p =
                StartViewPlacement(WindowDrawing(), WindowDrawing().Measured.Bounds);
            x = p.OffsetX;
            y = p.OffsetY;
        } else {
            form->chooseFractal(*FindFractal(kind));
            form->setEndlessZoom(true);
        }
        constexpr int Half = 30;
        const QPoint at = CentreOn(x, y);
        const QImage start = Painted(*form);
        const int startDrawn = DrawnAbout(start, *form, at, Half);
        const double startWidth = WindowDrawing().Deep.View.Width;
        for (int notch = 0; notch < 600; ++notch)
            form->handleWheelAt(-120, at.x(), at.y());
        const DeepView& v = WindowDrawing().Deep.View;
        QVERIFY((v.Width) < 1e-10 * startWidth);
        const QImage deep = Painted(*form);
        const int deepDrawn = DrawnAbout(deep, *form, at, Half);
        qInfo("kind %d: %d drawn pixels about the point at the start, %d after 600 notches (level "
              "%d)",
              kind, startDrawn, deepDrawn, WindowDrawing().Deep.Deepest);
        QVERIFY(startDrawn > 50);
        QVERIFY2(deepDrawn * 2 >= startDrawn && deepDrawn <= 2 * startDrawn,
                 qPrintable(QStringLiteral("%1 against %2").arg(deepDrawn).arg(startDrawn)));
    }

    // Deep in, the copy of the panel is the panel: the exporter draws the view
    // in double precision down to the pixel, as the window does; and a
    // picture twice the size shows twice the detail, not the same lines
    // twice as long.
    void copyIsThePanelDeepIn()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        form->chooseFractal(*FindFractal(9));
        form->setEndlessZoom(true);
        const QPoint at = CentreOn(-0.5, 0.0);
        for (int notch = 0; notch < 650; ++notch)
            form->handleWheelAt(-120, at.x(), at.y());
        const QImage panel = Painted(*form);
        const ShownPicture shown = PictureOnScreen(WindowDrawing(), 1.0);
        QVERIFY(shown.endless);
        NoProgress progress;
        QImage copy;
        {
            DrawingContext drawing;
            copy = DrawImage(drawing, PanelOptions(shown), progress);
        }
        form->paintNow(); // the window's context again
        QCOMPARE(copy.size(), shown.deviceSize);
        const TDrawState& s = WindowState();
        int differing = 0;
        for (int y = 3; y < copy.height() - 3; ++y)
            for (int x = 3; x < copy.width() - 3; ++x) {
                const QRgb p = copy.pixel(x, y);
                const QRgb q = PixelAt(panel, *form, s.MarginLeft + x, s.MarginTop + y);
                differing += IsColor(p, qRed(q), qGreen(q), qBlue(q), 60) ? 0 : 1;
            }
        QVERIFY2(differing <= copy.width() * copy.height() / 200,
                 qPrintable(QString::number(differing)));
        // Twice the size: its drawing goes a level or two deeper.
        DrawingContext poster;
        const QImage big = DrawImage(poster, PngOptions(shown, shown.deviceSize * 2), progress);
        QCOMPARE(big.size(), shown.deviceSize * 2);
        QVERIFY(poster.Deep.Deepest > WindowDrawing().Deep.Deepest);
    }

    // 1e-12 in, a drag by a few pixels moves the picture by as many: the
    // double-precision view and matrices keep every line where it belongs,
    // with no jitter between paints.
    void deepViewMovesByWholePixels()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        form->chooseFractal(*FindFractal(9));
        form->setEndlessZoom(true);
        const QPoint at = CentreOn(-0.5, 0.0);
        while (WindowDrawing().Deep.View.Width > 4e-12)
            form->handleWheelAt(-120, at.x(), at.y());
        const QImage before = Painted(*form);
        constexpr int Dx = 7, Dy = 5;
        form->handleMousePress(100, 100);
        form->handleMouseMove(100 + Dx, 100 + Dy);
        form->handleMouseRelease();
        const QImage moved = Painted(*form);
        const QRect r = Panel().adjusted(Dx + 4, Dy + 4, -4, -4);
        int differing = 0, drawn = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = PixelAt(before, *form, x - Dx, y - Dy);
                const QRgb q = PixelAt(moved, *form, x, y);
                drawn += Drawn(q) ? 1 : 0;
                differing += IsColor(p, qRed(q), qGreen(q), qBlue(q), 60) ? 0 : 1;
            }
        QVERIFY(drawn > 1000);
        QVERIFY2(differing <= r.width() * r.height() / 200, qPrintable(QString::number(differing)));
    }

    // Escape during a drawing in the mode cuts it short, as outside it: the
    // rest is drawn as leaves, the window stays open, and the progress has
    // gone from start to end.
    void escapeCutsADrawingShort()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        form->chooseFractal(*FindFractal(9));
        form->setEndlessZoom(true);
        const int deepest = WindowDrawing().Deep.Deepest;
        QVERIFY(deepest > 10);
        double progressSeen = -1.0;
        bool backwards = false;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            if (!WindowState().Busy)
                return;
            const double p = DrawingProgress(WindowDrawing());
            backwards = backwards || p < progressSeen;
            progressSeen = p;
        });
        ticks.start(0);
        QTimer::singleShot(0, form.get(),
                           [&form] { QTest::keyClick(form->angleBar(), Qt::Key_Escape); });
        form->paintNow();
        ticks.stop();
        QVERIFY(form->isVisible());
        QVERIFY(!WindowState().Busy);
        QVERIFY2(WindowDrawing().Deep.Deepest < deepest,
                 qPrintable(QString::number(WindowDrawing().Deep.Deepest)));
        QVERIFY(!backwards);
        // The next paint is whole again.
        form->paintNow();
        QCOMPARE(WindowDrawing().Deep.Deepest, deepest);
    }

    // A pan by the panel's width and back shows the same picture, deep in.
    void panByAPanelAndBack()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        form->chooseFractal(*FindFractal(9));
        form->setEndlessZoom(true);
        const QPoint at = CentreOn(-0.5, 0.0);
        for (int notch = 0; notch < 500; ++notch)
            form->handleWheelAt(-120, at.x(), at.y());
        const QImage before = Painted(*form);
        const int width = WindowState().ViewWidth;
        form->handleMousePress(10, 100);
        form->handleMouseMove(10 + width, 100);
        form->handleMouseRelease();
        const QImage moved = Painted(*form);
        QVERIFY(Differing(moved, before, *form) > 200);
        form->handleMousePress(10 + width, 100);
        form->handleMouseMove(10, 100);
        form->handleMouseRelease();
        const QImage back = Painted(*form);
        QCOMPARE(Differing(back, before, *form), 0);
    }
};

QTEST_MAIN(EndlessZoomTest)
#include "test_endless_zoom.moc"
