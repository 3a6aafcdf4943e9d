// The gallery in the real window: Ctrl+G opens it with its search field
// focused, the search leaves what was typed, Enter opens the chosen entry as
// its menu item does, pixel for pixel, and the window's keys are handled while
// the thumbnails are still being drawn.

#include "app/gallery.h"
#include "app/gallery_model.h"
#include "app/gallery_thumbnails.h"
#include "app/lsystem_controls.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>

using test::StartMainWindow;

namespace {

// Typed letter by letter into whatever has the keyboard, Cyrillic too
// (QTest::keyClicks takes Latin-1 only).
void Type(const QString& text)
{
    for (const QChar c : text) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focused, &press);
        QApplication::sendEvent(focused, &release);
    }
}

// The entries the gallery shows, in its order.
std::vector<const GalleryEntry*> ShownEntries(const Gallery& gallery)
{
    std::vector<const GalleryEntry*> shown;
    const GalleryFilter& filter = *gallery.filter();
    for (int row = 0; row < filter.rowCount(); ++row)
        shown.push_back(&gallery.model()->entry(filter.mapToSource(filter.index(row, 0)).row()));
    return shown;
}

// The client area as the screen shows it, once no drawing runs.
QImage Settled(MainWindow& form)
{
    if (!QTest::qWaitFor([] { return !test::WindowState().Busy; }, 20000))
        return {};
    QTest::qWait(100);
    return test::GrabClient(form);
}

// Somewhere else than at the start: another fractal, deeper, its angle turned.
void Wander(MainWindow& form)
{
    form.chooseFractal(Fractals[2]);
    form.handleKey(Qt::Key_Return);
    form.handleKey(Qt::Key_Return);
    form.angleBar()->setValue(form.angleBar()->value() + 17);
}

} // namespace

class GalleryWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> cache_;
    std::unique_ptr<MainWindow> form_;

    // The window at start, over an empty cache of thumbnails, its gallery
    // opened by Ctrl+G.
    Gallery* OpenByKey()
    {
        QTest::keyClick(form_->angleBar(), Qt::Key_G, Qt::ControlModifier);
        Gallery* gallery = form_->gallery();
        if (!gallery || !QTest::qWaitForWindowExposed(gallery))
            return nullptr;
        const auto active = [gallery] { return QApplication::activeWindow() == gallery; };
        // A compositor busy with other windows may give a new one the
        // keyboard only when asked again.
        if (!QTest::qWaitFor(active, 5000)) {
            gallery->activateWindow();
            if (!QTest::qWaitFor(active, 5000))
                return nullptr;
        }
        return gallery;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!LSystemControls::InstalledCollection().isEmpty());
        // The program's cache folder, of this run alone (OpenGL's keeps its
        // shaders there too).
        cache_ = std::make_unique<QTemporaryDir>();
        QVERIFY(cache_->isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache_->path()));
    }

    // Every test starts from an empty cache of thumbnails.
    void init()
    {
        form_ = StartMainWindow();
        QVERIFY(form_);
        QVERIFY(QDir(ThumbnailMaker().cacheFolder()).removeRecursively());
    }

    void cleanup() { form_.reset(); }

    void ctrlGOpensTheGalleryWithItsSearchFieldFocused()
    {
        auto* item = form_->findChild<QAction*>(QStringLiteral("Gallery"));
        QVERIFY(item);
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
        Gallery* gallery = OpenByKey();
        QVERIFY(gallery);
        QCOMPARE(QApplication::focusWidget(), gallery->searchField());
        QVERIFY(gallery->thumbnails()->cacheFolder().startsWith(cache_->path()));
        // The 21, then the collection's systems.
        QVERIFY(gallery->model()->rowCount() > 21);
        QCOMPARE(gallery->model()->entry(21).file, LSystemControls::InstalledCollection());
        // Escape closes it, and the window stays.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!gallery->isVisible());
        QVERIFY(form_->isVisible());
        // The item opens the same gallery again, its search field focused
        // again (whether the compositor gives it the keyboard at once is its
        // own choice on Wayland).
        item->trigger();
        QVERIFY(gallery->isVisible());
        QCOMPARE(form_->gallery(), gallery);
        QCOMPARE(gallery->focusWidget(), gallery->searchField());
    }

    void searchLeavesWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("kinds"); // of the 21; empty: the collection's Hilbert
        QTest::newRow("дракон") << QStringLiteral("дракон") << QList<int>{9, 10, 11};
        QTest::newRow("hilbert") << QStringLiteral("hilbert") << QList<int>{};
    }
    void searchLeavesWhatWasTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, kinds);
        Gallery* gallery = OpenByKey();
        QVERIFY(gallery);
        Type(typed);
        const auto shown = ShownEntries(*gallery);
        if (kinds.isEmpty()) {
            QCOMPARE(shown.size(), std::size_t{1});
            QCOMPARE(shown[0]->type, GalleryEntry::Type::LSystem);
            QCOMPARE(shown[0]->systemName, QStringLiteral("Hilbert"));
            QCOMPARE(shown[0]->file, LSystemControls::InstalledCollection());
        } else {
            QList<int> shownKinds;
            for (const GalleryEntry* e : shown) {
                QCOMPARE(e->type, GalleryEntry::Type::Fractal);
                shownKinds << e->kind;
            }
            QCOMPARE(shownKinds, kinds);
        }
        QCOMPARE(gallery->current(), shown.front());
    }

    // Enter in the search field opens the first entry shown, and the picture
    // is the one its menu item gives, from wherever the window was.
    void enterOpensTheEntryAsItsMenuItem_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item"); // the menu item's name, or the system's
        QTest::newRow("a dragon") << QStringLiteral("дракон") << 9 << QStringLiteral("N9");
        QTest::newRow("Hilbert") << QStringLiteral("hilbert") << LSystemFractal.Kind
                                 << QStringLiteral("Hilbert");
    }
    void enterOpensTheEntryAsItsMenuItem()
    {
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QFETCH(QString, item);
        Wander(*form_);
        Gallery* gallery = OpenByKey();
        QVERIFY(gallery);
        Type(typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!gallery->isVisible());
        const TDrawState opened = test::WindowState();
        const int bar = form_->angleBar()->value();
        QCOMPARE(opened.FractalKind, kind);
        QCOMPARE(opened.Depth, 1);
        if (kind == LSystemFractal.Kind) {
            QCOMPARE(form_->lsystems()->FilePath(), LSystemControls::InstalledCollection());
            QCOMPARE(QString::fromStdString(SelectedLSystem(test::WindowDrawing())->Name), item);
        }
        QVERIFY(QTest::qWaitFor([gallery] { return !gallery->windowHandle()->isExposed(); }));
        const QImage fromGallery = Settled(*form_);
        QVERIFY(!fromGallery.isNull());

        Wander(*form_);
        QAction* menuItem = form_->findChild<QAction*>(item);
        for (QAction* system : form_->lsystems()->SystemActions())
            if (system->text() == item)
                menuItem = system;
        QVERIFY(menuItem);
        menuItem->trigger();
        QCOMPARE(test::WindowState().FractalKind, kind);
        QCOMPARE(test::WindowState().Depth, 1);
        QCOMPARE(test::WindowState().AngleOffset, opened.AngleOffset); // the angle reset alike
        QCOMPARE(form_->angleBar()->value(), bar);
        const QImage fromMenu = Settled(*form_);
        QCOMPARE(fromGallery.size(), fromMenu.size());
        QVERIFY(fromGallery == fromMenu);
    }

    // While the thumbnails are drawn from an empty cache, a key pressed in the
    // picture is handled at once: Enter a level deeper, then Backspace back.
    void windowKeysAreHandledWhileThumbnailsDraw()
    {
        // An opened file of many systems: seconds of thumbnails to draw.
        QTemporaryDir folder;
        const QString many = folder.filePath(QStringLiteral("many.l"));
        QByteArray text;
        for (int i = 0; i < 300; ++i)
            text += "S" + QByteArray::number(i) + " {\n  Angle " + QByteArray::number(3 + i % 20) +
                    "\n  Axiom F\n  F=F+F-F" + QByteArray(i / 20, '+') + "F\n}\n";
        QFile file(many);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        QVERIFY(form_->lsystems()->Open(many));
        QVERIFY(form_->gallerySources().contains(many));
        Gallery* gallery = OpenByKey();
        QVERIFY(gallery);
        QVERIFY(!gallery->thumbnails()->idle());
        const int depth = test::WindowState().Depth;
        form_->activateWindow();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Backspace}) {
            const int before = test::WindowState().Depth;
            QCoreApplication::postEvent(form_->surface(),
                                        new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QVERIFY(QTest::qWaitFor([&] { return test::WindowState().Depth != before; }, 5000));
            QVERIFY2(!gallery->thumbnails()->idle(), "the key waited for the thumbnails");
        }
        QCOMPARE(test::WindowState().Depth, depth);
        // The thumbnails come all the same, and the picture is drawn.
        QVERIFY(QTest::qWaitFor([gallery] { return gallery->thumbnails()->idle(); }, 60000));
        QVERIFY(gallery->thumbnails()->drawings() > 300);
    }
};

QTEST_MAIN(GalleryWindowTest)
#include "test_gallery_window.moc"
