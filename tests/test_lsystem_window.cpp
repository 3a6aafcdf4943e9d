// The user's L-systems in the real window, on a virtual display: opened from
// the command line and from the open dialog, switched in the menu, Enter and
// Backspace with their limit, the bar's bend, a live edit of the file, and
// the error dialog that keeps the picture.

#include "app/lsystem_controls.h"
#include "core/lsystem.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "window_fixture.h"

#include <QFile>
#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <numbers>

using test::PaintSpy;
using test::StartMainWindow;

namespace {

const char* const Systems = R"(
Koch {            ; depth 1: four segments, a peak of 60 degrees
  Angle 6
  Axiom F
  F=F+F--F+F
}
Square {
  Angle 4
  Axiom F+F+F+F
  F=FF+F
}
Huge {            ; a hundred F a rewriting: depth 4 would read over 10^8
  Angle 4
  Axiom F
  F=FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
}
)";

void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A save as editors that write a new file and rename it over the old one do.
void WriteByRename(const QString& path, const QByteArray& text)
{
    const QString fresh = path + QStringLiteral(".new");
    Write(fresh, text);
    const int renamed =
        std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData());
    QCOMPARE(renamed, 0);
}

QList<QAction*> MenuItems(MainWindow& form) { return test::MenuItems(form, "lsystemMenu"); }

QAction* SystemItem(MainWindow& form, const QString& name)
{
    for (QAction* item : form.lsystems()->SystemActions())
        if (item->text() == name)
            return item;
    return nullptr;
}

QString Selected()
{
    return SelectedLSystem(test::WindowDrawing())
               ? QString::fromStdString(SelectedLSystem(test::WindowDrawing())->Name)
               : QString();
}

// The vertices of Koch at depth 1 with the bar's offset: the turns are
// 60 + a, -2 (60 + a) and 60 + a.
std::vector<std::pair<double, double>> KochVertices(double offset)
{
    const double turn = (60.0 + offset) * std::numbers::pi / 180.0;
    std::vector<std::pair<double, double>> p{{0, 0}, {1, 0}};
    p.push_back({1 + std::cos(turn), std::sin(turn)});
    p.push_back({p[2].first + std::cos(-turn), p[2].second + std::sin(-turn)});
    p.push_back({p[3].first + 1, p[3].second});
    return p;
}

// Whether the picture shows Koch at depth 1 with that offset: blue around
// the middle of every segment, fitted to the start view as the viewer fits it.
bool ShowsKoch(const MainWindow& form, const QImage& image, double offset)
{
    const auto p = KochVertices(offset);
    TurtleBounds b{1e9, 1e9, -1e9, -1e9};
    for (const auto& [x, y] : p) {
        b.MinX = std::min(b.MinX, x), b.MaxX = std::max(b.MaxX, x);
        b.MinY = std::min(b.MinY, y), b.MaxY = std::max(b.MaxY, y);
    }
    const TurtlePlacement fit = StartViewPlacement(test::WindowDrawing(), b);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const double x = (p[i].first + p[i + 1].first) / 2;
        const double y = (p[i].second + p[i + 1].second) / 2;
        const QPointF at =
            test::ClientPoint(fit.Scale * x + fit.OffsetX, fit.Scale * y + fit.OffsetY);
        if (!test::ColorNear(image, form, at.x(), at.y(), 0, 0, 255))
            return false;
    }
    return true;
}

int BluePixels(const MainWindow& form, const QImage& image)
{
    int count = 0;
    const TDrawState& s = test::WindowState();
    for (int y = s.MarginTop + 3; y < s.MarginTop + s.ViewHeight - 3; ++y)
        for (int x = s.MarginLeft + 3; x < s.MarginLeft + s.ViewWidth - 3; ++x)
            count += test::IsColor(test::PixelAt(image, form, x, y), 0, 0, 255, 8) ? 1 : 0;
    return count;
}

} // namespace

class LSystemWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("mine.l"));
        Write(path_, Systems); // each window starts with no system selected
    }

    // The menu "L-системы": the open item with Ctrl+O, then the systems of
    // the file opened, then the sheet of variants; "Фрактал" keeps exactly the 21.
    void menuOfTheSystems()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const auto checkTail = [&](const QList<QAction*>& items, const QStringList& systems) {
            QCOMPARE(items.size(), 1 + systems.size() + 2);
            QCOMPARE(items[0]->text(), QStringLiteral("Открыть L-систему…"));
            QVERIFY(items[1 + systems.size()]->isSeparator());
            QCOMPARE(items.back()->text(), QStringLiteral("Варианты…"));
            QCOMPARE(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
            for (int i = 0; i < systems.size(); ++i)
                QCOMPARE(items[1 + i]->text(), systems[i]);
            const QList<QAction*> fractals = test::MenuItems(*form, "fractalMenu");
            QCOMPARE(fractals.size(), 21);
            for (int i = 0; i < 21; ++i)
                QCOMPARE(fractals[i]->objectName(), QString::fromLatin1(Fractals[i].ItemName));
        };
        checkTail(MenuItems(*form), {});
        if (QTest::currentTestFailed())
            return;

        QVERIFY(form->lsystems()->Open(path_));
        checkTail(MenuItems(*form), {"Koch", "Square", "Huge"});
        if (QTest::currentTestFailed())
            return;
        // A system added to the file while it is open joins the others.
        Write(path_, QByteArray(Systems) + "Fourth { Angle 3\nAxiom F\n}\n");
        QTRY_COMPARE(form->lsystems()->SystemActions().size(), 4);
        checkTail(MenuItems(*form), {"Koch", "Square", "Huge", "Fourth"});
    }

    // uzorgrad FILE.l NAME: the system is the window's first picture.
    void openFromTheCommandLine()
    {
        auto form = std::make_unique<MainWindow>();
        test::ShownWindow = form.get();
        form->openLSystemAtStart(path_, QStringLiteral("koch"));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form->surface()));
        QTRY_COMPARE(test::WindowState().FractalKind, LSystemKind);
        QCOMPARE(Selected(), QStringLiteral("Koch"));
        QCOMPARE(test::WindowState().Depth, 1);
        QCOMPARE(form->angleBar()->maximum(), 180);
        QCOMPARE(form->angleBar()->value(), 90);
        QCOMPARE(test::WindowState().AngleOffset, 0.0);
        QCOMPARE(form->lsystems()->SystemActions().size(), 3);
        QTRY_VERIFY(ShowsKoch(*form, test::GrabClient(*form), 0.0));
        QVERIFY(!form->lsystems()->ErrorDialog());
    }

    void switchSystemsFromTheMenu()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QVERIFY(form->lsystems()->Open(path_, QStringLiteral("Square")));
        QCOMPARE(Selected(), QStringLiteral("Square"));
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        test::WindowState().Depth = 2;
        SystemItem(*form, QStringLiteral("Koch"))->trigger();
        QCOMPARE(test::WindowState().FractalKind, LSystemKind);
        QCOMPARE(Selected(), QStringLiteral("Koch"));
        QCOMPARE(test::WindowState().Depth, 1);
        // As any divisor row chosen with the bar away from its left end: the
        // reset's change event and repaint at the left end under divisor 2,
        // then the change event at the middle, offset 0.
        QCOMPARE(spy.Angles(), (std::vector<double>{-180.0, -180.0, 0.0}));
        QCOMPARE(form->angleBar()->value(), 90);

        // Back to one of the 21: the bar as after any divisor row.
        test::MenuItems(*form, "fractalMenu")[0]->trigger();
        QCOMPARE(test::WindowState().FractalKind, 1);
        QCOMPARE(form->angleBar()->maximum(), 360);
        QCOMPARE(test::WindowState().AngleOffset, -180.0);
        SystemItem(*form, QStringLiteral("Square"))->trigger();
        QCOMPARE(Selected(), QStringLiteral("Square"));
        QCOMPARE(test::WindowState().AngleOffset, 0.0);
    }

    void enterAndBackspace()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QVERIFY(form->lsystems()->Open(path_, QStringLiteral("Square")));
        int blue = BluePixels(*form, test::GrabClient(*form));
        QVERIFY(blue > 0);
        for (int depth = 2; depth <= 4; ++depth) {
            QTest::keyClick(form->angleBar(), Qt::Key_Return);
            QCOMPARE(test::WindowState().Depth, depth);
            const int more = BluePixels(*form, test::GrabClient(*form));
            QVERIFY2(more > blue, qPrintable(QStringLiteral("depth %1").arg(depth)));
            blue = more;
        }
        QTest::keyClick(form->angleBar(), Qt::Key_Backspace);
        QCOMPARE(test::WindowState().Depth, 3);

        // Enter stops where the next depth would read more than 10^8 commands.
        SystemItem(*form, QStringLiteral("Huge"))->trigger();
        QCOMPARE(SelectedLSystem(test::WindowDrawing())->DeepestDepth, 3);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(form->angleBar(), Qt::Key_Return);
        QCOMPARE(test::WindowState().Depth, 3);
        QTest::keyClick(form->angleBar(), Qt::Key_Backspace);
        QCOMPARE(test::WindowState().Depth, 2);
    }

    // Escape in the middle of a drawing cuts it short; the window stays.
    void escapeCutsADrawingShort()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QVERIFY(form->lsystems()->Open(path_, QStringLiteral("Huge")));
        PaintSpy spy;
        test::WindowDrawing().Bind(spy);
        test::WindowState().Depth = 3; // a million segments
        QTimer::singleShot(0, form.get(), [&] {
            QCoreApplication::postEvent(
                form->angleBar(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        });
        form->paintNow();
        QCOMPARE(test::WindowState().Depth, 1);
        QVERIFY(form->isVisible());
        // A million segments would take more than a million calls.
        QVERIFY2(spy.calls < 100000, qPrintable(QString::number(spy.calls)));
    }

    void theBarBendsEveryTurn_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("offset");
        QTest::newRow("middle") << 90 << 0.0;
        QTest::newRow("left end") << 0 << -90.0;
        QTest::newRow("right end") << 180 << 90.0;
        QTest::newRow("a little") << 105 << 15.0;
        QTest::newRow("back") << 60 << -30.0;
    }

    void theBarBendsEveryTurn()
    {
        QFETCH(int, position);
        QFETCH(double, offset);
        auto form = StartMainWindow();
        QVERIFY(form);
        QVERIFY(form->lsystems()->Open(path_, QStringLiteral("Koch")));
        QVERIFY(ShowsKoch(*form, test::GrabClient(*form), 0.0));
        form->angleBar()->setValue(position);
        QCOMPARE(test::WindowState().AngleOffset, offset);
        const QImage image = test::GrabClient(*form);
        QVERIFY(ShowsKoch(*form, image, offset));
        if (offset != 0.0)
            QVERIFY(!ShowsKoch(*form, image, 0.0));
    }

    // Pan and zoom move the fitted picture as they move any fractal.
    void dragAndWheel()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QVERIFY(form->lsystems()->Open(path_, QStringLiteral("Koch")));
        const float left = test::WindowState().WorldLeft;
        form->handleMousePress(100, 100);
        form->handleMouseMove(130, 100);
        form->handleMouseRelease();
        QVERIFY(test::WindowState().WorldLeft < left);
        form->paintNow();
        QVERIFY(ShowsKoch(*form, test::GrabClient(*form), 0.0)); // where the world says
    }

    // Saving the file draws it again; so does a save by rename, and the next.
    void liveEdit()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QVERIFY(form->lsystems()->Open(path_, QStringLiteral("Koch")));
        const std::shared_ptr<const LSystem> before = SelectedLSystem(test::WindowDrawing());
        QVERIFY(ShowsKoch(*form, test::GrabClient(*form), 0.0));

        // The peak made sharper: Angle 12 turns by 30 degrees; the same picture
        // as Angle 6 bent by -30.
        QByteArray edited(Systems);
        edited.replace("Angle 6", "Angle 12");
        Write(path_, edited);
        QTRY_VERIFY(SelectedLSystem(test::WindowDrawing()) != before);
        QCOMPARE(SelectedLSystem(test::WindowDrawing())->AngleDivisor, 12);
        QCOMPARE(Selected(), QStringLiteral("Koch"));
        QTRY_VERIFY(ShowsKoch(*form, test::GrabClient(*form), -30.0));

        edited.replace("Angle 12", "Angle 4");
        WriteByRename(path_, edited);
        QTRY_COMPARE(SelectedLSystem(test::WindowDrawing())->AngleDivisor, 4);
        QTRY_VERIFY(ShowsKoch(*form, test::GrabClient(*form), 30.0));
        edited.replace("Angle 4", "Angle 6");
        Write(path_, edited); // the file renamed over the old one is watched too
        QTRY_COMPARE(SelectedLSystem(test::WindowDrawing())->AngleDivisor, 6);
        QTRY_VERIFY(ShowsKoch(*form, test::GrabClient(*form), 0.0));
        QVERIFY(!form->lsystems()->ErrorDialog());
    }

    // A fault in the system on the screen: the errors in a dialog, the last
    // good picture stays; mended, the dialog goes and the picture follows.
    void errorDialogKeepsThePicture()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QVERIFY(form->lsystems()->Open(path_, QStringLiteral("Koch")));
        const std::shared_ptr<const LSystem> good = SelectedLSystem(test::WindowDrawing());
        const QImage picture = test::GrabClient(*form);
        const int swaps = form->surface()->swapCount();

        QByteArray broken(Systems);
        broken.replace("Angle 6", "Angle 0");
        Write(path_, broken);
        QTRY_VERIFY(form->lsystems()->ErrorDialog() &&
                    form->lsystems()->ErrorDialog()->isVisible());
        const QString text = form->lsystems()->ErrorDialog()->text();
        const QString expected =
            QStringLiteral(":3:9: system 'Koch': Angle 0: the number of turns must be positive");
        QVERIFY2(text.contains(path_ + expected), qPrintable(text));
        QCOMPARE(SelectedLSystem(test::WindowDrawing()), good);
        QCOMPARE(form->surface()->swapCount(), swaps); // nothing drawn
        // Closed, the dialog uncovers the last good picture.
        form->lsystems()->ErrorDialog()->accept();
        QTRY_COMPARE(test::GrabClient(*form), picture);
        // Enter still draws the last good system.
        QTest::keyClick(form->angleBar(), Qt::Key_Return);
        QCOMPARE(test::WindowState().Depth, 2);
        QTest::keyClick(form->angleBar(), Qt::Key_Backspace);

        QByteArray mended(Systems);
        mended.replace("Angle 6", "Angle 12");
        Write(path_, mended);
        QTRY_VERIFY(!form->lsystems()->ErrorDialog()->isVisible());
        QTRY_VERIFY(ShowsKoch(*form, test::GrabClient(*form), -30.0));

        // Renamed in the file: the picture stays, and the dialog says why.
        const std::shared_ptr<const LSystem> shown = SelectedLSystem(test::WindowDrawing());
        mended.replace("Koch {", "Koch2 {");
        Write(path_, mended);
        QTRY_VERIFY(form->lsystems()->ErrorDialog()->isVisible());
        QVERIFY2(form->lsystems()->ErrorDialog()->text().contains(
                     ": no system named 'Koch' in the file; it holds: Koch2 Square Huge"),
                 qPrintable(form->lsystems()->ErrorDialog()->text()));
        QCOMPARE(SelectedLSystem(test::WindowDrawing()), shown);
    }

    // Files that cannot be opened, and a name not in the file: the dialog,
    // and the picture of the fractal on the screen stays.
    void openingFaultsKeepThePicture_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("not text") << QByteArray("Koch {\0}", 8) << QString()
                                  << QStringLiteral(":1:7: is not a text file (byte 0x00)");
        QTest::newRow("no good system")
            << QByteArray("Koch {\nAngle 6\nAxiom F\nF=F@F\n}\n") << QString()
            << QStringLiteral(":4:4: system 'Koch': malformed number after '@'");
        QTest::newRow("a name not in the file")
            << QByteArray(Systems) << QStringLiteral("Hilbert")
            << QStringLiteral(
                   ": no system named 'Hilbert' in the file; it holds: Koch Square Huge");
        QTest::newRow("larger than 1 MiB")
            << QByteArray(1 << 21, ' ') << QString() << QStringLiteral(": is larger than 1 MiB");
    }

    void openingFaultsKeepThePicture()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, name);
        QFETCH(QString, message);
        auto form = StartMainWindow();
        QVERIFY(form);
        QTest::keyClick(form->angleBar(), Qt::Key_Backspace); // the Koch curve of the 21
        const QImage picture = test::GrabClient(*form);
        const QString bad = dir_.filePath(QStringLiteral("bad.l"));
        Write(bad, contents);
        QVERIFY(!form->lsystems()->Open(bad, name));
        QMessageBox* dialog = form->lsystems()->ErrorDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY2(dialog->text().contains(bad + message), qPrintable(dialog->text()));
        QCOMPARE(test::WindowState().FractalKind, 1);
        dialog->accept();
        QTRY_COMPARE(test::GrabClient(*form), picture);
    }

    // Ctrl+O offers the installed collection first; choosing it shows its first system.
    void openDialogOffersTheCollection()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const QString collection = LSystemControls::InstalledCollection();
        QVERIFY2(!collection.isEmpty(), "the collection beside the program");
        QVERIFY(collection.endsWith(QStringLiteral("/share/uzorgrad/uzorgrad.l")));
        QString directory;
        QStringList selected;
        QTimer::singleShot(200, form.get(), [&] {
            auto* dialog = form->findChild<QFileDialog*>(QStringLiteral("OpenLSystemDialog"));
            if (!dialog) {
                if (QWidget* modal = QApplication::activeModalWidget())
                    modal->close(); // not the dialog expected: do not hang on it
                return;
            }
            directory = dialog->directory().absolutePath();
            selected = dialog->selectedFiles();
            QMetaObject::invokeMethod(dialog, &QDialog::accept); // as the open button does
        });
        QTest::keySequence(form.get(), QKeySequence(QStringLiteral("Ctrl+O")));
        QTRY_COMPARE(test::WindowState().FractalKind, LSystemKind);
        QCOMPARE(directory, QFileInfo(collection).absolutePath());
        QCOMPARE(selected, QStringList{collection});
        QCOMPARE(Selected(), QStringLiteral("Hilbert"));
        QVERIFY(form->lsystems()->SystemActions().size() >= 25);
        QVERIFY(!form->lsystems()->ErrorDialog());
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

QTEST_MAIN(LSystemWindowTest)
#include "test_lsystem_window.moc"
