// The L-system editor in the real window: hidden at start, so that the window
// is as it was; Ctrl+E shows it; text typed into it with key events is drawn,
// as the exporter draws the same text; a faulty edit keeps the picture and
// marks its place; the cursor chooses the system drawn; the file changed on
// disk; the keys the editor keeps and those it gives the window; closing with
// unsaved text; the recovery copy offered after the program was killed.

#include "app/angle_animation.h"
#include "app/editor_controls.h"
#include "app/lsystem_controls.h"
#include "app/lsystem_editor.h"
#include "app/picture.h"
#include "core/lsystem.h"
#include "export/export_progress.h"
#include "export/exporter.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "when_shown.h"
#include "window_fixture.h"

#include <QDockWidget>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

using test::StartMainWindow;
using test::WhenShown;

namespace {

class NoProgress final : public ExportProgress {
public:
    void Begin(std::uint64_t, const std::string&, std::function<std::string()>) override {}
    void Advance(std::uint64_t) override {}
    void Finish() override {}
};

void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

QString Selected()
{
    const auto& system = SelectedLSystem(test::WindowDrawing());
    return system ? QString::fromStdString(system->Name) : QString();
}

// Typed key by key, Enter for the line breaks.
void Type(QWidget* widget, const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QTest::keyClicks(widget, lines[i]);
        if (i + 1 < lines.size())
            QTest::keyClick(widget, Qt::Key_Return);
    }
}

// What the panel shows now, no drawing running.
QImage Settled(MainWindow& form)
{
    if (!QTest::qWaitFor([] { return !test::WindowState().Busy; }, 20000))
        return {};
    form.paintNow();
    return test::GrabClient(form);
}

// The pixels of the panel's inside that differ from the exporter's picture of
// `text`'s system at the depth and view the window shows.
int DifferingFromExporter(MainWindow& form, const QImage& panel, const QString& text)
{
    const LSystemFile parsed = ParseLSystems(text.toStdString(), "typed.l");
    if (parsed.Systems.size() != 1)
        return -1;
    ShownPicture shown = PictureOnScreen(test::WindowDrawing(), 1.0);
    shown.lsystem = std::make_shared<const LSystem>(parsed.Systems.front());
    NoProgress progress;
    QImage exported;
    {
        DrawingContext drawing;
        exported = DrawImage(drawing, PanelOptions(shown), progress);
    }
    form.paintNow(); // the window's context current again
    const TDrawState& s = test::WindowState();
    int differing = 0;
    for (int y = 3; y < exported.height() - 3; ++y)
        for (int x = 3; x < exported.width() - 3; ++x) {
            const QRgb p = exported.pixel(x, y);
            const QRgb q = test::PixelAt(panel, form, s.MarginLeft + x, s.MarginTop + y);
            differing += test::IsColor(p, qRed(q), qGreen(q), qBlue(q), 60) ? 0 : 1;
        }
    return differing;
}

// Tells Qt that the text takes no input method: on Wayland, weston's keyboard
// on the screen would come up over the picture.
class NoInputMethod final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::InputMethodQuery)
            return false;
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        watched->event(query); // the text's own answers
        if (query->queries() & Qt::ImEnabled)
            query->setValue(Qt::ImEnabled, false);
        return true;
    }
};

const char* const Branches = "Bush {\n"
                             "Angle 8\n"
                             "Axiom F\n"
                             "F=FF-[-F+F+F]+[+F-F-F]\n"
                             "}";

// Koch on lines 1 to 5, Square on 6 to 10.
const char* const TwoSystems = "Koch {\n"
                               "  Angle 6\n"
                               "  Axiom F\n"
                               "  F=F+F--F+F\n"
                               "}\n"
                               "Square {\n"
                               "  Angle 4\n"
                               "  Axiom F+F+F+F\n"
                               "  F=FF+F\n"
                               "}\n";

} // namespace

class EditorWindowTest : public QObject {
    Q_OBJECT

    EditorControls& Controls() { return *test::ShownWindow->editorControls(); }
    LSystemEditor& Editor() { return *Controls().editor(); }
    QWidget* Text() { return Editor().TextEdit(); }

    // The window as at start, the editor shown by Ctrl+E from the picture.
    std::unique_ptr<MainWindow> StartWithEditor()
    {
        auto form = StartMainWindow();
        if (!form)
            return nullptr;
        // Weston's keyboard on the screen, which a text field with an input
        // method calls up, would cover the picture read back.
        if (test::OnCompositorScreen())
            Text()->installEventFilter(&noInputMethod_);
        QTest::keyClick(form->angleBar(), Qt::Key_E, Qt::ControlModifier);
        if (!QTest::qWaitFor([this] { return Text()->hasFocus(); }))
            return nullptr;
        return form;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(data_.isValid());
        qputenv("XDG_DATA_HOME", data_.filePath(QStringLiteral("data")).toUtf8());
        LSystemEditor::RemoveRecovery();
    }

    void init() { test::ProgramSettings().remove(QStringLiteral("lsystems")); }

    void cleanup()
    {
        if (test::ShownWindow && QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
        LSystemEditor::RemoveRecovery();
    }

    // The window at start is today's: 300 by 300 with the panel 280 by 231,
    // the editor hidden and its item unchecked; "Фрактал" holds the 21 and
    // nothing else; "Файл" starts with the text's items.
    void windowAtStartUnchanged()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QCOMPARE(form->centralWidget()->size(), QSize(300, 281));
        QCOMPARE(form->size(), QSize(300, 281 + form->menuBar()->height()));
        QCOMPARE(test::WindowState().ViewWidth, 280);
        QCOMPARE(test::WindowState().ViewHeight, 231);
        QVERIFY(Controls().dock()->isHidden());
        QVERIFY(!Controls().editorItem()->isChecked());
        QCOMPARE(Controls().dock()->objectName(), QStringLiteral("editorDock"));
        QVERIFY(Controls().dock()->features().testFlags(QDockWidget::DockWidgetMovable |
                                                        QDockWidget::DockWidgetFloatable));
        QCOMPARE(form->dockWidgetArea(Controls().dock()), Qt::RightDockWidgetArea);

        const QList<QAction*> fractals = test::MenuItems(*form, "fractalMenu");
        QCOMPARE(fractals.size(), 21);
        for (int i = 0; i < 21; ++i)
            QCOMPARE(fractals[i]->objectName(), QString::fromLatin1(Fractals[i].ItemName));

        QStringList file;
        for (const QAction* item : test::MenuItems(*form, "fileMenu"))
            file << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
        QCOMPARE(file, (QStringList{"NewLSystem", "OpenLSystem", "SaveLSystem", "SaveLSystemAs",
                                    "-", "SavePicture", "SaveAnimation", "CopyPicture", "CopySvg",
                                    "CopyLink", "Paste", "-", "Quit"}));
        const QList<QAction*> view = test::MenuItems(*form, "viewMenu");
        QCOMPARE(view[3], Controls().editorItem());
        QCOMPARE(view[3]->text(), QStringLiteral("Редактор L-системы"));
        QCOMPARE(view[3]->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));

        // No key stands for two items.
        QList<QKeySequence> keys;
        for (const char* menu : {"fileMenu", "fractalMenu", "lsystemMenu", "viewMenu"})
            for (const QAction* item : test::MenuItems(*form, menu))
                if (!item->shortcut().isEmpty()) {
                    QVERIFY2(!keys.contains(item->shortcut()),
                             qPrintable(item->shortcut().toString()));
                    keys << item->shortcut();
                }
    }

    // The dock as it was left: shown, it is shown at the next start; hidden,
    // hidden, with the window at its start size again.
    void dockKeptBetweenRuns()
    {
        {
            auto form = StartWithEditor();
            QVERIFY(form);
            QVERIFY(form->width() > 300);
            form->close();
        }
        {
            auto form = test::StartMainWindowAsKept();
            QVERIFY(form);
            QVERIFY(!Controls().dock()->isHidden());
            QVERIFY(Controls().editorItem()->isChecked());
            Controls().setShown(false);
            QTRY_COMPARE(form->width(), 300);
            form->close();
        }
        auto form = test::StartMainWindowAsKept();
        QVERIFY(form);
        QVERIFY(Controls().dock()->isHidden());
        QCOMPARE(form->centralWidget()->size(), QSize(300, 281));
    }

    // Ctrl+E shows the editor with the keyboard in it; pressed there, hides
    // it and the picture has the keyboard again.
    void ctrlEShowsAndHides()
    {
        auto form = StartWithEditor();
        QVERIFY(form);
        QVERIFY(!Controls().dock()->isHidden());
        QVERIFY(Controls().editorItem()->isChecked());
        QTest::keyClick(Text(), Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(Controls().dock()->isHidden());
        QVERIFY(!Controls().editorItem()->isChecked());
        QTRY_VERIFY(form->angleBar()->hasFocus());
        // Shown, but the keyboard in the picture: Ctrl+E gives the text the keyboard.
        Controls().editorItem()->trigger();
        QTRY_VERIFY(Text()->hasFocus());
        form->angleBar()->setFocus();
        QTest::keyClick(form->angleBar(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(!Controls().dock()->isHidden());
        QTRY_VERIFY(Text()->hasFocus());
    }

    // Typed with key events, the system is drawn as the exporter draws the
    // same text; Alt+Enter and Alt+Backspace change the depth from the text.
    void typedTextIsDrawn()
    {
        auto form = StartWithEditor();
        QVERIFY(form);
        Type(Text(), QString::fromLatin1(Branches));
        QTRY_COMPARE(Selected(), QStringLiteral("Bush"));
        QCOMPARE(test::WindowState().FractalKind, LSystemKind);
        QCOMPARE(test::WindowState().Depth, 1);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(Text(), Qt::Key_Return, Qt::AltModifier);
        QTest::keyClick(Text(), Qt::Key_Backspace, Qt::AltModifier);
        QCOMPARE(test::WindowState().Depth, 3);
        QCOMPARE(Editor().Text(), QString::fromLatin1(Branches)); // the keys typed nothing
        const QImage panel = Settled(*form);
        QVERIFY(!panel.isNull());
        const int differing = DifferingFromExporter(*form, panel, QString::fromLatin1(Branches));
        QVERIFY2(differing >= 0 && differing <= 280 * 231 / 200,
                 qPrintable(QString::number(differing)));

        // The angle from the text: Alt+Right one step of the bar.
        const int bar = form->angleBar()->value();
        QTest::keyClick(Text(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(form->angleBar()->value(), bar + 1);
        QTest::keyClick(Text(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(form->angleBar()->value(), bar);

        // An edit keeps the depth and the angle.
        QTest::keyClick(Text(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(Text(), Qt::Key_Up);
        QTest::keyClick(Text(), Qt::Key_End);
        QTest::keyClicks(Text(), QStringLiteral("F"));
        const auto before = SelectedLSystem(test::WindowDrawing());
        QTRY_VERIFY(SelectedLSystem(test::WindowDrawing()) != before);
        QCOMPARE(test::WindowState().Depth, 3);
        QCOMPARE(form->angleBar()->value(), bar);
        QString edited = QString::fromLatin1(Branches);
        edited.insert(edited.lastIndexOf(QLatin1Char('\n')), QLatin1Char('F'));
        const QImage again = Settled(*form);
        const int differingAgain = DifferingFromExporter(*form, again, edited);
        QVERIFY2(differingAgain >= 0 && differingAgain <= 280 * 231 / 200,
                 qPrintable(QString::number(differingAgain)));
        QVERIFY(again != panel);
    }

    // A faulty edit: the picture stays, the fault is underlined at its line
    // and column, the strip says where; no dialog.
    void faultyEditKeepsThePicture()
    {
        auto form = StartWithEditor();
        QVERIFY(form);
        Type(Text(), QStringLiteral("K {\n  Angle 6\n  Axiom F\n  F=F+F--F+F\n}"));
        QTRY_COMPARE(Selected(), QStringLiteral("K"));
        const QImage good = Settled(*form);
        const QSize client = form->centralWidget()->size();
        const auto shown = SelectedLSystem(test::WindowDrawing());
        // "  Angle 6x": the number at column 9 of line 2.
        QTest::keyClick(Text(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(Text(), Qt::Key_Down);
        QTest::keyClick(Text(), Qt::Key_End);
        QTest::keyClicks(Text(), QStringLiteral("x"));
        QTRY_VERIFY(!Editor().TextEdit()->Faults().isEmpty());
        const LSystemTextEdit::Fault fault = Editor().TextEdit()->Faults().first();
        const QTextBlock line = Editor().TextEdit()->document()->findBlock(fault.Position);
        QCOMPARE(line.blockNumber() + 1, 2);
        QCOMPARE(fault.Position - line.position() + 1, 9);
        QCOMPARE(fault.Length, 2);
        QVERIFY2(Editor().Message().startsWith(QStringLiteral("строка 2, столбец 9: ")),
                 qPrintable(Editor().Message()));
        QCOMPARE(SelectedLSystem(test::WindowDrawing()), shown);
        QCOMPARE(form->centralWidget()->size(), client); // the message takes no room from it
        const QImage after = Settled(*form);
        QCOMPARE(after, good);
        QVERIFY(!form->lsystems()->ErrorDialog());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The cursor moved into the other system of the text draws that one.
    void cursorChoosesTheSystemDrawn()
    {
        auto form = StartWithEditor();
        QVERIFY(form);
        Editor().SetText(QString::fromLatin1(TwoSystems));
        QTRY_COMPARE(Selected(), QStringLiteral("Square"));
        const QImage square = Settled(*form);
        QTest::keyClick(Text(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(Text(), Qt::Key_Down);
        QTRY_COMPARE(Selected(), QStringLiteral("Koch"));
        const QImage koch = Settled(*form);
        QVERIFY(koch != square);
        QCOMPARE(
            DifferingFromExporter(*form, koch,
                                  QString::fromLatin1(TwoSystems).section(QLatin1Char('}'), 0, 0) +
                                      QStringLiteral("}")),
            0);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(Text(), Qt::Key_Down);
        QTRY_COMPARE(Selected(), QStringLiteral("Square"));
    }

    // Opened with the editor shown, a file is the editor's: changed on disk
    // with no unsaved text it is read again and drawn (no dialog from the
    // menu's side); with unsaved text the user is asked, and until then the
    // text and the picture stay.
    void fileChangedOnDisk()
    {
        auto form = StartWithEditor();
        QVERIFY(form);
        const QString path = dir_.filePath(QStringLiteral("disk.l"));
        Write(path, TwoSystems);
        Controls().open(path, QStringLiteral("Koch"));
        QCOMPARE(Editor().FilePath(), QFileInfo(path).absoluteFilePath());
        QTRY_COMPARE(Selected(), QStringLiteral("Koch"));
        QCOMPARE(form->lsystems()->SystemActions().size(), 2);
        QCOMPARE(EditorControls::recentFiles(), QStringList{QFileInfo(path).absoluteFilePath()});

        QByteArray changed(TwoSystems);
        changed.replace("Angle 6", "Angle 5");
        Write(path, changed);
        QTRY_COMPARE(SelectedLSystem(test::WindowDrawing())->AngleDivisor, 5);
        QVERIFY(!Editor().IsModified());
        QVERIFY(!form->lsystems()->ErrorDialog());

        // Unsaved text, and the file changes again.
        QTest::keyClick(Text(), Qt::Key_End);
        QTest::keyClicks(Text(), QStringLiteral(" ; mine"));
        QTRY_VERIFY(LSystemEditor::HasRecovery());
        const QString mine = Editor().Text();
        QByteArray other(TwoSystems);
        other.replace("Angle 6", "Angle 7");
        bool asked = false;
        WhenShown<QMessageBox> answer(
            QStringLiteral("LSystemChangedOnDisk"), [&](QMessageBox* box) {
                asked = true;
                QCOMPARE(Editor().Text(), mine);
                box->findChild<QPushButton*>(QStringLiteral("KeepMine"))->click();
            });
        Write(path, other);
        QTRY_VERIFY(asked);
        QCOMPARE(Editor().Text(), mine);
        QCOMPARE(SelectedLSystem(test::WindowDrawing())->AngleDivisor, 5);
        QVERIFY(!form->lsystems()->ErrorDialog());
    }

    // In the text, Escape gives the picture the keyboard, Enter and
    // Backspace type, Space is a space; Escape in the picture then closes
    // only after the unsaved text was asked about.
    void keysInTheText()
    {
        auto form = StartWithEditor();
        QVERIFY(form);
        QTest::keyClicks(Text(), QStringLiteral("ab"));
        QTest::keyClick(Text(), Qt::Key_Return);
        QTest::keyClick(Text(), Qt::Key_Space);
        QTest::keyClick(Text(), Qt::Key_Backspace);
        QTest::keyClick(Text(), Qt::Key_A); // not smoothing
        QCOMPARE(Editor().Text(), QStringLiteral("ab\na"));
        QCOMPARE(test::WindowState().Depth, 1);
        QVERIFY(!form->smoothing());
        QVERIFY(!form->animation()->isPlaying());
        QTest::keyClick(Text(), Qt::Key_Escape);
        QTRY_VERIFY(form->angleBar()->hasFocus());
        QVERIFY(form->isVisible());
        QVERIFY(!Controls().dock()->isHidden());

        // Escape with the picture focused: asked, cancelled, still open;
        // asked again, discarded, closed.
        int asked = 0;
        const auto answer = [&](QMessageBox::StandardButton button) {
            return [&asked, button](QMessageBox* box) {
                ++asked;
                box->button(button)->click();
            };
        };
        {
            WhenShown<QMessageBox> cancel(QStringLiteral("UnsavedLSystem"),
                                          answer(QMessageBox::Cancel));
            QTest::keyClick(form->angleBar(), Qt::Key_Escape);
            QTRY_COMPARE(asked, 1);
        }
        QVERIFY(form->isVisible());
        {
            WhenShown<QMessageBox> discard(QStringLiteral("UnsavedLSystem"),
                                           answer(QMessageBox::Discard));
            form->close();
            QTRY_COMPARE(asked, 2);
        }
        QTRY_VERIFY(!form->isVisible());
        QVERIFY(!LSystemEditor::HasRecovery());
    }

    // "Новая L-система" (Ctrl+N) shows the editor with a working system and draws it.
    void newSystemIsDrawn()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QTest::keyClick(form->angleBar(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(!Controls().dock()->isHidden());
        QTRY_COMPARE(Selected(), QStringLiteral("Snowflake"));
        QCOMPARE(test::WindowState().FractalKind, LSystemKind);
        QVERIFY(Text()->hasFocus());
    }

    // A system chosen from the collection's menu with the editor shown:
    // its file in the editor, the cursor in that system.
    void menuChoiceShowsItsFile()
    {
        auto form = StartWithEditor();
        QVERIFY(form);
        QMenu* collection = Controls().collectionMenu();
        QVERIFY(collection->actions().size() >= 25);
        QAction* second = collection->actions()[1];
        second->trigger();
        QCOMPARE(QFileInfo(Editor().FilePath()).canonicalFilePath(),
                 LSystemControls::InstalledCollection());
        QTRY_COMPARE(Selected(), second->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
        QCOMPARE(QString::fromStdString(Editor().System()->Name), Selected());
        QVERIFY(EditorControls::recentFiles().isEmpty()); // the collection has its own menu
    }

    // Each file opened lists its systems: the one on screen in the menu
    // itself, the others in a submenu each, which opens them again.
    void openedFilesInTheMenu()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const QString first = dir_.filePath(QStringLiteral("first.l"));
        const QString second = dir_.filePath(QStringLiteral("second.l"));
        Write(first, TwoSystems);
        Write(second, "Only {\n  Angle 3\n  Axiom F\n  F=F-F+F\n}\n");
        Controls().open(first);
        QCOMPARE(Selected(), QStringLiteral("Koch"));
        QVERIFY(Controls().openedFileMenus().isEmpty());
        Controls().open(second);
        QCOMPARE(Selected(), QStringLiteral("Only"));
        QCOMPARE(form->lsystems()->SystemActions().size(), 1);
        QCOMPARE(Controls().openedFileMenus().size(), 1);
        QMenu* earlier = Controls().openedFileMenus().first();
        QCOMPARE(earlier->title(), QStringLiteral("first.l"));
        QVERIFY(test::MenuItems(*form, "lsystemMenu").contains(earlier->menuAction()));
        QCOMPARE(earlier->actions().size(), 2);
        earlier->actions()[1]->trigger();
        QCOMPARE(Selected(), QStringLiteral("Square"));
        QCOMPARE(Controls().openedFileMenus().size(), 1);
        QCOMPARE(Controls().openedFileMenus().first()->title(), QStringLiteral("second.l"));
        QCOMPARE(EditorControls::recentFiles(),
                 (QStringList{QFileInfo(first).absoluteFilePath(),
                              QFileInfo(second).absoluteFilePath()}));
        QCOMPARE(Controls().recentMenu()->actions().size(), 2);
    }

    // The program killed while the text was unsaved: the next start offers
    // it back, and restored it is in the editor and drawn.
    void recoveryAfterKill()
    {
        if (test::OnCompositorScreen())
            QSKIP("typed into the program through the X server");
        const QString config = dir_.filePath(QStringLiteral("config"));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), qEnvironmentVariable("XDG_DATA_HOME"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        if (environment.contains(QStringLiteral("LSAN_OPTIONS")))
            environment.insert(QStringLiteral("LSAN_OPTIONS"),
                               environment.value(QStringLiteral("LSAN_OPTIONS")) +
                                   QStringLiteral(":detect_leaks=0"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(UZORGRAD_BINARY),
                      {QStringLiteral("--lang"), QStringLiteral("ru")});
        QVERIFY(program.waitForStarted());
        QString window;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(window = Xdotool({"search", "--onlyvisible", "--pid",
                                QString::number(program.processId()), "--name", "Узорград"})
                           .trimmed()
                           .section(QLatin1Char('\n'), 0, 0))
                 .isEmpty(),
            20000);
        QTest::qWait(500);
        Xdotool({"windowfocus", "--sync", window});
        Xdotool({"key", "--delay", "50", "ctrl+n", "ctrl+a", "Delete"});
        const QStringList lines{"Killed {", "Angle 4", "Axiom F+F+F+F", "F=F+F-F", "}"};
        for (const QString& line : lines) {
            Xdotool({"type", "--delay", "20", line});
            if (line != lines.last())
                Xdotool({"key", "Return"});
        }
        const QString recovery = LSystemEditor::RecoveryPath();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recovery), 10000);
        const auto copy = [&recovery] {
            QFile f(recovery);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QTRY_COMPARE_WITH_TIMEOUT(
            copy(), QByteArray("Killed {\nAngle 4\nAxiom F+F+F+F\nF=F+F-F\n}"), 10000);
        program.kill();
        QVERIFY(program.waitForFinished(10000));
        QVERIFY(QFile::exists(recovery));

        // The next start.
        bool offered = false;
        WhenShown<QMessageBox> restore(QStringLiteral("LSystemRecovery"), [&](QMessageBox* box) {
            offered = true;
            QCOMPARE(box->defaultButton()->objectName(), QStringLiteral("Restore"));
            box->defaultButton()->click();
        });
        auto form = std::make_unique<MainWindow>();
        test::ShownWindow = form.get();
        form->offerRecoveryAtStart();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form->surface()));
        QTRY_VERIFY(offered);
        QTRY_COMPARE(Selected(), QStringLiteral("Killed"));
        QVERIFY(!Controls().dock()->isHidden());
        QCOMPARE(Editor().Text(), QStringLiteral("Killed {\nAngle 4\nAxiom F+F+F+F\nF=F+F-F\n}"));
        QVERIFY(Editor().IsModified());
        Editor().TextEdit()->document()->setModified(false); // closes without asking
    }

private:
    static QString Xdotool(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("LD_PRELOAD"));
        QProcess xdotool;
        xdotool.setProcessEnvironment(environment);
        xdotool.start(QStringLiteral("xdotool"), arguments);
        xdotool.waitForFinished(20000);
        return QString::fromUtf8(xdotool.readAllStandardOutput());
    }

    QTemporaryDir data_;
    QTemporaryDir dir_;
    NoInputMethod noInputMethod_;
};

QTEST_MAIN(EditorWindowTest)
#include "test_editor_window.moc"
