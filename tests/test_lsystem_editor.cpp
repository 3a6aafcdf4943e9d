// The L-system editor on a virtual display, in a dock as the window holds it:
// typing with key events gives the system at the cursor, moving the cursor
// chooses another, a faulty edit keeps the last good system and marks the
// place, a file changed on disk is read again or asked about, the recovery
// copy is written and offered back, and Escape hands the focus back.

#include "app/lsystem_controls.h"
#include "app/lsystem_editor.h"
#include "core/lsystem.h"
#include "when_shown.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTranslator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using test::WhenShown;

namespace {

// Line 1 a comment, Koch on lines 2 to 6, a comment on line 7, Square on 8 to 12.
const char* const TwoSystems = "; two systems\n"
                               "Koch {\n"
                               "  Angle 6\n"
                               "  Axiom F\n"
                               "  F=F+F--F+F\n"
                               "}\n"
                               "; between them\n"
                               "Square {\n"
                               "  Angle 4\n"
                               "  Axiom F+F+F+F\n"
                               "  F=FF+F\n"
                               "}\n";

// A QVERIFY or QCOMPARE that fails in here marks the test as failed but returns from this helper
// alone, so the calling test goes on to its next line. The file is closed by its destructor, so
// the text is on disk for other readers once the call returns.
void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

// A file that cannot be opened reads as empty, which lets a test poll for a file that is not there
// yet.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Joins the axiom's symbols without their numbers. Letters come back in lower case, so an axiom
// typed as F+F is expected as "f+f".
QString Axiom(const LSystem& system)
{
    QString s;
    for (const TurtleCommand& c : system.Axiom)
        s += QLatin1Char(static_cast<char>(c.Symbol));
    return s;
}

using System = std::shared_ptr<const LSystem>;

} // namespace

// QtTest runs initTestCase() once, then init() and cleanup() around each test function and again
// around each of its data rows. A slot ending in _data supplies the rows that its namesake fetches
// with QFETCH.
class LSystemEditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(data_.isValid());
        // Set before init() first asks for the recovery copy to be removed, so that whatever looks
        // up the XDG data folder is given the temporary one.
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
        // QSignalSpy keeps signal arguments as QVariants, so the shared pointer's type has to be
        // known to the meta-object system for value<System>() to give it back.
        qRegisterMetaType<System>();
    }

    void init()
    {
        // A copy left by an earlier run that was cut short would upset the HasRecovery() checks.
        LSystemEditor::RemoveRecovery();
        window_ = std::make_unique<QMainWindow>();
        auto* dock = new QDockWidget(LSystemEditor::Title(), window_.get());
        // The dock owns the editor and the window owns the dock, so resetting window_ destroys all
        // of them and leaves editor_ dangling until the next init().
        editor_ = new LSystemEditor(dock);
        dock->setWidget(editor_);
        window_->setCentralWidget(new QLabel(QStringLiteral("picture"), window_.get()));
        window_->addDockWidget(Qt::RightDockWidgetArea, dock);
        window_->resize(700, 400);
        window_->show();
        // The question about a changed file is tested with isVisible(), which is true only while
        // the window around it is shown as well.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        editor_->TextEdit()->setFocus();
        // Made last, so signals sent while the editor is built and shown are not counted and the
        // tests start from zero.
        spy_ = std::make_unique<QSignalSpy>(editor_, &LSystemEditor::systemChanged);
    }

    void cleanup()
    {
        // The spy goes before the editor it watches.
        spy_.reset();
        window_.reset();
        // Comes after the editor is destroyed, so a copy written at any time up to then is removed
        // too.
        LSystemEditor::RemoveRecovery();
    }

    // Typed key by key, with Enter for the line breaks and a Backspace that
    // takes back a typo, as the text's own keys.
    void typedSystemIsChosen()
    {
        QTest::keyClicks(editor_->TextEdit(), QStringLiteral("Typed {"));
        QTest::keyClick(editor_->TextEdit(), Qt::Key_Return);
        QTest::keyClicks(editor_->TextEdit(), QStringLiteral("Angle 4"));
        QTest::keyClick(editor_->TextEdit(), Qt::Key_Return);
        QTest::keyClicks(editor_->TextEdit(), QStringLiteral("Axiom F+FX"));
        QTest::keyClick(editor_->TextEdit(), Qt::Key_Backspace);
        QTest::keyClick(editor_->TextEdit(), Qt::Key_Return);
        QTest::keyClicks(editor_->TextEdit(), QStringLiteral("F=F-F+}"));
        // Steps back over the closing brace, so the next Enter breaks the line before it:
        // "F=F-F+}" becomes "F=F-F+" and "}" on a line of its own.
        QTest::keyClick(editor_->TextEdit(), Qt::Key_Left);
        QTest::keyClick(editor_->TextEdit(), Qt::Key_Return);
        QCOMPARE(editor_->Text(), QStringLiteral("Typed {\nAngle 4\nAxiom F+F\nF=F-F+\n}"));
        QCOMPARE(spy_->count(), 0); // not before the pause
        // One signal stands for the whole run of keys; the half-typed texts before it announce
        // nothing.
        QTRY_COMPARE(spy_->count(), 1);
        const System system = spy_->at(0).at(0).value<System>();
        QCOMPARE(QString::fromStdString(system->Name), QStringLiteral("Typed"));
        QCOMPARE(system->AngleDivisor, 4);
        QCOMPARE(Axiom(*system), QStringLiteral("f+f"));
        QVERIFY(editor_->IsModified());
        QVERIFY(editor_->Message().isEmpty());
    }

    void cursorChoosesSystem_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("name");
        QTest::newRow("comment above every system: the first") << 1 << "Koch";
        QTest::newRow("inside the first") << 4 << "Koch";
        QTest::newRow("between: the one above") << 7 << "Koch";
        QTest::newRow("on the second's name") << 8 << "Square";
        QTest::newRow("inside the second") << 11 << "Square";
    }

    void cursorChoosesSystem()
    {
        QFETCH(int, line);
        QFETCH(QString, name);
        editor_->SetText(QString::fromUtf8(TwoSystems));
        // The text is parsed after a pause, so the first system has to be waited for.
        QTRY_VERIFY(editor_->System());
        // Typed at the end: the cursor stands in Square.
        QCOMPARE(QString::fromStdString(editor_->System()->Name), QStringLiteral("Square"));
        QTest::keyClick(editor_->TextEdit(), Qt::Key_Home, Qt::ControlModifier);
        for (int i = 1; i < line; ++i)
            QTest::keyClick(editor_->TextEdit(), Qt::Key_Down);
        // At once: moving the cursor changes no text to wait for.
        QCOMPARE(QString::fromStdString(editor_->System()->Name), name);
        QCOMPARE(QString::fromStdString(spy_->last().at(0).value<System>()->Name), name);
    }

    // Each edit spoils Koch (lines 2 to 6); the fault's line and column as
    // the strip gives them, and the characters underlined.
    void faultKeepsLastGoodSystem_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("typed"); // replaces the line
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("underlined");
        // Columns count from 1: two spaces, the five letters of Angle and one more space fill
        // columns 1 to 8, so x6 starts at 9.
        QTest::newRow("bad angle") << 3 << "  Angle x6" << 9 << "x6";
        QTest::newRow("bracket never closed") << 5 << "  F=F+[F--F" << 7 << "[";
        QTest::newRow("malformed number") << 4 << "  Axiom F/q" << 10 << "/q";
        QTest::newRow("not a statement") << 4 << "  Axim F" << 3 << "Axim";
    }

    void faultKeepsLastGoodSystem()
    {
        QFETCH(int, line);
        QFETCH(QString, typed);
        QFETCH(int, column);
        QFETCH(QString, underlined);
        editor_->SetText(QString::fromUtf8(TwoSystems));
        // The cursor is moved before the first parse is awaited, so that the single signal is for
        // Koch and not for Square at the end of the text.
        QTest::keyClick(editor_->TextEdit(), Qt::Key_Home, Qt::ControlModifier);
        QTRY_COMPARE(spy_->count(), 1);
        const System good = editor_->System();
        QCOMPARE(QString::fromStdString(good->Name), QStringLiteral("Koch"));

        for (int i = 1; i < line; ++i)
            QTest::keyClick(editor_->TextEdit(), Qt::Key_Down);
        QTest::keyClick(editor_->TextEdit(), Qt::Key_Home);
        // Selects the line without its line break, so the typed text replaces it and the lines
        // below keep their numbers.
        QTest::keyClick(editor_->TextEdit(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClicks(editor_->TextEdit(), typed);
        const QString prefix = QStringLiteral("строка %1, столбец %2: ").arg(line).arg(column);
        QTRY_VERIFY2(editor_->Message().startsWith(prefix), qPrintable(editor_->Message()));
        // Compares the shared pointers: the very same object must be kept, not an equal one read
        // again.
        QCOMPARE(editor_->System(), good);
        QCOMPARE(spy_->count(), 1);

        const QList<LSystemTextEdit::Fault> faults = editor_->TextEdit()->Faults();
        QCOMPARE(faults.size(), 1);
        QCOMPARE(editor_->Message(), prefix + faults[0].Message);
        const QString text = editor_->Text();
        // Position counts characters from the start of the whole text, starting at 0.
        QCOMPARE(text.mid(faults[0].Position, faults[0].Length), underlined);
        const QTextBlock block = editor_->TextEdit()->document()->findBlock(faults[0].Position);
        QCOMPARE(block.blockNumber() + 1, line);
        // Turns the position into a column within its block: x6 is 8 characters into its line,
        // which gives column 9.
        QCOMPARE(faults[0].Position - block.position() + 1, column);
    }

    void changedOnDiskWithoutUnsavedText()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("two.l"));
        Write(path, TwoSystems);
        QVERIFY(editor_->Open(path, QStringLiteral("Square")));
        QCOMPARE(QString::fromStdString(editor_->System()->Name), QStringLiteral("Square"));
        QVERIFY(!editor_->IsModified());

        QByteArray changed(TwoSystems);
        // This text occurs in Square alone, as Koch's axiom is a single F. Waiting for "f+f+f"
        // below therefore also shows that Square is still the chosen system after the file is read
        // again.
        changed.replace("Axiom F+F+F+F", "Axiom F+F+F");
        Write(path, changed);
        QTRY_COMPARE(Axiom(*editor_->System()), QStringLiteral("f+f+f"));
        QCOMPARE(editor_->Text(), QString::fromUtf8(changed));
        QVERIFY(!editor_->IsModified());
        QVERIFY(!editor_->ChangedOnDiskQuestion());
    }

    void changedOnDiskWithUnsavedText_data()
    {
        // The button's object name, which does not depend on the language of its label.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("diskKept");
        QTest::newRow("keep mine") << "KeepMine" << false;
        QTest::newRow("take the file's") << "TakeFromDisk" << true;
    }

    void changedOnDiskWithUnsavedText()
    {
        QFETCH(QString, button);
        QFETCH(bool, diskKept);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("two.l"));
        Write(path, TwoSystems);
        QVERIFY(editor_->Open(path));
        QTest::keyClick(editor_->TextEdit(), Qt::Key_End);
        QTest::keyClicks(editor_->TextEdit(), QStringLiteral(" ; mine"));
        const QString mine = editor_->Text();
        QVERIFY(editor_->IsModified());

        const QByteArray theirs = QByteArray(TwoSystems) + "; theirs\n";
        Write(path, theirs);
        // The pointer is null until the question is put, so it is tested before isVisible() is
        // called on it.
        QTRY_VERIFY(editor_->ChangedOnDiskQuestion() &&
                    editor_->ChangedOnDiskQuestion()->isVisible());
        QCOMPARE(editor_->Text(), mine); // nothing taken without asking
        auto* choice = editor_->ChangedOnDiskQuestion()->findChild<QPushButton*>(button);
        QVERIFY(choice);
        choice->click();
        QTRY_VERIFY(!editor_->ChangedOnDiskQuestion());
        QCOMPARE(editor_->Text(), diskKept ? QString::fromUtf8(theirs) : mine);
        // Keeping one's own text leaves it different from the file, hence still modified; taking
        // the file's leaves nothing to save.
        QCOMPARE(editor_->IsModified(), !diskKept);
    }

    // The copy is written after a pause in typing, offered back with
    // "Восстановить" as the default (Enter takes it), and removed on saving.
    void recoveryWrittenAndOffered()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("two.l"));
        Write(path, TwoSystems);
        QVERIFY(editor_->Open(path));
        QVERIFY(!LSystemEditor::HasRecovery());
        QTest::keyClick(editor_->TextEdit(), Qt::Key_Down);
        QTest::keyClick(editor_->TextEdit(), Qt::Key_End);
        QTest::keyClicks(editor_->TextEdit(), QStringLiteral(" ; typed"));
        const QString typed = editor_->Text();
        QTRY_COMPARE(ReadAll(LSystemEditor::RecoveryPath()), typed.toUtf8());

        // The next start, after the process was gone without a word.
        spy_.reset();
        // Closes the editor without saving, and the copy must survive that. editor_ dangles from
        // here on, so the rest of the test uses next.
        window_.reset();
        QVERIFY(LSystemEditor::HasRecovery());
        LSystemEditor next;
        QSignalSpy drawn(&next, &LSystemEditor::systemChanged);
        next.show();
        bool restoreWasDefault = false;
        // Set up before OfferRecovery(), which does not return until the box is answered. The
        // handler notes what it saw for a check outside, since a QVERIFY inside would leave just
        // the lambda.
        WhenShown<QMessageBox> answer(QStringLiteral("LSystemRecovery"), [&](QMessageBox* box) {
            restoreWasDefault = box->defaultButton() &&
                                box->defaultButton()->objectName() == QStringLiteral("Restore");
            QTest::keyClick(box, Qt::Key_Return);
        });
        QVERIFY(next.OfferRecovery());
        QVERIFY(restoreWasDefault);
        QCOMPARE(next.Text(), typed);
        // The copy was found above to hold the typed text and nothing more, so the path has to be
        // remembered apart from it. Save() below relies on it to write to the same file.
        QCOMPARE(next.FilePath(), QFileInfo(path).absoluteFilePath());
        QVERIFY(next.IsModified());
        QCOMPARE(drawn.count(), 1);

        QVERIFY(next.Save());
        QVERIFY(!LSystemEditor::HasRecovery());
        QCOMPARE(ReadAll(path), typed.toUtf8());
    }

    // The installed collection is not written over: saving asks for a new file.
    void collectionAsksForNewFile()
    {
        const QString collection = LSystemControls::InstalledCollection();
        QVERIFY(!collection.isEmpty());
        const QByteArray before = ReadAll(collection);
        QVERIFY(editor_->Open(collection, QStringLiteral("Hilbert")));
        QVERIFY(editor_->IsReadOnly());
        // Read-only concerns the file: the text still takes typing, as the IsModified() check at
        // the end shows.
        QTest::keyClicks(editor_->TextEdit(), QStringLiteral("; mine"));
        WhenShown<QFileDialog> cancel(QStringLiteral("SaveLSystemDialog"),
                                      [](QFileDialog* dialog) { dialog->reject(); });
        QVERIFY(!editor_->Save());
        // Without this, a Save() that returned false before showing its dialog would pass too.
        QVERIFY(cancel.Acted());
        QCOMPARE(ReadAll(collection), before);
        QVERIFY(editor_->IsModified());
    }

    void newSystemParsesAndIsDrawn_data()
    {
        QTest::addColumn<QString>("translation");
        // With no translation loaded the texts are the Russian ones of the source.
        QTest::newRow("Russian") << QString();
        QTest::newRow("English") << ":/i18n/uzorgrad_en.qm";
    }

    // In each language, as its comments are translated.
    void newSystemParsesAndIsDrawn()
    {
        QFETCH(QString, translation);
        QTranslator translator;
        if (!translation.isEmpty()) {
            QVERIFY(translator.load(translation));
            QApplication::installTranslator(&translator);
        }
        editor_->New();
        // The new text already has its language by now. In the Russian row nothing was installed,
        // and the call does nothing.
        QApplication::removeTranslator(&translator);
        QCOMPARE(editor_->Text().startsWith(QStringLiteral("; A new")), !translation.isEmpty());
        // Checked without waiting: New() announces its system at once, not after the typing pause.
        QCOMPARE(spy_->count(), 1);
        const LSystemFile file = ParseLSystems(editor_->Text().toStdString(), "new.l");
        QVERIFY2(file.Errors.empty(), file.ErrorText().c_str());
        QCOMPARE(file.Systems.size(), std::size_t{1});
        QVERIFY(file.Systems[0].DeepestDepth >= 5);
        QVERIFY(editor_->Message().isEmpty());
        QVERIFY(!editor_->IsModified()); // nothing to ask about until something is typed
    }

    void escapeGivesFocusBack()
    {
        // The system is left unclosed, so Escape is tried on a text that gives nothing to draw,
        // and must leave it as it stands.
        editor_->SetText(QStringLiteral("Koch {\n"));
        QSignalSpy back(editor_, &LSystemEditor::focusToPicture);
        QTest::keyClick(editor_->TextEdit(), Qt::Key_Escape);
        QCOMPARE(back.count(), 1);
        QCOMPARE(editor_->Text(), QStringLiteral("Koch {\n"));
    }

private:
    // Lives as long as the test object, so the folder outlasts every window and is deleted after
    // the last cleanup().
    QTemporaryDir data_;
    std::unique_ptr<QMainWindow> window_;
    LSystemEditor* editor_ = nullptr;
    std::unique_ptr<QSignalSpy> spy_;
};

// Creates the QApplication that the widgets need and runs the slots. The .moc file is included
// below because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(LSystemEditorTest)
#include "test_lsystem_editor.moc"
