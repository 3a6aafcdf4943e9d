// The main window for real, on a virtual display: start-up state, the paint
// cycle and its picture, the view's scale on resize, and shutdown.

#include "render/fractals.h"
#include "render/recorder.h"
#include "app/window_title.h"
#include "window_fixture.h"

#include <QLineF>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QPointer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <utility>

using test::ClientPoint;
using test::ColorNear;
using test::GrabClient;
using test::StartMainWindow;

class WindowTest : public QObject {
    Q_OBJECT

private:
    // Whether the screen shows the window at this size (device pixels, its
    // frame included): the X server's window, or the window on the
    // compositor's screen, measured along a row and a column inside it from
    // its top left corner (the pointer may lie on the desktop beside it).
    // Whatever of it lies past the compositor screen's edge is not shown: a
    // window placed for its first size may reach past the edge once wider.
    static bool ShownAtSize(const MainWindow& form, QSize size)
    {
        if (!test::OnCompositorScreen())
            return form.screen()->grabWindow(form.winId()).size() == size;
        const QImage screen = test::SettledCompositorScreen();
        const QRect frame = test::WindowOnCompositorScreen(screen);
        if (frame.isEmpty() || frame.left() == 0 || frame.width() < 10 || frame.height() < 10)
            return false;
        const QPoint inside = frame.topLeft() + QPoint(8, 8);
        const QRgb desktop = screen.pixel(frame.left() - 1, inside.y());
        int width = 0, height = 0;
        while (frame.left() + width < screen.width() &&
               screen.pixel(frame.left() + width, inside.y()) != desktop)
            ++width;
        while (frame.top() + height < screen.height() &&
               screen.pixel(inside.x(), frame.top() + height) != desktop)
            ++height;
        const QSize onScreen(screen.width() - frame.left(), screen.height() - frame.top());
        return QSize(width, height) == size.boundedTo(onScreen);
    }

    // Resizes the window so that the client area below the menu bar has this
    // size, and waits until the screen shows it so: Qt takes the new size at
    // once, the window system a moment later (on a loaded machine, a while),
    // and a grab meanwhile reads the window as it was.
    static bool ResizeClient(MainWindow& form, int width, int height)
    {
        form.resize(width, height + form.menuBar()->height());
        const QMargins frame =
            test::OnCompositorScreen() ? form.windowHandle()->frameMargins() : QMargins();
        return QTest::qWaitFor(
            [&] {
                return form.centralWidget()->size() == QSize(width, height) &&
                       form.surface()->isExposed() &&
                       ShownAtSize(form, form.size().grownBy(frame) * form.devicePixelRatio());
            },
            20000);
    }

private slots:
    void stateRightAfterStartup()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const TDrawState& s = test::WindowState();
        QCOMPARE(s.Depth, 1);
        QCOMPARE(s.FractalKind, 1);
        QCOMPARE(s.AngleOffset, 0.0);
        QCOMPARE(s.AngleDivisor, 1);
        QVERIFY(!s.Busy);
        QVERIFY(!s.Dragging);
        QCOMPARE(s.ViewWidth, 280);
        QCOMPARE(s.ViewHeight, 231);
        QCOMPARE(s.PixelSize, 0.014285714f);
        QCOMPARE(s.AspectRatio, 1.2121212f);
        QCOMPARE(form->windowTitle(), QStringLiteral("Узорград"));

        QCOMPARE(form->angleBar()->geometry(), QRect(9, 12, 281, 16));
        QCOMPARE(form->angleBar()->minimum(), 0);
        QCOMPARE(form->angleBar()->maximum(), 360);
        QCOMPARE(form->angleBar()->value(), 0);
        QCOMPARE(form->angleBar()->singleStep(), 1);
        QCOMPARE(form->angleBar()->pageStep(), 10);
        QTRY_VERIFY(form->angleBar()->hasFocus());

        // The menu bar: "Файл", "Фрактал" with exactly the 21 fractals in
        // order, "L-системы", "Вид", then "О программе", an item of the bar
        // itself; all five in one row of the window's width.
        const QList<QAction*> bar = form->menuBar()->actions();
        QCOMPARE(bar.size(), 5);
        const char* const titles[] = {"Файл", "Фрактал", "L-системы", "Вид", "О программе"};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(bar[i]->text(), QString::fromUtf8(titles[i]));
            const QRect place = form->menuBar()->actionGeometry(bar[i]);
            QVERIFY2(!place.isEmpty() && form->menuBar()->rect().contains(place) &&
                         place.top() == form->menuBar()->actionGeometry(bar[0]).top(),
                     titles[i]);
        }
        QVERIFY(!bar[4]->menu());
        QCOMPARE(bar[4]->objectName(), QStringLiteral("aboutItem"));
        const QList<QAction*> items = bar[1]->menu()->actions();
        QCOMPARE(items.size(), 21);
        // Written out here, not read from the table the menu is built from.
        const struct {
            const char* name;
            const char* caption;
        } fractalItems[] = {
            {"N2", "Кривая Коха 1"},
            {"N3", "Кривая Коха 2"},
            {"N31", "Кривая Коха 3"},
            {"N13", "Кривая Коха 4"},
            {"N14", "Н-фрактал"},
            {"N4", "Дерево"},
            {"N17", "Двоичное дерево"},
            {"N5", "Снежинка"},
            {"N21", "Снежинка-2"},
            {"N6", "Канторова пыль"},
            {"N7", "Кремль"},
            {"N8", "Салфетка Серпинского"},
            {"N9", "Дракон Хартера-Хейтуэя"},
            {"N10", "Дракон наружу"},
            {"N11", "Дракон внутрь"},
            {"N12", "Звезда Давида"},
            {"N15", "Папоротник"},
            {"N16", "Спираль Архимеда"},
            {"N18", "Солярный знак-1"},
            {"N22", "Солярный знак-2"},
            {"N32", "Солярный знак-3"},
        };
        QCOMPARE(std::size(fractalItems), std::size_t{21});
        for (int i = 0; i < 21; ++i) {
            QCOMPARE(items[i]->text(), QString::fromUtf8(fractalItems[i].caption));
            QCOMPARE(items[i]->objectName(), QString::fromLatin1(fractalItems[i].name));
            QVERIFY(!items[i]->isCheckable() && items[i]->shortcut().isEmpty());
        }
    }

    // The title says one thing after the name, the first that holds: a long
    // drawing's progress, then the note, then endless zoom's level; and the
    // note goes after its few seconds.
    void titleTellsOneThing_data()
    {
        QTest::addColumn<int>("percent"); // -1: no long drawing
        QTest::addColumn<bool>("note");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("afterNote");
        QTest::newRow("nothing") << -1 << false << 0 << "Узорград"
                                 << "Узорград";
        QTest::newRow("level") << -1 << false << 12 << "Узорград — уровень 12"
                               << "Узорград — уровень 12";
        QTest::newRow("note over level") << -1 << true << 12 << "Узорград — сглаживание недоступно"
                                         << "Узорград — уровень 12";
        QTest::newRow("progress over note") << 37 << true << 0 << "Узорград — 37 %"
                                            << "Узорград — 37 %";
        QTest::newRow("progress over level") << 5 << false << 3 << "Узорград — 5 %"
                                             << "Узорград — 5 %";
    }

    void titleTellsOneThing()
    {
        QFETCH(int, percent);
        QFETCH(bool, note);
        QFETCH(int, level);
        QFETCH(QString, title);
        QFETCH(QString, afterNote);
        QWidget window;
        auto* composed = new WindowTitle(window);
        QCOMPARE(window.windowTitle(), QStringLiteral("Узорград"));
        composed->setLevel(level);
        if (note)
            composed->noteNoSmoothing();
        if (percent >= 0)
            composed->setProgress(percent);
        QCOMPARE(window.windowTitle(), title);
        if (note)
            QTest::qWait(WindowTitle::NoteMs + 300);
        QCOMPARE(window.windowTitle(), afterNote);
        composed->endProgress();
        composed->setLevel(0);
        QCOMPARE(window.windowTitle(), QStringLiteral("Узорград"));
        composed->noteNoSmoothing(); // said once only
        QCOMPARE(window.windowTitle(), note ? QStringLiteral("Узорград")
                                            : QStringLiteral("Узорград — сглаживание недоступно"));
    }

    // The items after the fractals and the L-systems, their captions and their
    // keys as the user reads them in the menu.
    void pictureAndViewItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("checkable");
        const auto row = [](const char* name, const char* caption, const char* keys,
                            bool checkable) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption)
                                << QString::fromLatin1(keys) << checkable;
        };
        row("SavePicture", "Сохранить рисунок…", "Ctrl+S", false);
        row("SaveAnimation", "Сохранить анимацию…", "", false);
        row("CopyPicture", "Копировать рисунок", "Ctrl+C", false);
        row("CopySvg", "Копировать как SVG", "Ctrl+Shift+C", false);
        row("CopyLink", "Копировать ссылку", "Ctrl+L", false);
        row("Paste", "Вставить", "Ctrl+V", false);
        row("EndlessZoom", "Бесконечное приближение", "Z", true);
        row("Smoothing", "Сглаживание", "A", true);
        row("AnimateAngle", "Анимировать угол", "Space", true);
        row("Gallery", "Галерея", "Ctrl+G", false);
        row("Quit", "Выход", "Ctrl+Q", false);
    }

    void pictureAndViewItems()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, keys);
        QFETCH(bool, checkable);
        auto form = StartMainWindow();
        QVERIFY(form);
        const QList<QAction*> items =
            test::MenuItems(*form, "fileMenu") + test::MenuItems(*form, "viewMenu");
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const QAction* a) { return a->objectName() == name; });
        QVERIFY(found != items.end());
        const QAction* item = *found;
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), keys);
        QCOMPARE(item->shortcuts().size(), keys.isEmpty() ? 0 : 1); // one key each, no more
        QCOMPARE(item->isCheckable(), checkable);
    }

    // What a user sees right after the start, with nothing touched: the
    // angle bar in the strip along the top, the background around the panel
    // one grey over the strip and the surface, and the Koch curve in the panel.
    void startupPicture()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const QImage shown = GrabClient(*form);
        QVERIFY(!shown.isNull());
        const qreal ratio = form->surface()->devicePixelRatio();
        QCOMPARE(shown.size(), QSize(300, 281) * ratio);

        // The bar as Qt draws it, at its place.
        const QImage bar = form->angleBar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect barRect((QPointF(9, 12) * ratio).toPoint(), bar.size());
        int barDifferences = 0;
        for (int y = 0; y < bar.height(); ++y)
            for (int x = 0; x < bar.width(); ++x)
                barDifferences += test::IsColor(shown.pixel(barRect.topLeft() + QPoint(x, y)),
                                                qRed(bar.pixel(x, y)), qGreen(bar.pixel(x, y)),
                                                qBlue(bar.pixel(x, y)), 2)
                                      ? 0
                                      : 1;
        QCOMPARE(barDifferences, 0);

        // The background: every pixel of the top margin beside and under the
        // bar, down to the panel's frame, and of the left margin.
        const QRgb grey = qRgb(230, 230, 230);
        QRegion background(QRect(QPoint(0, 0), QPoint(299, 37)));
        background -= QRect(9, 12, 281, 16);
        background += QRect(QPoint(0, 38), QPoint(7, 280));
        int notGrey = 0;
        for (const QRect& r : background)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    notGrey += test::PixelAt(shown, *form, x, y) == grey ? 0 : 1;
        QCOMPARE(notGrey, 0);

        // The panel, and the curve in it from the start.
        QVERIFY(test::IsColor(test::PixelAt(shown, *form, 60, 100), 242, 242, 242, 3));
        for (const auto& p : {std::pair{-0.8, 0.0}, {0.5, 0.0}, {0.0, 0.5774}}) {
            const QPointF c = ClientPoint(p.first, p.second);
            QVERIFY2(ColorNear(shown, *form, c.x(), c.y(), 0, 0, 255),
                     qPrintable(QStringLiteral("no blue at %1, %2").arg(p.first).arg(p.second)));
        }
    }

    // The first paint shows the framed panel only; the next one the Koch curve.
    void firstPaintFrameThenKochCurve()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QVERIFY(test::WindowState().FirstPaintDone);
        // The window has painted twice by now; paint the first picture again
        // as it was. A Wayland compositor slow to answer a swap makes Qt count
        // the surface as hidden for a moment (the swap would be left out), and
        // shows it again with a paint of the window system's, which draws the
        // curve: then the first picture is painted once more.
        QImage first;
        for (int attempt = 0; attempt < 5; ++attempt) {
            QVERIFY(QTest::qWaitForWindowExposed(form->surface()));
            test::WindowState().FirstPaintDone = false;
            form->paintNow();
            const int swaps = form->surface()->swapCount();
            first = GrabClient(*form);
            if (form->surface()->swapCount() == swaps)
                break;
        }
        // The same logical area at any scale, in as many device pixels as it has.
        QCOMPARE(first.size(), QSize(300, 281) * form->surface()->devicePixelRatio());
        QVERIFY(test::IsColor(test::PixelAt(first, *form, 5, 150), 230, 230, 230, 3));
        QVERIFY(test::IsColor(test::PixelAt(first, *form, 60, 100), 242, 242, 242, 3));
        QVERIFY(test::IsColor(test::PixelAt(first, *form, 10, 150), 0, 0, 0, 3));  // left border
        QVERIFY(test::IsColor(test::PixelAt(first, *form, 150, 270), 0, 0, 0, 3)); // bottom border
        for (double x : {-0.6667, -0.1667, 0.0, 0.6667})
            QVERIFY(!ColorNear(first, *form, ClientPoint(x, 0).x(), ClientPoint(x, 0).y(), 0, 0,
                               255, 3));

        form->paintNow();
        const QImage second = GrabClient(*form);
        // On the curve: the outer thirds, the middle of each flank, the peak.
        const double onCurve[][2] = {{-0.8, 0},         {-0.5, 0},        {0.5, 0},   {0.8, 0},
                                     {-0.1667, 0.2887}, {0.1667, 0.2887}, {0, 0.5774}};
        for (const auto& p : onCurve) {
            const QPointF c = ClientPoint(p[0], p[1]);
            QVERIFY2(ColorNear(second, *form, c.x(), c.y(), 0, 0, 255),
                     qPrintable(QStringLiteral("no blue at %1, %2").arg(p[0]).arg(p[1])));
        }
        // Off it: under the peak, above it, and beyond the ends.
        const double offCurve[][2] = {{0, 0}, {0, 1}, {-1.5, 0}, {1.5, 0}, {0, -0.5}};
        for (const auto& p : offCurve) {
            const QPointF c = ClientPoint(p[0], p[1]);
            QVERIFY2(test::IsColor(test::PixelAt(second, *form, c.x(), c.y()), 242, 242, 242, 3),
                     qPrintable(QStringLiteral("not the panel at %1, %2").arg(p[0]).arg(p[1])));
        }
    }

    // The Koch curve as Enter takes it deeper, on the screen: every segment
    // the renderer draws shows in blue, and no blue is anywhere else.
    void kochCurveAtDepth_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
    }

    void kochCurveAtDepth()
    {
        QFETCH(int, depth);
        auto form = StartMainWindow();
        QVERIFY(form);
        for (int d = 1; d < depth; ++d)
            QTest::keyClick(form->angleBar(), Qt::Key_Return);
        QCOMPARE(test::WindowState().Depth, depth);
        const QImage shown = GrabClient(*form);
        QVERIFY(!shown.isNull());

        // The same paint on the recorder: the curve's segments, in client positions.
        Recorder recorder;
        test::WindowDrawing().Bind(recorder);
        form->paintNow();
        const TDrawState& s = test::WindowState();
        const auto client = [&s](Vec2 v) {
            return QPointF(s.MarginLeft + (v.x + 1.0) / 2.0 * s.ViewWidth,
                           s.MarginTop + (1.0 - v.y) / 2.0 * s.ViewHeight);
        };
        std::vector<QLineF> segments;
        for (const RecordedPrimitive& p : recorder.Primitives())
            if (p.color == Rgb{0, 0, 1} && p.mode == PrimitiveMode::LineStrip)
                for (std::size_t i = 1; i < p.vertices.size(); ++i)
                    segments.emplace_back(client(p.vertices[i - 1]), client(p.vertices[i]));
        QCOMPARE(int(segments.size()), 4 * int(std::pow(4, depth - 1)));

        for (const QLineF& segment : segments)
            for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
                const QPointF p = segment.pointAt(t);
                QVERIFY2(ColorNear(shown, *form, p.x(), p.y(), 0, 0, 255, 1),
                         qPrintable(QStringLiteral("no blue at %1, %2").arg(p.x()).arg(p.y())));
            }

        const auto distance = [](const QLineF& l, QPointF p) {
            const QPointF d = l.p2() - l.p1();
            const double t = std::clamp(
                QPointF::dotProduct(p - l.p1(), d) / QPointF::dotProduct(d, d), 0.0, 1.0);
            const QPointF nearest = l.p1() + t * d;
            return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
        };
        const qreal ratio = form->surface()->devicePixelRatio();
        int strayBlue = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                if (!test::IsColor(shown.pixel(x, y), 0, 0, 255, 60))
                    continue;
                const QPointF at((x + 0.5) / ratio, (y + 0.5) / ratio);
                const bool onCurve =
                    std::any_of(segments.begin(), segments.end(),
                                [&](const QLineF& l) { return distance(l, at) < 2.5; });
                strayBlue += onCurve ? 0 : 1;
            }
        QCOMPARE(strayBlue, 0);
    }

    // The whole paint, as the OpenGL calls it makes.
    void paintCycleCalls()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        Recorder recorder;
        test::WindowDrawing().Bind(recorder);
        QVERIFY(QTest::qWaitForWindowExposed(form->surface())); // so that the paint swaps
        const int swaps = form->surface()->swapCount();
        form->paintNow();

        // In device pixels: twice as many on a screen scaled by 2.
        const int ratio = static_cast<int>(form->surface()->devicePixelRatio());
        QCOMPARE(recorder.LastViewport(),
                 (std::array<int, 4>{10 * ratio, 10 * ratio, 280 * ratio, 231 * ratio}));
        QCOMPARE(recorder.LastClearColor(), (std::array<float, 4>{0.9f, 0.9f, 0.9f, 1.0f}));
        QCOMPARE(recorder.ClearCount(), 1);
        QCOMPARE(test::WindowState().WorldBottom, -1.3f);
        QCOMPARE(recorder.LastOrtho(), (std::array<double, 6>{-2, 2, -1.3f, 2, -1, 1}));
        QCOMPARE(recorder.StackDepth(), 1);
        QCOMPARE(recorder.Top(), (Matrix4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
        QCOMPARE(form->surface()->swapCount(), swaps + 1);

        // Panel fill (back faces filled, light grey), black outline 3 wide, then the curve.
        const auto& p = recorder.Primitives();
        QCOMPARE(p.size(), std::size_t{6});
        QCOMPARE(p[0].backMode, PolygonFill::Fill);
        QCOMPARE(p[0].frontMode, PolygonFill::Line);
        QCOMPARE(p[0].color, (Rgb{0.95f, 0.95f, 0.95f}));
        QCOMPARE(p[1].backMode, PolygonFill::Line);
        QCOMPARE(p[1].color, (Rgb{0, 0, 0}));
        QCOMPARE(p[1].lineWidth, 3.0f);
        QCOMPARE(p[0].vertices[0].x, -0.999f);
        QCOMPARE(p[2].color, (Rgb{0, 0, 1}));
        QCOMPARE(p[2].stackDepth, 4); // base, the paint's push, DrawFractal's, Koch1's

        // With a drawing in progress a paint makes no OpenGL call and no swap.
        recorder.ClearRecording();
        test::WindowState().Busy = true;
        form->paintNow();
        test::WindowState().Busy = false;
        QCOMPARE(recorder.CallCount(), std::size_t{0});
        QCOMPARE(form->surface()->swapCount(), swaps + 1);
    }

    // Wider: the same world width over more pixels. Higher: more below, same
    // scale, the top edge where it was.
    void resizeScalesWithWidthOnly()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QVERIFY(ResizeClient(*form, 580, 281));
        QCOMPARE(test::WindowState().ViewWidth, 560);
        QCOMPARE(test::WindowState().PixelSize, 4.0f / 560);
        form->paintNow();
        QImage image = GrabClient(*form);
        QVERIFY(ColorNear(image, *form, 10 + 2 * 140, 40 + (2 - 0.5774) * 140, 0, 0, 255));

        QVERIFY(ResizeClient(*form, 300, 481));
        QCOMPARE(test::WindowState().PixelSize, 0.014285714f);
        form->paintNow();
        QCOMPARE(test::WindowState().WorldTop, 2.0f);
        QCOMPARE(test::WindowState().WorldBottom, static_cast<float>(2.0 - 4.0 * 431 / 280));
        image = GrabClient(*form);
        const QPointF peak = ClientPoint(0, 0.5774);
        QVERIFY(ColorNear(image, *form, peak.x(), peak.y(), 0, 0, 255));
    }

    // A drawing area of no size shows nothing meaningful, and everything is
    // whole again once the window is large again.
    void emptyDrawingAreaThenLargeAgain()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        for (const QSize size : {QSize(20, 50), QSize(15, 30), QSize(300, 45)}) {
            QVERIFY(ResizeClient(*form, size.width(), size.height()));
            QVERIFY(ViewIsEmpty(test::WindowState()));
            form->paintNow();
            form->handleMousePress(5, 5);
            form->handleMouseMove(50, 50);
            form->handleMouseRelease();
            form->handleWheel(120);
            form->handleWheel(-120);
        }
        QCOMPARE(test::WindowState().WorldLeft, -2.0f);
        QCOMPARE(test::WindowState().WorldRight, 2.0f);
        QCOMPARE(test::WindowState().WorldTop, 2.0f);

        QVERIFY(ResizeClient(*form, 300, 281));
        form->paintNow();
        QVERIFY(std::isfinite(test::WindowState().PixelSize) &&
                std::isfinite(test::WindowState().AspectRatio));
        QCOMPARE(test::WindowState().WorldBottom, -1.3f);
        const QPointF peak = ClientPoint(0, 0.5774);
        QVERIFY(ColorNear(GrabClient(*form), *form, peak.x(), peak.y(), 0, 0, 255));
    }

    // Escape with no drawing in progress closes the window; destroying the
    // form releases its rendering context.
    void escapeClosesAndContextIsReleased()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QTest::keyClick(form->angleBar(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        QPointer<QOpenGLContext> context = form->surface()->renderContext();
        QVERIFY(context);
        form.reset();
        QVERIFY(context.isNull());
        QVERIFY(QOpenGLContext::currentContext() == nullptr);
    }
};

QTEST_MAIN(WindowTest)
#include "test_window.moc"
