// Saves drawn in the background while the window is used, for real on a
// virtual display (and on Wayland), the dialogs driven as a user drives them:
//   acting       while a 16384² poster of a deep drawing is saved, Enter, the
//                bar and the wheel act and paint as they do with no save
//                running; the file is the one a save with nothing else
//                running writes, byte for byte
//   cancel       the running save or a queued one, from the window of the
//                saves: its row gone at once, the queued one's while the
//                save before it runs; no file and no temporary file of it
//   the queue    two saves, one after the other, both written
//   failure      a folder not writable: a message that is not modal names
//                the file and the reason; nothing written; the window goes on
//   closing      while saves run: wait (the window stays open until the last
//                has ended, then closes) or abandon (the running save and the
//                queued one leave nothing)

#include "app/save_progress_window.h"
#include "app/picture.h"
#include "app/save_queue.h"
#include "export/options.h"
#include "render/paint.h"
#include "when_shown.h"
#include "window_fixture.h"
#include "without_override.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <functional>

using namespace test;

namespace {

// The poster: Koch's curve at depth 10 (a million segments) at the largest
// size the dialog offers. Under the sanitizers, which make our drawing code
// many times slower, depth 8 takes as long. Each band draws only what reaches
// it, so the poster takes well under a second on a fast machine; where a test
// needs a save that outlasts dialogs, the progress window's half a second
// and a click, it saves the largest picture there may be, whose rasterising
// takes seconds on any machine (under the sanitizers, the poster does).
constexpr int PosterKind = 1;
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int PosterDepth = 8;
#else
constexpr int PosterDepth = 10;
#endif
const QSize PosterSize(16384, 16384);
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
// Our packing of every pixel read back is instrumented there: the poster
// itself takes seconds.
const QSize LongPosterSize = PosterSize;
#else
const QSize LongPosterSize(MaxImageSide, MaxImageSide);
#endif

// Qt 6.4's Wayland client can abort the program ("wl_proxy_unref: Assertion
// `proxy->refcount > 0' failed") when a window is hidden while the
// compositor's answer to its last frame is being handled on Qt's own thread:
// both threads destroy the same callback. The tests here hide dialogs, boxes
// and windows a moment after they have drawn, as no person does; on Wayland
// they first let the compositor answer what was drawn (two of its frames,
// with room to spare), so that what they test is the program, not that race.
void LetFramesSettle()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        QTest::qWait(100);
}

// Declared after the window, so that it is gone first: the frames settle
// before the window is hidden and destroyed, however the test ends.
struct FramesSettleFirst {
    FramesSettleFirst() = default;
    FramesSettleFirst(const FramesSettleFirst&) = delete;
    FramesSettleFirst& operator=(const FramesSettleFirst&) = delete;
    ~FramesSettleFirst() { LetFramesSettle(); }
};

// How much slower an action may be while a poster is saved than with none:
// the worker's OpenGL (llvmpipe) takes every core it can have, and this runs
// among other tests on a loaded machine. What it guards against is the
// window frozen behind the save, seconds instead of milliseconds.
constexpr double SlowerBy = 10.0;
constexpr qint64 SlackMs = 1500;

// The fractal at the depth, the bar at 0, the world window as at start.
void Show(MainWindow& form, int kind, int depth)
{
    const QSignalBlocker still(form.angleBar());
    form.angleBar()->setValue(0);
    TDrawState& s = WindowState();
    s.FractalKind = kind;
    s.Depth = depth;
    s.AngleOffset = 0.0;
    s.WorldLeft = -2.0f;
    s.WorldRight = 2.0f;
    s.WorldTop = 2.0f;
    UpdateViewScale(s);
    form.paintNow();
}

// What makes Qt's event loop end the program, with 0: no window of it left
// open (the tests run no such loop of their own).
bool NoWindowLeftOpen()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::none_of(windows.begin(), windows.end(), [](const QWidget* w) {
        return w->isVisible() && w->testAttribute(Qt::WA_QuitOnClose);
    });
}

// "Сохранить рисунок…" answered with the folder, the name and, for a PNG, a
// size of one's own; returns once the save is queued.
bool SaveThroughDialog(MainWindow& form, const QString& folder, const QString& name,
                       QSize size = PosterSize)
{
    WhenShown<QFileDialog> dialog(QStringLiteral("SavePictureDialog"), [&](QFileDialog* d) {
        d->setDirectory(folder);
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        edit->clear();
        QTest::keyClicks(edit, name);
        auto* sizes = d->findChild<QComboBox*>(QStringLiteral("PictureSize"));
        if (sizes && size.isValid()) {
            sizes->setCurrentIndex(sizes->count() - 1); // a size of one's own
            d->findChild<QSpinBox*>(QStringLiteral("PictureWidth"))->setValue(size.width());
            d->findChild<QSpinBox*>(QStringLiteral("PictureHeight"))->setValue(size.height());
        }
        LetFramesSettle();
        static_cast<QDialog*>(d)->accept(); // as its Save button does
    });
    form.pictures()->askToSave();
    return QTest::qWaitFor(
        [&] { return dialog.Acted() && form.pictures()->waiting() == PictureAction::None; }, 60000);
}

bool WaitUntilSaved(const MainWindow& form)
{
    return QTest::qWaitFor([&] { return form.pictures()->saveQueue()->idle(); }, 240000);
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray Digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// The running save's share done, as its row in the window of the saves shows it.
int ShownProgress(const MainWindow& form)
{
    const auto* bar = form.pictures()->progressWindow()->findChild<QProgressBar*>(
        QStringLiteral("SaveProgressBar"));
    return bar ? bar->value() : -1;
}

QPushButton* CancelButton(const MainWindow& form, int row)
{
    QList<QPushButton*> buttons =
        form.pictures()->progressWindow()->findChildren<QPushButton*>(QStringLiteral("CancelSave"));
    std::sort(buttons.begin(), buttons.end(), [](const QPushButton* a, const QPushButton* b) {
        return a->property("saveId").toInt() < b->property("saveId").toInt();
    });
    return row < buttons.size() ? buttons[row] : nullptr;
}

void Wheel(MainWindow& form, int delta)
{
    const QPointF at(150, 150);
    QWheelEvent event(at, form.surface()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(form.surface(), &event);
}

// One user action, and the wait for the paint it brings. Milliseconds.
using Action = std::function<void(MainWindow&)>;
qint64 ActAndPaint(MainWindow& form, const Action& act)
{
    QElapsedTimer clock;
    clock.start();
    const int swaps = form.surface()->swapCount();
    act(form);
    if (!QTest::qWaitFor([&] { return form.surface()->swapCount() > swaps && !WindowState().Busy; },
                         60000))
        return -1;
    return clock.elapsed();
}

// The same actions from the same start: the window's Koch curve at depth 4.
struct Acted {
    qint64 ms = 0;
    TDrawState after{};
};
Acted Actions(MainWindow& form, const QString& which)
{
    Show(form, PosterKind, 4);
    Action act;
    if (which == QLatin1String("enter"))
        act = [](MainWindow& f) { QTest::keyClick(f.angleBar(), Qt::Key_Return); };
    else if (which == QLatin1String("bar"))
        act = [](MainWindow& f) { QTest::keyClick(f.angleBar(), Qt::Key_Right); };
    else
        act = [](MainWindow& f) { Wheel(f, 120); };
    Acted acted;
    for (int i = 0; i < 4; ++i) {
        const qint64 ms = ActAndPaint(form, act);
        if (ms < 0)
            return {.ms = -1};
        acted.ms += ms;
    }
    acted.after = WindowState();
    return acted;
}

} // namespace

class BackgroundSavesTest : public QObject {
    Q_OBJECT

    QByteArray quietPoster_; // the digest of the poster saved with nothing else running

private slots:
    void initTestCase()
    {
        // Settings of this test's own; and no smoothing, whatever was kept.
        ProgramSettings().setValue(QStringLiteral("view/smoothing"), false);
    }

    // ---- Acting while a poster is saved ----------------------------------------------

    void windowActsDuringASave_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("Enter") << "enter";
        QTest::newRow("the bar") << "bar";
        QTest::newRow("the wheel") << "wheel";
    }

    // Each action acts and paints while the poster is being saved, no much
    // slower than with no save running; and the poster is the one saved with
    // nothing else running, though the drawing changed after its dialog.
    void windowActsDuringASave()
    {
        QFETCH(QString, action);
        auto form = StartMainWindow();
        QVERIFY(form);
        const FramesSettleFirst settle;
        QTemporaryDir dir;
        if (quietPoster_.isEmpty()) {
            Show(*form, PosterKind, PosterDepth);
            QVERIFY(SaveThroughDialog(*form, dir.path(), QStringLiteral("quiet.png")));
            QVERIFY(WaitUntilSaved(*form));
            quietPoster_ = Digest(dir.filePath(QStringLiteral("quiet.png")));
            QVERIFY(!quietPoster_.isEmpty());
        }

        const Acted quiet = Actions(*form, action);
        QVERIFY(quiet.ms >= 0);

        Show(*form, PosterKind, PosterDepth);
        QVERIFY(SaveThroughDialog(*form, dir.path(), QStringLiteral("poster.png")));
        QVERIFY(!form->pictures()->saveQueue()->idle());
        const Acted during = Actions(*form, action);
        QVERIFY(during.ms >= 0);
        // Still saving: the actions were done during the save, not after it.
        QVERIFY2(!form->pictures()->saveQueue()->idle(),
                 "the poster was saved before the actions ended");
        QVERIFY(SameStateForTest(quiet.after, during.after));
        qInfo("%s: %lld ms with no save, %lld ms while the poster is saved", qPrintable(action),
              quiet.ms, during.ms);
        QVERIFY2(during.ms <=
                     static_cast<qint64>(SlowerBy * static_cast<double>(quiet.ms)) + SlackMs,
                 qPrintable(QStringLiteral("%1 ms against %2 ms").arg(during.ms).arg(quiet.ms)));

        QVERIFY(WaitUntilSaved(*form));
        for (const QString& name : FilesIn(dir.path())) // no temporary file left
            QVERIFY2(name == QLatin1String("poster.png") || name == QLatin1String("quiet.png"),
                     qPrintable(name));
        QCOMPARE(Digest(dir.filePath(QStringLiteral("poster.png"))), quietPoster_);
    }

    // ---- Cancel and the queue --------------------------------------------------------

    void cancelLeavesNothing_data()
    {
        QTest::addColumn<int>("row"); // of the window of the saves: 0 running, 1 queued
        QTest::newRow("the running save") << 0;
        QTest::newRow("a queued save") << 1;
    }

    void cancelLeavesNothing()
    {
        QFETCH(int, row);
        auto form = StartMainWindow();
        QVERIFY(form);
        const FramesSettleFirst settle;
        Show(*form, PosterKind, PosterDepth);
        QTemporaryDir dir;
        QVERIFY(SaveThroughDialog(*form, dir.path(), QStringLiteral("first.png"), LongPosterSize));
        QVERIFY(
            SaveThroughDialog(*form, dir.path(), QStringLiteral("second.png"), QSize(1024, 1024)));
        // Two saves: the window shows at once, the second queued.
        QTRY_VERIFY(form->pictures()->progressWindow()->isVisible());
        QTRY_COMPARE(form->pictures()
                         ->progressWindow()
                         ->findChildren<QPushButton*>(QStringLiteral("CancelSave"))
                         .size(),
                     2);
        QVERIFY(!QApplication::activeModalWidget());
        QTRY_VERIFY_WITH_TIMEOUT(ShownProgress(*form) > 0, 60000);
        QVERIFY(ShownProgress(*form) < 1000);
        QPushButton* cancel = CancelButton(*form, row);
        QVERIFY(cancel);
        const int cancelled = cancel->property("saveId").toInt();
        QTest::mouseClick(cancel, Qt::LeftButton);

        // Its row leaves the window at once; a queued save's while the one
        // before it still runs, whose Cancel button is the one left.
        QTRY_VERIFY(!CancelButton(*form, 1) &&
                    (!CancelButton(*form, 0) ||
                     CancelButton(*form, 0)->property("saveId").toInt() != cancelled));
        if (row == 1) {
            const std::vector<SaveQueue::Entry> left = form->pictures()->saveQueue()->entries();
            QVERIFY2(left.size() == 1 && left.front().running && left.front().id != cancelled,
                     "the first save ended before the queued one left the window");
            QVERIFY(CancelButton(*form, 0));
        }

        QVERIFY(WaitUntilSaved(*form));
        const QStringList expected =
            row == 0 ? QStringList{"second.png"} : QStringList{"first.png"};
        QCOMPARE(FilesIn(dir.path()), expected);
        QTRY_VERIFY(!form->pictures()->progressWindow()->isVisible());
    }

    // A copy asked for while a poster is saved is drawn beside it, not after
    // it, and neither spoils the other: the copy, the panel's picture,
    // arrives while the poster is still being saved, and the poster is saved
    // whole. (The copies of the window and the clipboard: test_picture.cpp.)
    void copyDoesNotWaitForASave()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        Show(*form, PosterKind, PosterDepth);
        QTemporaryDir dir;
        QVERIFY(SaveThroughDialog(*form, dir.path(), QStringLiteral("poster.png"), LongPosterSize));
        QVERIFY(form->pictures()->saveQueue()->savesPending());
        QSignalSpy copied(form->pictures()->saveQueue(), &SaveQueue::copied);
        QSignalSpy failed(form->pictures()->saveQueue(), &SaveQueue::failed);
        // The copy as "Копировать рисунок" queues it, kept off the clipboard:
        // Qt's Wayland clipboard would hold it until the process ends.
        QObject::disconnect(form->pictures()->saveQueue(), &SaveQueue::copied, form->pictures(),
                            nullptr);
        form->pictures()->saveQueue()->addCopy(PanelOptions(
            PictureOnScreen(test::WindowDrawing(), form->surface()->devicePixelRatio())));
        QTRY_COMPARE_WITH_TIMEOUT(copied.count(), 1, 60000);
        QVERIFY2(form->pictures()->saveQueue()->savesPending(),
                 "the poster was saved before the copy was done");
        QVERIFY(WaitUntilSaved(*form));
        QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed[0][1].toString()));
        QCOMPARE(FilesIn(dir.path()), QStringList{"poster.png"});
        const QImage image = copied[0][0].value<QImage>();
        const PixelRect area =
            DrawingAreaInDevicePixels(test::WindowState(), form->surface()->devicePixelRatio());
        QCOMPARE(image.size(), QSize(area.width, area.height));
    }

    // Both saves of the queue written, one after the other, each as asked.
    void twoQueuedSavesBothComplete()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const FramesSettleFirst settle;
        Show(*form, PosterKind, 8);
        QTemporaryDir dir;
        QVERIFY(SaveThroughDialog(*form, dir.path(), QStringLiteral("a.png"), LongPosterSize));
        Show(*form, 9, 12); // a dragon
        QVERIFY(SaveThroughDialog(*form, dir.path(), QStringLiteral("b.png"), QSize(2000, 1600)));
        const std::vector<SaveQueue::Entry> entries = form->pictures()->saveQueue()->entries();
        QCOMPARE(entries.size(), std::size_t{2});
        QVERIFY(!entries[1].running);
        QVERIFY(WaitUntilSaved(*form));
        QCOMPARE(FilesIn(dir.path()), (QStringList{"a.png", "b.png"}));
        QCOMPARE(QImageReader(dir.filePath(QStringLiteral("a.png"))).size(), LongPosterSize);
        QCOMPARE(QImageReader(dir.filePath(QStringLiteral("b.png"))).size(), QSize(2000, 1600));
        QVERIFY(!QImage(dir.filePath(QStringLiteral("b.png"))).isNull());
    }

    // ---- Failure ---------------------------------------------------------------------

    // A message names the file and the reason; it is not modal, and the
    // window acts meanwhile; nothing is written.
    void failingSaveReportsAndLeavesNothing()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const FramesSettleFirst settle;
        Show(*form, PosterKind, 6);
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        {
            const WithoutOverride notRoot; // for the worker it starts too
            QVERIFY(
                SaveThroughDialog(*form, dir.path(), QStringLiteral("x.png"), QSize(2000, 1600)));
            QVERIFY(WaitUntilSaved(*form));
        }
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = form->findChild<QMessageBox*>(QStringLiteral("PictureFailure"))) &&
                    box->isVisible());
        QCOMPARE(box->text(), QStringLiteral("Рисунок не сохранён."));
        QVERIFY2(box->informativeText().contains(QDir(dir.path()).filePath("x.png")),
                 qPrintable(box->informativeText()));
        QVERIFY2(box->informativeText().contains(QStringLiteral("Permission denied")),
                 qPrintable(box->informativeText()));
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(FilesIn(dir.path()), QStringList());

        const int depth = WindowState().Depth;
        QTest::keyClick(form->angleBar(), Qt::Key_Return);
        QCOMPARE(WindowState().Depth, depth + 1);
        LetFramesSettle();
        box->accept();
    }

    // ---- Closing while saves run -----------------------------------------------------

    void closingDuringASave_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("wait") << "WaitForSaves";
        QTest::newRow("abandon") << "AbandonSaves";
    }

    // Two posters, the second queued. Waiting, the window stays open and
    // usable while they are saved and closes once the last has ended (the
    // program's last window: it quits, with 0); abandoned, it closes at once
    // and neither leaves a file or a temporary file.
    void closingDuringASave()
    {
        QFETCH(QString, answer);
        auto form = StartMainWindow();
        QVERIFY(form);
        const FramesSettleFirst settle;
        Show(*form, PosterKind, PosterDepth);
        QTemporaryDir dir;
        QVERIFY(SaveThroughDialog(*form, dir.path(), QStringLiteral("one.png"), LongPosterSize));
        QVERIFY(SaveThroughDialog(*form, dir.path(), QStringLiteral("two.png"), LongPosterSize));

        QString question;
        WhenShown<QMessageBox> asked(QStringLiteral("SavesRunning"), [&](QMessageBox* box) {
            question = box->text();
            auto* button = box->findChild<QPushButton*>(answer);
            QVERIFY(button);
            LetFramesSettle();
            button->click();
        });
        // The close, and all that follows it, inside the application's own
        // event loop, as in the program: its status is what the program
        // would exit with.
        bool usable = false;
        bool progressShown = false;
        bool closedEarly = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!form->isVisible() && !form->pictures()->saveQueue()->idle())
                closedEarly = true;
            if (!usable && form->isVisible() && !form->pictures()->saveQueue()->idle()) {
                const int depth = WindowState().Depth;
                QTest::keyClick(form->angleBar(), Qt::Key_Backspace);
                usable = WindowState().Depth == depth - 1;
                QWidget* progress = form->pictures()->progressWindow();
                progressShown =
                    progress->isVisible() &&
                    progress->findChild<QLabel*>(QStringLiteral("ClosingNote"))->isVisible();
            }
        });
        QTimer::singleShot(0, form.get(), [&] {
            LetFramesSettle();
            form->close();
            if (answer != QLatin1String("AbandonSaves"))
                watch.start(10);
        });
        QTimer watchdog; // a status no ending of the program gives
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(240000);
        const int status = QApplication::exec();
        watch.stop();
        watchdog.stop();
        QVERIFY(asked.Acted());
        QCOMPARE(question, QStringLiteral("Рисунок ещё сохраняется…"));
        QCOMPARE(status, 0);

        if (answer == QLatin1String("AbandonSaves")) {
            QVERIFY(form->pictures()->saveQueue()->idle());
            QVERIFY(!form->isVisible());
            QVERIFY(NoWindowLeftOpen());
            QCOMPARE(FilesIn(dir.path()), QStringList());
            QTest::qWait(300); // and nothing comes later
            QCOMPARE(FilesIn(dir.path()), QStringList());
        } else {
            QVERIFY2(usable, "the window did not act on Backspace while the posters were saved");
            QVERIFY2(progressShown, "the saves' progress was not shown while they were awaited");
            QVERIFY2(!closedEarly, "closed while a poster was still being saved");
            QVERIFY(form->pictures()->saveQueue()->idle());
            QVERIFY(!form->isVisible());
            QVERIFY(NoWindowLeftOpen());
            QCOMPARE(FilesIn(dir.path()), (QStringList{"one.png", "two.png"}));
        }
    }

private:
    static bool SameStateForTest(const TDrawState& a, const TDrawState& b)
    {
        return a.Depth == b.Depth && a.AngleOffset == b.AngleOffset && a.WorldLeft == b.WorldLeft &&
               a.WorldRight == b.WorldRight && a.WorldTop == b.WorldTop;
    }
};

QTEST_MAIN(BackgroundSavesTest)
#include "test_background_saves.moc"
