// Saving and copying the picture from the window, for real on a virtual
// display, the dialogs driven as a user drives them:
//   menu         the three items below the fractals, and their keys
//   save PNG     at the panel's size the panel's own pixels, through EGL and
//                through Qt's OpenGL; twice, four times and a size of one's
//                own: the same picture, larger, lines widened alike
//   save SVG     read back: the segments the Recorder saw
//   the dialog   the format from the filter or the extension; the folder of
//                the last save
//   copy         the clipboard, read by xclip as another program would: the
//                framed panel's pixels; the SVG and its PNG
//   failures     a folder not writable, a write failing halfway, a save
//                cancelled halfway in the window of the saves: no file, the
//                picture and state unchanged
//   drawing      asked for during a drawing, an action waits for its end

#include "clipboard_reader.h"
#include "export_check.h"
#include "app/save_progress_window.h"
#include "app/save_queue.h"
#include "core/lsystem.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "render/paint.h"
#include "when_shown.h"
#include "window_fixture.h"
#include "without_override.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace test;

namespace {

const QString Xclip = QStringLiteral(UZORGRAD_XCLIP);
const QString PngFilter = QStringLiteral("PNG (*.png)");

// ---- Driving the dialogs ------------------------------------------------------------

using Clock = std::chrono::steady_clock;

// What to answer the save dialog.
struct Answer {
    QString folder;
    QString name;           // typed into the name field; empty: the name proposed
    bool svgFilter = false; // chosen from the filter list, before the name is typed
    int sizeRow = 0;        // of the size list; the last row is a size of one's own
    QSize ownSize{};
};

void Fill(QFileDialog* dialog, const Answer& answer)
{
    dialog->setDirectory(answer.folder);
    if (answer.svgFilter) {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("SVG (*.svg)"));
    }
    if (!answer.name.isEmpty()) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->clear();
        QTest::keyClicks(edit, answer.name);
    }
    auto* sizes = dialog->findChild<QComboBox*>(QStringLiteral("PictureSize"));
    QVERIFY(sizes);
    sizes->setCurrentIndex(answer.sizeRow);
    if (answer.ownSize.isValid()) {
        QCOMPARE(answer.sizeRow, sizes->count() - 1);
        dialog->findChild<QSpinBox*>(QStringLiteral("PictureWidth"))
            ->setValue(answer.ownSize.width());
        dialog->findChild<QSpinBox*>(QStringLiteral("PictureHeight"))
            ->setValue(answer.ownSize.height());
    }
    static_cast<QDialog*>(dialog)->accept(); // as its Save button does
}

// What a save showed the user.
struct SaveRun {
    bool dialog = false;
    QString failure; // the message box's text and details, if one showed
    bool progress = false;
    qint64 progressAfter = -1; // ms from the file dialog's end to the window of the saves
    qint64 milliseconds = 0;   // from the file dialog's end to the end of the save
};

qint64 Milliseconds(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// Saves through Ctrl+S and the dialog, and waits for the save in the
// background to end; `during` runs on the window of the saves once it is
// `ready`.
SaveRun Save(
    MainWindow& form, const Answer& answer, std::function<void(SaveProgressWindow*)> during = {},
    std::function<bool(SaveProgressWindow*)> ready = [](SaveProgressWindow*) { return true; })
{
    SaveRun run;
    Clock::time_point accepted;
    WhenShown<QFileDialog> dialog(QStringLiteral("SavePictureDialog"), [&](QFileDialog* d) {
        Fill(d, answer);
        accepted = Clock::now();
    });
    WhenShown<QMessageBox> failure(QStringLiteral("PictureFailure"), [&](QMessageBox* box) {
        run.failure = box->text() + QLatin1Char('\n') + box->informativeText();
        box->accept();
    });
    WhenShown<SaveProgressWindow> progress(
        QStringLiteral("SaveProgress"),
        [&](SaveProgressWindow* d) {
            if (during)
                during(d);
        },
        ready);
    QTest::keyClick(form.angleBar(), Qt::Key_S, Qt::ControlModifier);
    // The action may wait for a paint first; it has ended when nothing waits.
    QElapsedTimer clock;
    clock.start();
    while (!(dialog.Acted() && form.pictures()->waiting() == PictureAction::None &&
             form.pictures()->saveQueue()->idle()) &&
           clock.elapsed() < 120000)
        QTest::qWait(5);
    // A failure's message comes with the save's end.
    static_cast<void>(QTest::qWaitFor([&] { return failure.Acted(); }, 200));
    run.dialog = dialog.Acted();
    run.milliseconds = Milliseconds(Clock::now() - accepted);
    run.progress = progress.Seen();
    if (run.progress)
        run.progressAfter = Milliseconds(progress.SeenAt() - accepted);
    return run;
}

bool ClipboardHasImage()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

// ---- The window ----------------------------------------------------------------------

// The window showing the picture, painted.
void Show(MainWindow& form, int kind, int depth, double angle, float left = -2.0f,
          float right = 2.0f, float top = 2.0f)
{
    test::WindowState().FractalKind = kind;
    test::WindowState().Depth = depth;
    test::WindowState().AngleOffset = angle;
    test::WindowState().WorldLeft = left;
    test::WindowState().WorldRight = right;
    test::WindowState().WorldTop = top;
    UpdateViewScale(test::WindowState());
    form.paintNow();
}

// A bush of brackets at 45 degrees: many turns for the bar to bend.
std::shared_ptr<const LSystem> Bush()
{
    const LSystemFile file =
        ParseLSystems("Bush {\n  Angle 8\n  Axiom F\n  F=FF-[-F+F+F]+[+F-F-F]\n}\n", "bush.l");
    return std::make_shared<const LSystem>(file.Systems.at(0));
}

// The bush shown as a choice in the menu shows it, at that depth, offset and view.
void ShowBush(MainWindow& form, int depth, double angle, float left = -2.0f, float right = 2.0f,
              float top = 2.0f)
{
    SelectLSystem(test::WindowDrawing(), Bush());
    test::WindowState().AngleDivisor = LSystemFractal.AngleDivisor;
    Show(form, LSystemKind, depth, angle, left, right, top);
}

// A table row's picture: the kind (the bush for an L-system) at that depth
// and offset, in the view written "left,right,top".
void ShowRow(MainWindow& form, int kind, int depth, double angle, const QString& view)
{
    const QStringList v = view.split(',');
    if (kind == LSystemKind)
        ShowBush(form, depth, angle, v[0].toFloat(), v[1].toFloat(), v[2].toFloat());
    else
        Show(form, kind, depth, angle, v[0].toFloat(), v[1].toFloat(), v[2].toFloat());
}

qreal Ratio(const MainWindow& form) { return form.surface()->devicePixelRatio(); }

// The panel on screen, in device pixels: the viewport, frame included.
QImage Panel(const MainWindow& form)
{
    const QImage client = GrabClient(form);
    const PixelRect area = DrawingAreaInDevicePixels(form.drawing().State, Ratio(form));
    // The viewport counts from the bottom, which the client area shares with the surface.
    QImage panel =
        client.copy(area.x, client.height() - area.y - area.height, area.width, area.height);
    panel.setDevicePixelRatio(1.0); // compared pixel for pixel with pictures that have none
    return panel;
}

QSize PanelSize(const MainWindow& form)
{
    const PixelRect area = DrawingAreaInDevicePixels(form.drawing().State, Ratio(form));
    return {area.width, area.height};
}

// The band along the panel's edges that the frame covers, in device pixels.
int FrameBand(const MainWindow& form)
{
    return static_cast<int>(std::ceil(1.5 * Ratio(form) + 0.5));
}

// The picture the drawing state describes, as the Recorder would draw it at
// the panel's logical size.
Picture PictureOfState()
{
    const TDrawState& s = test::WindowState();
    return {s.FractalKind, s.Depth, s.AngleOffset,
            View{s.WorldLeft, s.WorldRight, s.WorldTop, s.ViewWidth, s.ViewHeight},
            s.FractalKind == LSystemKind ? SelectedLSystem(test::WindowDrawing()) : nullptr};
}

bool SameState(const TDrawState& a, const TDrawState& b)
{
    return a.MarginLeft == b.MarginLeft && a.MarginRight == b.MarginRight &&
           a.MarginTop == b.MarginTop && a.MarginBottom == b.MarginBottom &&
           a.ViewWidth == b.ViewWidth && a.ViewHeight == b.ViewHeight && a.DragX == b.DragX &&
           a.DragY == b.DragY && a.PixelSize == b.PixelSize && a.WorldLeft == b.WorldLeft &&
           a.WorldRight == b.WorldRight && a.WorldTop == b.WorldTop &&
           a.WorldBottom == b.WorldBottom && a.AspectRatio == b.AspectRatio && a.Busy == b.Busy &&
           a.Dragging == b.Dragging && a.Depth == b.Depth && a.FractalKind == b.FractalKind &&
           a.AngleDivisor == b.AngleDivisor && a.TriangleHalfSide == b.TriangleHalfSide &&
           a.TriangleLowY == b.TriangleLowY && a.AngleOffset == b.AngleOffset &&
           a.GoldenRatio == b.GoldenRatio && a.FirstPaintDone == b.FirstPaintDone;
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray Head(const QString& path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// ---- Pictures compared ---------------------------------------------------------------

bool Ink(QRgb p) { return !Near(p, qRgb(242, 242, 242), 8); }

// Whether some pixel within `radius` of (x, y) is ink.
bool InkNear(const QImage& image, int x, int y, int radius)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (image.valid(x + dx, y + dy) && Ink(image.pixel(x + dx, y + dy)))
                return true;
    return false;
}

// How far the large picture is the small one scaled by `factor` about the
// top left corner: the ink pixels of each, where the pictures overlap, and
// those without ink at the same place of the other, within two pixels of the
// small one. (A line's width is rounded to whole pixels, and the tips of a
// fine drawing show more in the larger one, so a few go unmatched.) The
// frame's band of the small picture is left out.
struct ScaledInk {
    int small = 0;
    int large = 0;
    int smallUnmatched = 0;
    int largeUnmatched = 0;
};

ScaledInk CompareScaled(const QImage& small, const QImage& large, double factor, int band)
{
    ScaledInk ink;
    const int reach = static_cast<int>(std::ceil(2 * factor));
    for (int y = band; y < small.height() - band; ++y)
        for (int x = band; x < small.width() - band; ++x) {
            const int X = static_cast<int>((x + 0.5) * factor);
            const int Y = static_cast<int>((y + 0.5) * factor);
            if (!large.valid(X, Y) || !Ink(small.pixel(x, y)))
                continue;
            ++ink.small;
            ink.smallUnmatched += InkNear(large, X, Y, reach) ? 0 : 1;
        }
    for (int Y = 0; Y < large.height(); ++Y)
        for (int X = 0; X < large.width(); ++X) {
            const int x = static_cast<int>(X / factor);
            const int y = static_cast<int>(Y / factor);
            if (x < band || y < band || x >= small.width() - band || y >= small.height() - band ||
                !Ink(large.pixel(X, Y)))
                continue;
            ++ink.large;
            ink.largeUnmatched += InkNear(small, x, y, 2) ? 0 : 1;
        }
    return ink;
}

// ---- The clipboard as another program reads it ----------------------------------------

// xclip's output for the target; the window answers it from this event loop.
QByteArray Clipboard(const QString& target) { return test::ReadClipboard(Xclip, target); }

// ---- Failing on purpose ----------------------------------------------------------------------

// Files of this process may grow to `bytes` at most, as on a disk that is
// full: a longer write fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// The window's saves drawn through the one OpenGL of the exporter's named
// ("egl" or "qt"; empty: its own choice), for its lifetime.
class ExporterGl {
public:
    ExporterGl(MainWindow& form, const QString& backend) : form_(form)
    {
        ExportTuning tuning;
        if (backend == QLatin1String("egl"))
            tuning.openGl = OpenGlChoice::Egl;
        else if (backend == QLatin1String("qt"))
            tuning.openGl = OpenGlChoice::Qt;
        form_.pictures()->setExportTuning(tuning);
    }
    ~ExporterGl() { form_.pictures()->setExportTuning({}); }
    ExporterGl(const ExporterGl&) = delete;
    ExporterGl& operator=(const ExporterGl&) = delete;

private:
    MainWindow& form_;
};

} // namespace

class PictureTest : public QObject {
    Q_OBJECT

    QTemporaryDir settings_;

private slots:
    void initTestCase()
    {
        // The folder of the last save is kept in settings of the test's own.
        QVERIFY(settings_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        QVERIFY(QFileInfo(Xclip).isExecutable());
    }

    // ---- The menu ------------------------------------------------------------------------

    // "Файл" holds the picture's items in their order, a separator and
    // "Выход" after them; "Вид" has the bend played by itself after the
    // other two modes.
    void fileMenuHoldsThePictureItems()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const QList<QAction*> items = test::MenuItems(*form, "fileMenu");
        const qsizetype save =
            items.indexOf(form->findChild<QAction*>(QStringLiteral("SavePicture")));
        QVERIFY(save >= 0 && save + 4 < items.size());
        const struct {
            const char* name;
            QString text;
            QString keys;
        } expected[] = {{"SavePicture", QStringLiteral("Сохранить рисунок…"), "Ctrl+S"},
                        {"SaveAnimation", QStringLiteral("Сохранить анимацию…"), ""},
                        {"CopyPicture", QStringLiteral("Копировать рисунок"), "Ctrl+C"},
                        {"CopySvg", QStringLiteral("Копировать как SVG"), "Ctrl+Shift+C"}};
        for (int i = 0; i < 4; ++i) {
            const QAction* item = items[save + i];
            QCOMPARE(item->objectName(), QString::fromLatin1(expected[i].name));
            QCOMPARE(item->text(), expected[i].text);
            QCOMPARE(item->shortcut().toString(), expected[i].keys);
            QVERIFY(item->isEnabled());
        }
        QCOMPARE(items.last()->objectName(), QStringLiteral("Quit"));
        QCOMPARE(items.last()->text(), QStringLiteral("Выход"));
        QCOMPARE(items.last()->shortcut().toString(), QStringLiteral("Ctrl+Q"));
        QVERIFY(items[items.size() - 2]->isSeparator());
        const QList<QAction*> view = test::MenuItems(*form, "viewMenu");
        const auto* animate = form->findChild<QAction*>(QStringLiteral("AnimateAngle"));
        QVERIFY(view.contains(animate));
        QCOMPARE(animate->text(), QStringLiteral("Анимировать угол"));
        QCOMPARE(animate->shortcut().toString(), QStringLiteral("Space"));
        QVERIFY(animate->isCheckable());
    }

    // ---- Save: PNG ------------------------------------------------------------------------

    // "Сохранить анимацию…" with the bar at rest: from its angle to the end
    // playing would head for, in the frames the dialog is given; the first
    // frame is the panel's picture, and the last another.
    void savedAnimationIsTheSweep()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        form->angleBar()->setValue(300); // Koch 1 at -60°
        Show(*form, 1, 3, -60.0);
        const QImage panel = Panel(*form);
        QTemporaryDir dir;
        const ExporterGl gl(*form, QStringLiteral("egl"));
        int proposed = 0;
        WhenShown<QFileDialog> dialog(QStringLiteral("SaveAnimationDialog"), [&](QFileDialog* d) {
            d->setDirectory(dir.path());
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("a.gif"));
            auto* frames = d->findChild<QSpinBox*>(QStringLiteral("AnimationFrames"));
            QVERIFY(frames);
            proposed = frames->value();
            frames->setValue(3);
            static_cast<QDialog*>(d)->accept();
        });
        form->findChild<QAction*>(QStringLiteral("SaveAnimation"))->trigger();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return dialog.Acted() && form->pictures()->waiting() == PictureAction::None &&
                       form->pictures()->saveQueue()->idle();
            },
            120000));
        QCOMPARE(proposed, 34); // 60° of the bar's 360 take 8 s / 6, at 25 a second, both ends
        QCOMPARE(FilesIn(dir.path()), QStringList{"a.gif"});
        QCOMPARE(test::WindowState().AngleOffset, -60.0);

        QImageReader reader(dir.filePath("a.gif"));
        QCOMPARE(reader.imageCount(), 3);
        QImage first = reader.read().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(first.size(), PanelSize(*form));
        QCOMPARE(DifferingPixels(panel, first, FrameBand(*form), 0, nullptr), 0);
        reader.read();
        const QImage last = reader.read().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!last.isNull() && last != first);
    }

    void savedAtThePanelsSizeIsThePanel_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("view"); // left,right,top
        for (const char* backend : {"egl", "qt"}) {
            const auto row = [backend](const char* name, int kind, int depth, double angle,
                                       const char* view) {
                QTest::addRow("%s, %s", backend, name)
                    << QString::fromLatin1(backend) << kind << depth << angle
                    << QString::fromLatin1(view);
            };
            row("koch1", 1, 4, 0.0, "-2,2,2");
            row("koch2 bent", 2, 4, 25.0, "-2,2,2");
            row("tree zoomed", 4, 7, 0.0, "-1.5,1.5,1.8");
            row("sierpinski filled", 8, 5, 0.0, "-2,2,2");
            row("binary tree", 18, 6, -10.0, "-2,2,2");
            row("solar sign 1", 19, 3, 0.0, "-0.3,0.7,0.9");
            row("L-system bent and panned", LSystemKind, 4, 10.0, "-1.5,2.5,1.7");
        }
    }

    // Every pixel inside the frame's band is the panel's; the frame, the
    // viewer's own, is not part of the picture. Nothing else changes.
    void savedAtThePanelsSizeIsThePanel()
    {
        QFETCH(QString, backend);
        QFETCH(int, kind);
        QFETCH(int, depth);
        QFETCH(double, angle);
        QFETCH(QString, view);
        auto form = StartMainWindow();
        QVERIFY(form);
        ShowRow(*form, kind, depth, angle, view);
        const QImage panel = Panel(*form);
        const TDrawState before = test::WindowState();
        const std::shared_ptr<const LSystem> system = SelectedLSystem(test::WindowDrawing());

        QTemporaryDir dir;
        const ExporterGl gl(*form, backend);
        const SaveRun run = Save(*form, {.folder = dir.path(), .name = QStringLiteral("x.png")});
        QVERIFY(run.dialog);
        QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
        QCOMPARE(FilesIn(dir.path()), QStringList{"x.png"});
        QVERIFY(SameState(test::WindowState(), before));
        QCOMPARE(SelectedLSystem(test::WindowDrawing()), system);

        QImage png(dir.filePath("x.png"));
        QCOMPARE(png.size(), PanelSize(*form));
        png = png.convertToFormat(QImage::Format_RGB32);
        const int band = FrameBand(*form);
        QPoint first;
        const int differing = DifferingPixels(panel, png, band, 0, &first);
        const QString report = QStringLiteral("%1 pixels differ, the first at (%2, %3)")
                                   .arg(differing)
                                   .arg(first.x())
                                   .arg(first.y());
        // Through Qt's OpenGL a framebuffer object, its rows laid as the
        // window's: the same pixels too.
        QVERIFY2(differing == 0, qPrintable(report));
        QVERIFY(CountColour(png, qRgb(242, 242, 242)) < png.width() * png.height());
        // No frame: its place along the left edge is not all black.
        int black = 0;
        for (int y = 0; y < png.height(); ++y)
            black += png.pixel(0, y) == qRgb(0, 0, 0) ? 1 : 0;
        QVERIFY(black < png.height() / 2);
        // A save this short shows no progress dialog.
        QVERIFY(run.milliseconds >= 500 || !run.progress);
        // The window paints as before, its pump let through to its events.
        bool pumped = false;
        QTimer::singleShot(0, [&] { pumped = test::WindowState().Busy; });
        form->paintNow();
        QCOMPARE(Panel(*form), panel);
        QVERIFY(pumped);
    }

    void largerPicturesAreThePanelScaled_data()
    {
        QTest::addColumn<int>("sizeRow");
        QTest::addColumn<QSize>("ownSize"); // invalid: a multiple of the panel
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("lsystem"); // an L-system instead of the tree
        QTest::newRow("twice") << 1 << QSize() << 2.0 << false;
        QTest::newRow("four times") << 2 << QSize() << 4.0 << false;
        QTest::newRow("one's own, wider") << 3 << QSize(1000, 500) << 0.0 << false;
        QTest::newRow("one's own, smaller") << 3 << QSize(140, 300) << 0.0 << false;
        // The L-system is fitted to the panel that shows it, not to the picture.
        QTest::newRow("L-system, twice") << 1 << QSize() << 2.0 << true;
        QTest::newRow("L-system, one's own, wider") << 3 << QSize(1000, 500) << 0.0 << true;
        QTest::newRow("L-system, one's own, narrower") << 3 << QSize(200, 400) << 0.0 << true;
    }

    // The same picture, larger: the world window's left, right and top edges
    // where they were, the lines as wide against the picture.
    void largerPicturesAreThePanelScaled()
    {
        QFETCH(int, sizeRow);
        QFETCH(QSize, ownSize);
        QFETCH(double, factor);
        QFETCH(bool, lsystem);
        auto form = StartMainWindow();
        QVERIFY(form);
        if (lsystem)
            ShowBush(*form, 4, 5.0, -1.5f, 1.5f, 1.5f); // the bush's top near the top
        else
            Show(*form, 4, 6, 20.0, -1.5f, 1.5f, 0.8f); // a tree, its crown near the top
        QTemporaryDir dir;
        QVERIFY(Save(*form, {.folder = dir.path(), .name = QStringLiteral("small.png")}).dialog);
        const QImage small =
            QImage(dir.filePath("small.png")).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(small.size(), PanelSize(*form));
        const TDrawState before = test::WindowState();

        const SaveRun run = Save(*form, {.folder = dir.path(),
                                         .name = QStringLiteral("large.png"),
                                         .sizeRow = sizeRow,
                                         .ownSize = ownSize});
        QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
        QVERIFY(SameState(test::WindowState(), before));
        const QImage large =
            QImage(dir.filePath("large.png")).convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!large.isNull(),
                 qPrintable(QStringLiteral("no picture to read; the folder has: ") +
                            FilesIn(dir.path()).join(QStringLiteral(", ")) +
                            (run.dialog ? "" : "; the dialog never showed")));
        const QSize expected = ownSize.isValid() ? ownSize : small.size() * factor;
        QCOMPARE(large.size(), expected);
        if (ownSize.isValid())
            factor = double(ownSize.width()) / small.width();

        const ScaledInk ink = CompareScaled(small, large, factor, FrameBand(*form));
        QVERIFY(ink.small > 500);
        const QString counts = QStringLiteral("ink %1 and %2, unmatched %3 and %4")
                                   .arg(ink.small)
                                   .arg(ink.large)
                                   .arg(ink.smallUnmatched)
                                   .arg(ink.largeUnmatched);
        QVERIFY2(ink.smallUnmatched <= ink.small / 100 && ink.largeUnmatched <= ink.large / 100,
                 qPrintable(counts));
        // Lines as long and as wide, times the factor: ink grows with its square.
        const double growth = double(ink.large) / ink.small / (factor * factor);
        QVERIFY2(growth > 0.7 && growth < 1.4, qPrintable(QString::number(growth) + ", " + counts));
    }

    // ---- Save: SVG -----------------------------------------------------------------------

    void svgHoldsTheRecordersSegments_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QString>("view");
        QTest::newRow("koch1") << 1 << 4 << 0.0 << QStringLiteral("-2,2,2");
        QTest::newRow("sierpinski, fills") << 8 << 4 << 0.0 << QStringLiteral("-2,2,2");
        QTest::newRow("tree bent, green") << 4 << 6 << 15.0 << QStringLiteral("-2,2,2");
        QTest::newRow("dragon, zoomed in") << 9 << 9 << 0.0 << QStringLiteral("-0.5,0.5,0.6");
        QTest::newRow("L-system bent, zoomed in")
            << LSystemKind << 4 << -8.0 << QStringLiteral("-1,1,1.5");
    }

    void svgHoldsTheRecordersSegments()
    {
        QFETCH(int, kind);
        QFETCH(int, depth);
        QFETCH(double, angle);
        QFETCH(QString, view);
        auto form = StartMainWindow();
        QVERIFY(form);
        ShowRow(*form, kind, depth, angle, view);
        const TDrawState before = test::WindowState();
        QTemporaryDir dir;
        // The SVG filter, a name without extension: the filter's is added.
        const SaveRun run = Save(
            *form, {.folder = dir.path(), .name = QStringLiteral("drawing"), .svgFilter = true});
        QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
        QCOMPARE(FilesIn(dir.path()), QStringList{"drawing.svg"});
        QVERIFY(SameState(test::WindowState(), before));

        SvgDocument doc;
        QString why;
        QVERIFY2(ReadSvg(dir.filePath("drawing.svg"), doc, why), qPrintable(why));
        QCOMPARE(doc.width, test::WindowState().ViewWidth);
        QCOMPARE(doc.height, test::WindowState().ViewHeight);
        QVERIFY(doc.title.contains(QString::fromUtf8(FindDrawable(kind)->Caption)));
        const std::optional<QString> mismatch = SvgDrawingMismatch(doc, PictureOfState());
        QVERIFY2(!mismatch, qPrintable(mismatch.value_or(QString())));
    }

    // ---- The dialog ------------------------------------------------------------------------

    void formatFromTheExtensionOrTheFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("svgFilter");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("svg");
        QTest::newRow("no extension, PNG") << "a" << false << "a.png" << false;
        QTest::newRow("no extension, SVG") << "b" << true << "b.svg" << true;
        QTest::newRow(".svg, PNG filter") << "c.svg" << false << "c.svg" << true;
        QTest::newRow(".PNG, SVG filter") << "d.PNG" << true << "d.PNG" << false;
        QTest::newRow("another extension, SVG filter") << "e.jpg" << true << "e.jpg" << true;
        // The name proposed follows the filter chosen.
        QTest::newRow("the name proposed, SVG") << "" << true << "koch2-3.svg" << true;
        QTest::newRow("the name proposed, PNG") << "" << false << "koch2-3.png" << false;
    }

    void formatFromTheExtensionOrTheFilter()
    {
        QFETCH(QString, typed);
        QFETCH(bool, svgFilter);
        QFETCH(QString, file);
        QFETCH(bool, svg);
        auto form = StartMainWindow();
        QVERIFY(form);
        Show(*form, 2, 3, 0.0);
        QTemporaryDir dir;
        const SaveRun run =
            Save(*form, {.folder = dir.path(), .name = typed, .svgFilter = svgFilter});
        QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
        QCOMPARE(FilesIn(dir.path()), QStringList{file});
        const QByteArray head = Head(dir.filePath(file), 8);
        QCOMPARE(head, svg ? QByteArray("<?xml ve") : QByteArray("\x89PNG\r\n\x1a\n"));
    }

    // The dialog starts in the folder of the last save, kept across windows;
    // a save that fails does not change it.
    void theLastFolderIsRemembered()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        auto form = StartMainWindow();
        QVERIFY(form);
        Show(*form, 1, 2, 0.0);
        Save(*form, {.folder = first.path(), .name = QStringLiteral("one.png")});
        QCOMPARE(FilesIn(first.path()), QStringList{"one.png"});
        form.reset();

        form = StartMainWindow();
        QVERIFY(form);
        Show(*form, 1, 2, 0.0);
        QString startedIn;
        {
            WhenShown<QFileDialog> dialog(QStringLiteral("SavePictureDialog"), [&](QFileDialog* d) {
                startedIn = d->directory().absolutePath();
                d->reject();
            });
            form->pictures()->askToSave();
            QTRY_VERIFY(dialog.Acted());
        }
        QCOMPARE(startedIn, QDir(first.path()).absolutePath());

        // Into a folder that is not there: fails, and the folder stays the first.
        const QString gone = second.path() + QStringLiteral("/gone");
        const SaveRun run =
            Save(*form, {.folder = second.path(), .name = QStringLiteral("gone/x.png")});
        QVERIFY(run.failure.contains(gone));
        QCOMPARE(QSettings(QStringLiteral("uzorgrad"), QStringLiteral("uzorgrad"))
                     .value(QStringLiteral("save/folder"))
                     .toString(),
                 QDir(first.path()).absolutePath());
    }

    // ---- Copy --------------------------------------------------------------------------

    void copiedIsThePanel_data()
    {
        QTest::addColumn<bool>("lsystem");
        QTest::addColumn<bool>("smooth");
        QTest::newRow("koch2 bent") << false << false;
        QTest::newRow("L-system bent") << true << false;
        QTest::newRow("koch2 bent, smooth") << false << true;
        QTest::newRow("L-system bent, smooth") << true << true;
    }

    // Ctrl+C: the panel as it shows, frame included, in device pixels; smooth
    // where the panel is, as test::SmoothMismatch allows.
    void copiedIsThePanel()
    {
        QFETCH(bool, lsystem);
        QFETCH(bool, smooth);
        auto form = StartMainWindow();
        QVERIFY(form);
        form->setSmoothing(smooth);
        if (lsystem)
            ShowBush(*form, 4, 25.0);
        else
            Show(*form, 2, 4, 25.0);
        const QImage panel = Panel(*form);
        const TDrawState before = test::WindowState();
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(form->angleBar(), Qt::Key_C, Qt::ControlModifier);
        QTRY_VERIFY(form->pictures()->waiting() == PictureAction::None);
        QVERIFY(SameState(test::WindowState(), before));
        QTRY_VERIFY(form->pictures()->saveQueue()->idle()); // drawn in the background

        QVERIFY(Clipboard(QStringLiteral("TARGETS")).contains("image/png"));
        const QImage copied = QImage::fromData(Clipboard(QStringLiteral("image/png")), "PNG")
                                  .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(copied.size(), PanelSize(*form));
        const QString mismatch = smooth ? test::SmoothMismatch(panel, copied, 0) : QString();
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        QPoint first;
        const int differing = smooth ? 0 : DifferingPixels(panel, copied, 0, 0, &first);
        QVERIFY2(differing == 0,
                 qPrintable(QStringLiteral("%1 pixels differ, the first at (%2, %3)")
                                .arg(differing)
                                .arg(first.x())
                                .arg(first.y())));
        QCOMPARE(copied.pixel(0, copied.height() / 2), qRgb(0, 0, 0)); // the frame
    }

    // Ctrl+Shift+C: the SVG, and the same picture as PNG, as a save gives them.
    void copiedAsSvg()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        Show(*form, 8, 4, 0.0, -1.5f, 1.0f, 1.2f);
        const QImage panel = Panel(*form);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(form->angleBar(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(form->pictures()->waiting() == PictureAction::None);
        QTRY_VERIFY(form->pictures()->saveQueue()->idle()); // drawn in the background

        const QByteArray targets = Clipboard(QStringLiteral("TARGETS"));
        QVERIFY2(targets.contains("image/svg+xml") && targets.contains("image/png"),
                 targets.constData());
        SvgDocument doc;
        QString why;
        QVERIFY2(ParseSvg(Clipboard(QStringLiteral("image/svg+xml")), doc, why), qPrintable(why));
        QCOMPARE(doc.width, test::WindowState().ViewWidth);
        const std::optional<QString> mismatch = SvgDrawingMismatch(doc, PictureOfState());
        QVERIFY2(!mismatch, qPrintable(mismatch.value_or(QString())));

        const QImage png = QImage::fromData(Clipboard(QStringLiteral("image/png")), "PNG")
                               .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(png.size(), PanelSize(*form));
        QCOMPARE(DifferingPixels(panel, png, FrameBand(*form), 0, nullptr), 0);
    }

    // ---- Failures ------------------------------------------------------------------------

    void failedSaveLeavesNothing_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("svg");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder not writable, PNG") << "folder" << false << "Permission denied";
        QTest::newRow("folder not writable, SVG") << "folder" << true << "Permission denied";
        QTest::newRow("write fails halfway, PNG") << "write" << false << "x.png";
        QTest::newRow("write fails halfway, SVG") << "write" << true << "File too large";
    }

    // A message box says why; no file, not even a temporary one; the
    // picture and the drawing state as they were.
    void failedSaveLeavesNothing()
    {
        QFETCH(QString, failure);
        QFETCH(bool, svg);
        QFETCH(QString, reason);
        auto form = StartMainWindow();
        QVERIFY(form);
        Show(*form, 9, 12, 0.0); // a dragon, a good few kilobytes in either format
        const QImage panel = Panel(*form);
        const TDrawState before = test::WindowState();
        QTemporaryDir dir;
        const QString name = svg ? QStringLiteral("x.svg") : QStringLiteral("x.png");
        const Answer answer{.folder = dir.path(),
                            .name = name,
                            .sizeRow = svg ? 0 : 3,
                            .ownSize = svg ? QSize() : QSize(2000, 1600)};

        SaveRun run;
        if (failure == QLatin1String("folder")) {
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
            const WithoutOverride notRoot;
            run = Save(*form, answer);
        } else {
            const FileSizeLimit limit(
                1024); // below the smallest of these pictures, palette PNGs included
            run = Save(*form, answer);
        }
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QVERIFY(run.failure.startsWith(QStringLiteral("Рисунок не сохранён.")));
        QVERIFY2(run.failure.contains(reason), qPrintable(run.failure));
        QCOMPARE(FilesIn(dir.path()), QStringList());
        QVERIFY(SameState(test::WindowState(), before));
        form->paintNow();
        QCOMPARE(Panel(*form), panel);
    }

    // Cancel, pressed halfway in the window of the saves: nothing written, no
    // message, nothing changed. The window shows only once the save has
    // taken half a second, and it is not modal.
    void cancelledSaveLeavesNothing()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        Show(*form, 1, 10, 0.0); // 1048576 segments: well over half a second
        const QImage panel = Panel(*form);
        const TDrawState before = test::WindowState();
        QTemporaryDir dir;
        int cancelledAt = -1;
        int maximum = 0;
        const auto bar = [](SaveProgressWindow* w) {
            return w->findChild<QProgressBar*>(QStringLiteral("SaveProgressBar"));
        };
        // The largest size the dialog offers: long enough on any machine for
        // the cancel to land while the save is still under way.
        const SaveRun run = Save(
            *form,
            {.folder = dir.path(),
             .name = QStringLiteral("x.png"),
             .sizeRow = 3,
             .ownSize = QSize(16384, 16384)},
            [&](SaveProgressWindow* progress) {
                cancelledAt = bar(progress)->value();
                maximum = bar(progress)->maximum();
                auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("CancelSave"));
                QVERIFY(cancel);
                QTest::mouseClick(cancel, Qt::LeftButton);
            },
            [&](SaveProgressWindow* progress) {
                return bar(progress) && bar(progress)->value() > 0;
            });
        QVERIFY(run.progress);
        QVERIFY2(run.progressAfter >= 500, qPrintable(QString::number(run.progressAfter)));
        QVERIFY2(cancelledAt > 0 && cancelledAt < maximum,
                 qPrintable(QStringLiteral("%1 of %2").arg(cancelledAt).arg(maximum)));
        QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
        QCOMPARE(FilesIn(dir.path()), QStringList());
        QVERIFY(SameState(test::WindowState(), before));
        QVERIFY(!QApplication::activeModalWidget());
        QTRY_VERIFY(!form->pictures()->progressWindow()->isVisible());
        form->paintNow();
        QCOMPARE(Panel(*form), panel);
    }

    // ---- During a drawing ------------------------------------------------------------------

    // Asked for while a drawing runs, the copy waits for its end, then takes
    // the picture whole: drawn again first if Enter changed it meanwhile.
    // Escape drops it with the drawing.
    void actionWaitsForTheDrawing_data()
    {
        QTest::addColumn<int>("keyDuring"); // after Ctrl+C; 0 for none
        QTest::addColumn<int>("depthAfter");
        QTest::addColumn<bool>("copied");
        QTest::newRow("left alone") << 0 << 6 << true;
        QTest::newRow("one level deeper meanwhile") << int(Qt::Key_Return) << 7 << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 1 << false;
    }

    void actionWaitsForTheDrawing()
    {
        QFETCH(int, keyDuring);
        QFETCH(int, depthAfter);
        QFETCH(bool, copied);
        auto form = StartMainWindow();
        QVERIFY(form);
        // A copy first: the window's drawings still let events through after it.
        Show(*form, 1, 2, 0.0);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(form->angleBar(), Qt::Key_C, Qt::ControlModifier);
        QTRY_VERIFY(ClipboardHasImage());
        QVERIFY(
            form->pictures()->saveQueue()->idle()); // the copy drawn in the background has ended
        QGuiApplication::clipboard()->clear();

        test::WindowState().Depth = 6;
        bool busy = false;
        PictureAction waiting = PictureAction::None;
        bool early = true;
        QTimer::singleShot(0, [&] {
            busy = test::WindowState().Busy;
            QTest::keyClick(form->angleBar(), Qt::Key_C, Qt::ControlModifier);
            waiting = form->pictures()->waiting();
            early = ClipboardHasImage();
            if (keyDuring != 0)
                QTest::keyClick(form->angleBar(), Qt::Key(keyDuring));
        });
        form->paintNow();
        QVERIFY(busy);
        QCOMPARE(waiting, PictureAction::Copy);
        QVERIFY(!early);
        QCOMPARE(test::WindowState().Depth, depthAfter);

        if (!copied) {
            QCOMPARE(form->pictures()->waiting(), PictureAction::None);
            QTest::qWait(300);
            QVERIFY(!ClipboardHasImage());
            return;
        }
        QTRY_VERIFY(form->pictures()->waiting() == PictureAction::None);
        QTRY_VERIFY(ClipboardHasImage());
        const QImage image =
            QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        // What the panel shows now, the whole picture of the state.
        form->paintNow();
        QCOMPARE(image, Panel(*form));
    }
};

QTEST_MAIN(PictureTest)
#include "test_picture.moc"
