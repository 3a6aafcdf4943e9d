// The gallery on a virtual display: its search field focused at opening, the
// search by the Russian and the English name, Enter and the arrows, Escape,
// the thumbnails against the exporter's pictures, the cache on disk, and
// files that give no picture.

#include "app/gallery.h"
#include "app/gallery_model.h"
#include "app/gallery_thumbnails.h"
#include "app/lsystem_controls.h"
#include "export/export_progress.h"
#include "export/exporter.h"
#include "render/drawing_context.h"
#include "render/fractals.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>
#include <tuple>

namespace {

// Two systems for the cache test. The text "F=F+F-F" occurs once, in Zigzag, so replacing it
// changes that system and leaves Square as it was.
const char* const Mine = R"(
Square {
  Angle 4
  Axiom F+F+F+F
  F=FF+F
}
Zigzag {
  Angle 4
  Axiom F
  F=F+F-F
}
)";

// Truncates, so a second write to the same path replaces the file; the text is flushed and the
// file closed when `file` goes out of scope. A failed QVERIFY marks the running test as failed but
// returns from this function alone: the caller goes on.
void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// DrawImage asks for a progress receiver; these empty overrides let a test call it with nothing to
// report to.
class NoProgress final : public ExportProgress {
public:
    void Begin(std::uint64_t, const std::string&, std::function<std::string()>) override {}
    void Advance(std::uint64_t) override {}
    void Finish() override {}
};

// Typed into the widget letter by letter, Cyrillic too (QTest::keyClicks
// takes Latin-1 only).
void Type(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // The key code is 0 and the letter travels in the event's text, which is what a QLineEdit
        // inserts. sendEvent delivers before it returns, so the letters arrive in order and no
        // wait is needed after typing.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// The captions the gallery shows, in its order.
QStringList Shown(const Gallery& gallery)
{
    QStringList captions;
    // The view's own model is the filtered one, so rows hidden by the search are missing here. Its
    // row numbers are not those of gallery.model().
    const QAbstractItemModel& shown = *gallery.view()->model();
    for (int row = 0; row < shown.rowCount(); ++row)
        captions << shown.index(row, 0).data().toString();
    return captions;
}

// The caption of the fractal at this place of the menu, from 0.
QString Caption(std::size_t item) { return QString::fromUtf8(Fractals[item].Caption); }

// Goes over the unfiltered model, so what is typed in the search field does not matter. Entries
// that can have no picture are passed over, as they would otherwise keep the answer false forever.
bool AllThumbnailsShown(const Gallery& gallery)
{
    const GalleryModel& model = *gallery.model();
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.entry(row).HasPicture() &&
            !model.index(row).data(GalleryModel::HasThumbnailRole).toBool())
            return false;
    return true;
}

} // namespace

// Each test opens its own gallery through Open(), types into the search field and reads the result
// back from the view, the model or the `chosen` signal. Tests that depend on which thumbnails are
// already on disk use a temporary folder of their own instead of the shared cache_.
class GalleryTest : public QObject {
    Q_OBJECT

private:
    // Kept for the whole run, so a thumbnail stored by one test may serve a later one. Do not
    // count drawings over this folder.
    QTemporaryDir cache_;

    // A gallery of the 21 and the collection (and `more`), open, its
    // thumbnails kept in `cache`.
    std::unique_ptr<Gallery> Open(const QString& cache, const QStringList& more = {})
    {
        // The gallery has no parent, so the returned pointer alone owns it. The sources are set
        // before it opens. A window that does not become active in time gives null, which callers
        // must check: QVERIFY cannot be used here, as it returns without a value.
        auto gallery = std::make_unique<Gallery>(nullptr, cache);
        gallery->setSources(QStringList{LSystemControls::InstalledCollection()} + more);
        gallery->open();
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == gallery.get(); }))
            return nullptr;
        return gallery;
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase keeps the other tests from running. Without an installed
        // collection, Open() would hand the gallery an empty path.
        QVERIFY(cache_.isValid());
        QVERIFY(!LSystemControls::InstalledCollection().isEmpty());
    }

    void openingFocusesTheSearchField()
    {
        const auto gallery = Open(cache_.path());
        QVERIFY(gallery);
        QCOMPARE(gallery->windowTitle(), QStringLiteral("Галерея"));
        QCOMPARE(QApplication::focusWidget(), gallery->searchField());
        QCOMPARE(Shown(*gallery).mid(0, 21).first(), Caption(0));
        // An entry is already chosen before anything is typed: the first of the menu.
        QCOMPARE(gallery->current()->kind, Fractals[0].Kind);
        QTest::keyClick(gallery->searchField(), Qt::Key_Escape);
        QVERIFY(!gallery->isVisible());
    }

    void searchFilters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // Places in the menu counted from 0, not kinds. The expected lists are compared in order,
        // so these three must come as the menu has them.
        const QStringList dragons{Caption(12), Caption(13), Caption(14)};
        QTest::newRow("Russian") << QStringLiteral("дракон") << dragons;
        QTest::newRow("letter case") << QStringLiteral("ДРАкон") << dragons;
        QTest::newRow("ё as е") << QStringLiteral("звёзда") << QStringList{Caption(15)};
        // The English word finds the three by their English names, though their captions stay
        // Russian; the collection's system follows the menu's fractals.
        QTest::newRow("English") << QStringLiteral("dragon")
                                 << dragons + QStringList{QStringLiteral("Terdragon")};
        QTest::newRow("collection")
            << QStringLiteral("hilbert") << QStringList{QStringLiteral("Hilbert")};
        QTest::newRow("two words") << QStringLiteral("koch 3") << QStringList{Caption(2)};
        QTest::newRow("nothing") << QStringLiteral("щщщ") << QStringList{};
    }
    void searchFilters()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        const auto gallery = Open(cache_.path());
        QVERIFY(gallery);
        Type(gallery->searchField(), typed);
        QCOMPARE(gallery->searchField()->text(), typed);
        // Compared without waiting: the filter has to be in force as soon as the last letter is
        // delivered.
        QCOMPARE(Shown(*gallery), shown);
        // The first one shown is the chosen one.
        if (shown.isEmpty())
            QVERIFY(!gallery->current());
        else
            QCOMPARE(gallery->current()->caption, shown.first());
    }

    void enterEmitsTheChosenEntry()
    {
        const auto gallery = Open(cache_.path());
        QVERIFY(gallery);
        QSignalSpy chosen(gallery.get(), &Gallery::chosen);
        Type(gallery->searchField(), QStringLiteral("дракон"));
        QTest::keyClick(gallery->searchField(), Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        // The first index is the emission, the second the signal's argument.
        QCOMPARE(chosen[0][0].value<GalleryEntry>().kind, Fractals[12].Kind);
        // The arrows, typed in the field, choose another; Enter on the keypad too.
        QTest::keyClick(gallery->searchField(), Qt::Key_Right);
        QTest::keyClick(gallery->searchField(), Qt::Key_Enter);
        QCOMPARE(chosen.count(), 2);
        // One step of the right arrow goes from place 12 to place 13, so the choice made before
        // the first Enter must still stand after it.
        QCOMPARE(chosen[1][0].value<GalleryEntry>().kind, Fractals[13].Kind);

        // Type() adds to what the field holds, so the old word has to go first.
        gallery->searchField()->clear();
        Type(gallery->searchField(), QStringLiteral("hilbert"));
        QTest::keyClick(gallery->searchField(), Qt::Key_Return);
        QCOMPARE(chosen.count(), 3);
        // An entry from a file carries the file's path, the system's name and the parsed system,
        // which is what tells it from one of the menu's fractals.
        const auto hilbert = chosen[2][0].value<GalleryEntry>();
        QCOMPARE(hilbert.type, GalleryEntry::Type::LSystem);
        QCOMPARE(hilbert.file, LSystemControls::InstalledCollection());
        QCOMPARE(hilbert.systemName, QStringLiteral("Hilbert"));
        QVERIFY(hilbert.system);
        QCOMPARE(QString::fromStdString(hilbert.system->Name), QStringLiteral("Hilbert"));
        QVERIFY(hilbert.depth > 1);

        // A click on a thumbnail chooses it.
        const QModelIndex first = gallery->view()->model()->index(0, 0);
        // The viewport, not the view, receives an item view's mouse events, and visualRect() is in
        // the viewport's coordinates. The search still holds "hilbert", so row 0 is that system
        // and a single click must emit once.
        QTest::mouseClick(gallery->view()->viewport(), Qt::LeftButton, {},
                          gallery->view()->visualRect(first).center());
        QCOMPARE(chosen.count(), 4);
        QCOMPARE(chosen[3][0].value<GalleryEntry>().systemName, QStringLiteral("Hilbert"));
    }

    // Each thumbnail is the exporter's picture of its drawing at the
    // thumbnail's size in device pixels.
    void thumbnailIsTheExportersPicture_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("dragon") << QStringLiteral("хартера");
        QTest::newRow("collection") << QStringLiteral("hilbert");
    }
    void thumbnailIsTheExportersPicture()
    {
        QFETCH(QString, typed);
        // An empty cache, so the thumbnail compared is one drawn in this test.
        QTemporaryDir cache;
        auto gallery = Open(cache.path());
        QVERIFY(gallery);
        Type(gallery->searchField(), typed);
        // A copy, because the gallery is destroyed before the entry is used for the export.
        const GalleryEntry entry = *gallery->current();
        // The view counts rows after filtering while the model's thumbnail() takes the model's own
        // row, so the index is mapped back first.
        const int row = gallery->filter()->mapToSource(gallery->view()->currentIndex()).row();
        QVERIFY(QTest::qWaitFor([&] { return !gallery->model()->thumbnail(row).isNull(); }, 20000));
        const QImage thumbnail = gallery->model()->thumbnail(row);
        const double ratio = gallery->devicePixelRatioF();
        // The size is in device pixels: at a ratio of 2 the image is twice ThumbnailSize each way.
        QCOMPARE(thumbnail.size(), Gallery::ThumbnailSize * ratio);
        QCOMPARE(thumbnail.devicePixelRatio(), ratio);
        // The exporter draws one picture at a time in a process: the gallery's
        // worker is gone first.
        gallery.reset();

        ExportOptions o;
        o.fractal = entry.system ? &LSystemFractal : FindFractal(entry.kind);
        o.lsystem = entry.system;
        // At depth 7 the Hilbert curve has 4^7 - 1 = 16,383 segments. These depths must match the
        // ones the gallery draws at, or the images differ.
        o.depth = entry.type == GalleryEntry::Type::Fractal ? 9 : 7; // Hilbert: 16,383 segments
        if (!entry.system) // framed as the README's gallery frames it
            std::tie(o.left, o.right, o.top) = std::tuple(-0.7482f, 0.8982f, 0.8491f);
        o.width = thumbnail.width();
        o.height = thumbnail.height();
        // A ratio of 1 gives a scale of 0.5, a ratio of 2 gives 1.
        o.lineScale = static_cast<float>(ratio / 2); // lines of one pixel of the window's
        o.devicePixelRatio = ratio;
        DrawingContext drawing;
        NoProgress progress;
        const QImage exported = DrawImage(drawing, o, progress);
        // QCOMPARE on images checks format and device pixel ratio as well as pixels, so both are
        // brought to the exported image's before comparing.
        QImage shown = thumbnail.convertToFormat(QImage::Format_RGBX8888);
        shown.setDevicePixelRatio(1.0);
        QCOMPARE(shown, exported);
    }

    void cacheServesTheSecondOpening()
    {
        QTemporaryDir cache;
        const QString mine = cache.filePath(QStringLiteral("mine.l"));
        Write(mine, Mine);
        int pictures = 0;
        {
            // The block ends this gallery before the next one opens, so the second can take its
            // thumbnails from nowhere but the disk.
            const auto first = Open(cache.path(), {mine});
            QVERIFY(first);
            for (const GalleryEntry& e : first->model()->entries())
                pictures += e.HasPicture() ? 1 : 0;
            QVERIFY(QTest::qWaitFor([&] { return first->thumbnails()->idle(); }, 60000));
            // Equal counts mean that each entry with a picture was drawn once, with no repeats.
            QCOMPARE(first->thumbnails()->drawings(), std::uint64_t(pictures));
            QVERIFY(AllThumbnailsShown(*first));
        }
        // Every thumbnail shown once it opens, none drawn.
        {
            const auto second = Open(cache.path(), {mine});
            QVERIFY(second);
            // No wait here: a thumbnail found in the cache must be in place by the time the
            // gallery is open.
            QVERIFY(AllThumbnailsShown(*second));
            QVERIFY(second->thumbnails()->idle());
            QCOMPARE(second->thumbnails()->drawings(), std::uint64_t(0));
        }
        // A changed system is drawn anew, the unchanged one and a comment are not.
        Write(mine, QByteArray(Mine).replace("F=F+F-F", "F=F-F+F") + "; a remark\n");
        // Zigzag's rule differs now, while Square's text is the same and the remark adds no
        // system. One drawing is therefore expected, not two and not the whole collection again.
        const auto third = Open(cache.path(), {mine});
        QVERIFY(third);
        QVERIFY(QTest::qWaitFor([&] { return third->thumbnails()->idle(); }, 20000));
        QCOMPARE(third->thumbnails()->drawings(), std::uint64_t(1));
        QVERIFY(AllThumbnailsShown(*third));
        // The same gallery given its sources again draws nothing more.
        third->setSources(QStringList{LSystemControls::InstalledCollection(), mine});
        QVERIFY(third->thumbnails()->idle());
        QVERIFY(AllThumbnailsShown(*third));
        QCOMPARE(third->thumbnails()->drawings(), std::uint64_t(1));
    }

    // In English the names are English, and the Russian ones are still found.
    void inEnglish()
    {
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/i18n/uzorgrad_en.qm")));
        QCoreApplication::installTranslator(&english);
        // The translator is installed just while the gallery is built and opened; the checks below
        // show that it keeps the texts it took then. The missing file must yield an entry of its
        // own, the last one.
        const auto gallery = Open(cache_.path(), {QStringLiteral("/nonexistent/gone.l")});
        QCoreApplication::removeTranslator(&english);
        QVERIFY(gallery);
        QCOMPARE(gallery->windowTitle(), QStringLiteral("Gallery"));
        QCOMPARE(gallery->model()->entries().back().caption,
                 QStringLiteral("gone.l: the file could not be read"));
        const QStringList dragons{QString::fromUtf8(Fractals[12].EnglishName),
                                  QString::fromUtf8(Fractals[13].EnglishName),
                                  QString::fromUtf8(Fractals[14].EnglishName)};
        Type(gallery->searchField(), QStringLiteral("дракон"));
        QCOMPARE(Shown(*gallery), dragons);
    }

    void filesWithoutPictures()
    {
        QTemporaryDir folder;
        const QString garbage = folder.filePath(QStringLiteral("garbage.l"));
        // A zero angle, an unclosed bracket and control bytes: nothing in this file can be read as
        // a system.
        Write(garbage, "Broken {\n  Angle 0\n  Axiom F[\n}\n\x01\x02 not a system");
        const QString missing = folder.filePath(QStringLiteral("missing.l"));
        const QString costly = folder.filePath(QStringLiteral("costly.l"));
        // One step would turn the axiom's single F into 50,001 of them. The file is still
        // readable, so the entry is an ordinary system, but its depth must stay 0, the bare axiom.
        Write(costly, "Costly {\n  Angle 4\n  Axiom F\n  F=" + QByteArray(50'001, 'F') + "\n}\n");
        const auto gallery = Open(folder.path(), {garbage, missing, folder.path(), costly});
        QVERIFY(gallery);
        const std::vector<GalleryEntry>& entries = gallery->model()->entries();
        // The sources given last come last, in the order given: the garbage, the missing file, a
        // folder in place of a file, and the costly system.
        const std::vector<GalleryEntry> last(entries.end() - 4, entries.end());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(last[i].type, GalleryEntry::Type::UnreadableFile);
            QVERIFY(!last[i].HasPicture());
        }
        QCOMPARE(last[0].caption, QStringLiteral("garbage.l: файл не прочитан"));
        QCOMPARE(last[1].file, missing);
        QCOMPARE(last[2].file, folder.path());
        QCOMPARE(last[3].type, GalleryEntry::Type::LSystem);
        QCOMPARE(last[3].caption, QStringLiteral("Costly"));
        QCOMPARE(last[3].depth, 0);
        // Searched by the file's name, and chosen as any other.
        QSignalSpy chosen(gallery.get(), &Gallery::chosen);
        Type(gallery->searchField(), QStringLiteral("garbage"));
        QCOMPARE(Shown(*gallery), QStringList{last[0].caption});
        QTest::keyClick(gallery->searchField(), Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen[0][0].value<GalleryEntry>().file, garbage);
        // Entries with no picture must not leave the thumbnails waiting: the work has to come to
        // an end with them in the list.
        QVERIFY(QTest::qWaitFor([&] { return gallery->thumbnails()->idle(); }, 60000));
    }
};

QTEST_MAIN(GalleryTest)
#include "test_gallery.moc"
