// Links in the real window, on a virtual display:
//   round trip   a picture changed as a user changes it (fractal, depth, bar,
//                view; endless zoom; smoothing; a pasted L-system, one with
//                chance at a variant; a system from a file), its link
//                copied with Ctrl+L, read from the clipboard as another
//                program reads it, and pasted with Ctrl+V into a second
//                window of the same size: the same pixels, state and title
//   at start     the command line's link is the window's first picture; a
//                bad one leaves the window as it starts, with the note
//   refusals     a table of bad links, each refused with its note, nothing
//                on the screen changed
//   paste        a classic L-system text draws its first system and keeps its
//                text for the link; anything else is named in a note

#include "clipboard_reader.h"
#include "app/editor_controls.h"
#include "app/link_actions.h"
#include "app/lsystem_editor.h"
#include "app/lsystem_controls.h"
#include "core/lsystem.h"
#include "export/share_link.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <string>

using test::GrabClient;
using test::StartMainWindow;

namespace {

// Two systems in the classic form, as a web page gives them.
const char* const TwoSystems = R"(; from a page of classic L-systems
Bush {
  Angle 8
  Axiom F
  F=FF-[-F+F+F]+[+F-F-F]
}
Dragon {
  Angle 4
  Axiom FX
  X=X+YF+
  Y=-FX-Y
}
)";

// A system with chance in its rules: each variant is another weed.
const char* const Weed = R"(Weed {
  Angle 16
  Axiom \90F
  F(2)=F[+F]F
  F(1)=F[-F]F
}
)";

// What the user sees and what decides it.
struct Seen {
    QImage client;
    QString title;
    TDrawState state;
    int bar = 0;
    int barMax = 0;
    bool endless = false;
    bool smooth = false;
};

Seen Look(MainWindow& form)
{
    form.paintNow();
    QCoreApplication::processEvents();
    return {GrabClient(form),         form.windowTitle(),         form.drawing().State,
            form.angleBar()->value(), form.angleBar()->maximum(), form.endlessZoom(),
            form.smoothing()};
}

// The same, with the note put out of the way: on a display without a window
// manager it lies over the window.
Seen LookPast(MainWindow& form)
{
    if (QMessageBox* note = form.links()->note())
        note->hide();
    QTest::qWait(50);
    return Look(form);
}

// The fields a picture depends on, the same in both.
QString StateMismatch(const Seen& a, const Seen& b)
{
    const TDrawState& s = a.state;
    const TDrawState& t = b.state;
    QStringList wrong;
    const auto check = [&](bool same, const char* what) {
        if (!same)
            wrong << QString::fromLatin1(what);
    };
    check(s.FractalKind == t.FractalKind, "kind");
    check(s.Depth == t.Depth, "depth");
    check(s.AngleOffset == t.AngleOffset, "angle");
    check(s.AngleDivisor == t.AngleDivisor, "divisor");
    // (The bottom edge is derived by every paint; the pixel's size, which only
    // the next drag reads, from the width at the last zoom, which a pan's
    // rounding may have changed by a last bit.)
    check(s.WorldLeft == t.WorldLeft && s.WorldRight == t.WorldRight && s.WorldTop == t.WorldTop,
          "world window");
    check(a.bar == b.bar && a.barMax == b.barMax, "bar");
    check(a.endless == b.endless, "endless zoom");
    check(a.smooth == b.smooth, "smoothing");
    check(a.title == b.title, "title");
    return wrong.join(QStringLiteral(", "));
}

QString PixelMismatch(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return QStringLiteral("no two pictures of one size");
    int differing = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && differing++ == 0)
                first = {x, y};
    if (differing == 0)
        return {};
    return QStringLiteral("%1 pixels differ, the first at (%2, %3)")
        .arg(differing)
        .arg(first.x())
        .arg(first.y());
}

// The clipboard's target as another program reads it (X11 only).
QByteArray Clipboard(const QString& target)
{
    return test::ReadClipboard(QStringLiteral(UZORGRAD_XCLIP), target);
}

// The link Ctrl+L put on the clipboard, as text; on X11 also the URI list
// another program reads, which must hold the same link.
QString CopiedLink(MainWindow& form)
{
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(form.angleBar(), Qt::Key_L, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return {};
    const QString text = data->text();
    if (QString::fromLatin1(data->data(QStringLiteral("text/uri-list"))).trimmed() != text)
        return QStringLiteral("the URI list is not the text");
    if (!test::OnCompositorScreen()) {
        const QByteArray targets = Clipboard(QStringLiteral("TARGETS"));
        if (!targets.contains("text/uri-list") || !targets.contains("UTF8_STRING"))
            return QStringLiteral("no text and URI list for others: ") +
                   QString::fromLatin1(targets);
        if (Clipboard(QStringLiteral("text/uri-list")).trimmed() != text.toLatin1() ||
            Clipboard(QStringLiteral("UTF8_STRING")) != text.toLatin1())
            return QStringLiteral("others read another link");
    }
    return text;
}

void Paste(MainWindow& form, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(form.angleBar(), Qt::Key_V, Qt::ControlModifier);
}

QString NoteText(const MainWindow& form)
{
    const QMessageBox* note = form.links()->note();
    return note && note->isVisible() ? note->text() : QString();
}

// What the user did to the picture before copying its link.
enum class Change { None, ViewMoved, EndlessZoom, EndlessDeeper, Smooth };

// One of the 21 (0: the pasted bush; -1: the pasted weed, at its variant
// KTX), its depth, where its bar stands (of
// its maximum, in hundredths) and how its view changed.
struct Picture {
    int kind = 1;
    int depth = 1;
    int barPercent = 50;
    Change change = Change::None;
};

void Make(MainWindow& form, const Picture& p)
{
    if (p.kind == 0)
        form.links()->openPastedLSystems(QString::fromUtf8(TwoSystems));
    else if (p.kind == -1)
        form.links()->openPastedLSystems(QString::fromUtf8(Weed));
    else
        form.chooseFractal(*FindFractal(p.kind));
    if (p.kind <= 0) {
        // The pasted text went into the editor, which the window shows
        // beside the picture; put away, the window is its first size again,
        // as the second window that opens the link is. The editor keeps the
        // text, unsaved, and draws its system.
        QVERIFY(form.editorControls()->shown());
        form.editorControls()->setShown(false);
        QTRY_COMPARE(form.centralWidget()->size(), QSize(300, 281)); // the client area at start
        form.editorControls()->editor()->TextEdit()->document()->setModified(false);
    }
    QScrollBar* bar = form.angleBar();
    bar->setValue(bar->maximum() * p.barPercent / 100);
    form.drawing().State.Depth = std::min(p.depth, form.depthLimit());
    if (p.kind == -1)
        QVERIFY(form.showVariant("KTX"));
    form.paintNow();
    if (p.change == Change::None)
        return;
    // A notch of the wheel in, then a drag: the view off its start.
    const int cx = form.drawing().State.MarginLeft + 120;
    const int cy = form.drawing().State.MarginTop + 90;
    if (p.change == Change::EndlessZoom || p.change == Change::EndlessDeeper) {
        form.setEndlessZoom(true);
        for (int i = 0; i < 6; ++i)
            form.handleWheelAt(120, cx, cy);
        if (p.change == Change::EndlessDeeper)
            form.handleKey(Qt::Key_Return); // a level finer
    } else {
        form.handleWheel(120);
    }
    form.handleMousePress(cx, cy);
    form.handleMouseMove(cx + 23, cy - 11);
    form.handleMouseRelease();
    if (p.change == Change::Smooth)
        form.setSmoothing(true);
    form.paintNow();
}

} // namespace

Q_DECLARE_METATYPE(Picture)

class LinksWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::clipboard()->clear(); }
    void cleanup()
    {
        QGuiApplication::clipboard()->clear();
        QTest::qWait(20); // a note's window gone with its form
    }

    void itemsInTheFileMenu()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const QList<QAction*> items = test::MenuItems(*form, "fileMenu");
        const auto at = [&](const char* name) {
            return items.indexOf(form->findChild<QAction*>(QString::fromLatin1(name)));
        };
        QVERIFY(at("CopySvg") >= 0);
        QCOMPARE(at("CopyLink"), at("CopySvg") + 1);
        QCOMPARE(at("Paste"), at("CopyLink") + 1);
        QCOMPARE(items[at("CopyLink")]->text(), QStringLiteral("Копировать ссылку"));
        QCOMPARE(items[at("CopyLink")]->shortcut().toString(), QStringLiteral("Ctrl+L"));
        QCOMPARE(items[at("Paste")]->text(), QStringLiteral("Вставить"));
        QCOMPARE(items[at("Paste")]->shortcut().toString(), QStringLiteral("Ctrl+V"));
    }

    // ---- The round trip -------------------------------------------------------------

    void linkReopensThePicture_data()
    {
        QTest::addColumn<Picture>("picture");
        for (const FractalInfo& f : Fractals)
            QTest::newRow(f.Slug) << Picture{.kind = f.Kind,
                                             .depth = 2 + f.Kind % 3,
                                             .barPercent = 30 + f.Kind,
                                             .change = Change::ViewMoved};
        QTest::newRow("koch1 at start") << Picture{};
        QTest::newRow("koch1 endless zoom")
            << Picture{.kind = 1, .depth = 1, .barPercent = 60, .change = Change::EndlessZoom};
        QTest::newRow("heighway dragon endless zoom, a level finer")
            << Picture{.kind = 13, .depth = 1, .barPercent = 40, .change = Change::EndlessDeeper};
        QTest::newRow("tree endless zoom")
            << Picture{.kind = 6, .depth = 1, .barPercent = 55, .change = Change::EndlessZoom};
        QTest::newRow("snowflake smooth")
            << Picture{.kind = 8, .depth = 3, .barPercent = 45, .change = Change::Smooth};
        QTest::newRow("pasted L-system")
            << Picture{.kind = 0, .depth = 3, .barPercent = 70, .change = Change::ViewMoved};
        QTest::newRow("pasted L-system with chance, variant KTX")
            << Picture{.kind = -1, .depth = 5, .barPercent = 40, .change = Change::ViewMoved};
        QTest::newRow("pasted L-system endless zoom")
            << Picture{.kind = 0, .depth = 4, .barPercent = 35, .change = Change::EndlessZoom};
    }

    void linkReopensThePicture()
    {
        QFETCH(Picture, picture);
        Seen before;
        QString link;
        {
            auto form = StartMainWindow();
            QVERIFY(form);
            Make(*form, picture);
            before = Look(*form);
            link = CopiedLink(*form);
            QVERIFY2(link.startsWith(QStringLiteral("uzorgrad:1?")), qPrintable(link));
            QVERIFY(!link.contains(QLatin1Char(' ')) && !link.contains(QLatin1Char('\n')));
            if (picture.kind == -1) // the variant, in the link and the title
                QVERIFY(link.contains(QStringLiteral("&v=KTX")) &&
                        before.title.contains(QStringLiteral("KTX")));
        }
        auto second = StartMainWindow();
        QVERIFY(second);
        QCOMPARE(second->drawing().State.FractalKind, 1); // as every start
        Paste(*second, link);
        QVERIFY(NoteText(*second).isEmpty());
        const Seen after = Look(*second);
        const QString state = StateMismatch(before, after);
        QVERIFY2(state.isEmpty(), qPrintable(state + QStringLiteral(" differ; ") + link));
        const QString pixels = PixelMismatch(before.client, after.client);
        QVERIFY2(pixels.isEmpty(), qPrintable(pixels + QStringLiteral("; ") + link));
        // And the second window's link is the first one's.
        QCOMPARE(CopiedLink(*second), link);
    }

    // A system opened from a file (its second, so the name counts): the link
    // carries the file's whole text as it is; a file spoilt on disk since
    // would give another picture, and the link is not copied.
    void linkOfASystemFromAFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("two.l"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(TwoSystems);
        }
        Seen before;
        QString link;
        {
            auto form = StartMainWindow();
            QVERIFY(form);
            QVERIFY(form->lsystems()->Open(path, QStringLiteral("Dragon")));
            form->angleBar()->setValue(121);
            form->drawing().State.Depth = 7;
            before = Look(*form);
            link = CopiedLink(*form);
            const LinkReading reading = ReadLink(link.toStdString());
            QVERIFY2(reading.picture, reading.message.c_str());
            QCOMPARE(reading.picture->lsystemText, std::string(TwoSystems));
            QCOMPARE(reading.picture->lsystemName, std::string("Dragon"));

            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("Dragon {\n  Angle 4\n  Axiom FX\n");
            file.close();
            QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
            QTest::keyClick(form->angleBar(), Qt::Key_L, Qt::ControlModifier);
            QCOMPARE(NoteText(*form),
                     QStringLiteral("Ссылка не скопирована: она не открыла бы этот рисунок."));
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        }
        auto second = StartMainWindow();
        QVERIFY(second);
        Paste(*second, link);
        const Seen after = Look(*second);
        const QString state = StateMismatch(before, after);
        QVERIFY2(state.isEmpty(), qPrintable(state));
        const QString pixels = PixelMismatch(before.client, after.client);
        QVERIFY2(pixels.isEmpty(), qPrintable(pixels));
    }

    // ---- At start -------------------------------------------------------------------

    // uzorgrad LINK: the link's picture is the first one; a bad link leaves
    // the window as it starts and says why.
    void linkAtStart_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("note");
        QTest::newRow("good") << "uzorgrad:1?k=4&d=5&a=-12&b=168&w=-1.5,1.25,1.75" << 4 << 5
                              << QString();
        QTest::newRow("later version")
            << "uzorgrad:3?k=4&d=5&a=-12&w=-2,2,2" << 1 << 1
            << QStringLiteral("Ссылка не открыта: она версии 3, её сделал более новый Узорград, "
                              "а этот читает ссылки версии 1.");
    }

    void linkAtStart()
    {
        QFETCH(QString, link);
        QFETCH(int, kind);
        QFETCH(int, depth);
        QFETCH(QString, note);
        test::ProgramSettings().remove(QStringLiteral("window"));
        auto form = std::make_unique<MainWindow>();
        test::ShownWindow = form.get();
        form->openLinkAtStart(ReadLink(link.toStdString()));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form->surface()));
        QTRY_COMPARE(test::WindowState().FractalKind, kind);
        QCOMPARE(test::WindowState().Depth, depth);
        if (note.isEmpty()) {
            QCOMPARE(test::WindowState().WorldLeft, -1.5f);
            QCOMPARE(test::WindowState().AngleOffset, -12.0);
            QCOMPARE(form->angleBar()->value(), 168);
            QVERIFY(!form->links()->note());
        } else {
            QTRY_COMPARE(NoteText(*form), note);
            QCOMPARE(test::WindowState().WorldLeft, -2.0f);
            QCOMPARE(form->angleBar()->value(), 0);
        }
    }

    // ---- Refusals -------------------------------------------------------------------

    void badLinkRefused_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("note");
        const std::string good = "k=4&d=5&a=-12&w=-2,2,2";
        SharedPicture bush;
        bush.lsystemText = TwoSystems;
        bush.depth = 2;
        const std::string bushLink = WriteLink(bush);
        SharedPicture broken = bush;
        broken.lsystemText = "Broken {\n  Angle 6\n  Axiom F\n  F=F+F--F+F\n";
        const auto row = [](const char* name, const std::string& link, const char* note) {
            QTest::newRow(name) << QString::fromStdString(link)
                                << QStringLiteral("Ссылка не открыта: ") + QString::fromUtf8(note);
        };
        row("later version", "uzorgrad:2?" + good,
            "она версии 2, её сделал более новый Узорград, а этот читает ссылки версии 1.");
        row("no version", "uzorgrad:?" + good, "в ней нет номера версии.");
        row("version not a number", "uzorgrad:v1?" + good, "в ней нет номера версии.");
        row("cut before the view", "uzorgrad:1?k=4&d=5&a=-12&w", "она обрезана или повреждена.");
        row("cut before its view field", "uzorgrad:1?k=4&d=5&a=-12", "в ней не хватает поля.");
        row("cut in the L-system", bushLink.substr(0, bushLink.size() / 2),
            "текст L-системы в ней повреждён.");
        row("not base64url", "uzorgrad:1?l=a*b&d=1&a=0&w=-2,2,2",
            "текст L-системы в ней повреждён.");
        row("a space inside", "uzorgrad:1?k=4&d=5& a=-12&w=-2,2,2", "она обрезана или повреждена.");
        row("system does not parse", WriteLink(broken), "L-система в ней не читается.");
        row("no such system", bushLink + "&n=Fern", "L-система в ней не читается.");
        row("depth beyond the limit", "uzorgrad:1?k=4&d=99&a=-12&w=-2,2,2",
            "значение в ней не годится или вне своих пределов.");
        row("kind 22", "uzorgrad:1?k=22&d=1&a=0&w=-2,2,2",
            "значение в ней не годится или вне своих пределов.");
        row("angle too large", "uzorgrad:1?k=4&d=5&a=1e7&w=-2,2,2",
            "значение в ней не годится или вне своих пределов.");
        row("view turned round", "uzorgrad:1?k=4&d=5&a=0&w=2,-2,2",
            "значение в ней не годится или вне своих пределов.");
        row("unknown field", "uzorgrad:1?" + good + "&x=1",
            "в ней поле, которого нет в ссылках версии 1.");
        row("depth twice", "uzorgrad:1?" + good + "&d=2", "одно из её полей повторено.");
        row("longer than 64 KiB", "uzorgrad:1?" + good + "&n=" + std::string(70000, 'a'),
            "она длиннее 64 КиБ.");
    }

    void badLinkRefused()
    {
        QFETCH(QString, link);
        QFETCH(QString, note);
        auto form = StartMainWindow();
        QVERIFY(form);
        Make(*form, Picture{.kind = 9, .depth = 3, .barPercent = 20, .change = Change::ViewMoved});
        const Seen before = Look(*form);
        Paste(*form, link);
        QCOMPARE(NoteText(*form), note);
        QVERIFY(!form->links()->note()->isModal());
        const Seen after = LookPast(*form);
        const QString state = StateMismatch(before, after);
        QVERIFY2(state.isEmpty(), qPrintable(state));
        const QString pixels = PixelMismatch(before.client, after.client);
        QVERIFY2(pixels.isEmpty(), qPrintable(pixels));
        // The window goes on as before; a good link then closes the note.
        Paste(*form, QStringLiteral("uzorgrad:1?k=2&d=2&a=0&w=-2,2,2"));
        QCOMPARE(test::WindowState().FractalKind, 2);
        QVERIFY(NoteText(*form).isEmpty());
    }

    // ---- Paste ----------------------------------------------------------------------

    // A classic text: its first system drawn at depth 1, the text kept whole
    // for the link (the second system too).
    void pasteDrawsAClassicSystem()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        const QImage start = Look(*form).client;
        Paste(*form, QString::fromUtf8(TwoSystems));
        QVERIFY(NoteText(*form).isEmpty());
        QCOMPARE(test::WindowState().FractalKind, LSystemKind);
        QCOMPARE(QString::fromStdString(SelectedLSystem(test::WindowDrawing())->Name),
                 QStringLiteral("Bush"));
        QCOMPARE(test::WindowState().Depth, 1);
        QCOMPARE(form->angleBar()->maximum(), LSystemFractal.BarMax);
        const QImage pasted = Look(*form).client;
        QVERIFY(!PixelMismatch(start, pasted).isEmpty());
        // Drawn as the same system chosen from a file is.
        const LSystemFile file = ParseLSystems(TwoSystems, "bush.l");
        form->chooseLSystem(std::make_shared<const LSystem>(file.Systems.front()));
        const QString pixels = PixelMismatch(pasted, Look(*form).client);
        QVERIFY2(pixels.isEmpty(), qPrintable(pixels));

        // The text went into the editor, shown, as a new file not yet saved.
        auto* editor = form->findChild<LSystemEditor*>();
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->Text(), QString::fromUtf8(TwoSystems));
        QVERIFY(editor->IsModified());
        QVERIFY(editor->FilePath().isEmpty());
        editor->TextEdit()->document()->setModified(false); // no question at the next paste

        Paste(*form, QString::fromUtf8(TwoSystems));
        const LinkReading link = ReadLink(CopiedLink(*form).toStdString());
        QVERIFY2(link.picture, link.message.c_str());
        QCOMPARE(link.picture->lsystemText, std::string(TwoSystems));
        QCOMPARE(link.picture->lsystemName, std::string("Bush"));

        // Typed in the editor and drawn from it: the link carries the
        // editor's text as it now is.
        QTextCursor end = editor->TextEdit()->textCursor();
        end.movePosition(QTextCursor::End);
        editor->TextEdit()->setTextCursor(end);
        QTest::keyClicks(editor->TextEdit(), QStringLiteral("; typed"));
        QTest::keyClick(editor->TextEdit(), Qt::Key_Return);
        editor->TextEdit()->moveCursor(QTextCursor::Start);
        QTRY_VERIFY(SelectedLSystem(test::WindowDrawing()) == editor->System());
        const LinkReading typed = ReadLink(CopiedLink(*form).toStdString());
        QVERIFY2(typed.picture, typed.message.c_str());
        QCOMPARE(QString::fromStdString(typed.picture->lsystemText), editor->Text());
        QVERIFY(typed.picture->lsystemText.ends_with("; typed\n"));
        editor->TextEdit()->document()->setModified(false);
    }

    // Anything else: a note that says what the clipboard held, and nothing changed.
    void pasteOfSomethingElse_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("note");
        QTest::newRow("nothing") << "nothing"
                                 << "Не вставлено: буфер обмена пуст.";
        QTest::newRow("a picture")
            << "picture"
            << "Не вставлено: в буфере обмена рисунок. Вставить можно ссылку Узорграда или "
               "текст L-системы.";
        QTest::newRow("text") << "text"
                              << "Не вставлено: в буфере обмена текст, но не ссылка Узорграда и "
                                 "не L-система.";
        QTest::newRow("a broken system")
            << "broken"
            << "Не вставлено: в буфере обмена текст, но не ссылка Узорграда и не L-система.";
        QTest::newRow("text of over 1 MiB")
            << "huge"
            << "Не вставлено: текст в буфере обмена длиннее 1 МиБ, а L-системы длиннее не бывают.";
        QTest::newRow("a web address")
            << "address"
            << "Не вставлено: в буфере обмена текст, но не ссылка Узорграда и не L-система.";
    }

    void pasteOfSomethingElse()
    {
        QFETCH(QString, held);
        QFETCH(QString, note);
        auto form = StartMainWindow();
        QVERIFY(form);
        Make(*form, Picture{.kind = 3, .depth = 3, .barPercent = 60, .change = Change::ViewMoved});
        const Seen before = Look(*form);
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (held == QLatin1String("picture")) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            clipboard->setImage(image);
        } else if (held == QLatin1String("text")) {
            clipboard->setText(QStringLiteral("Koch curve, depth 5, bent 12 degrees"));
        } else if (held == QLatin1String("broken")) {
            clipboard->setText(QStringLiteral("Broken {\n  Angle 6\n  Axiom F\n"));
        } else if (held == QLatin1String("huge")) {
            clipboard->setText(QString::fromUtf8(TwoSystems).repeated(12000));
        } else if (held == QLatin1String("address")) {
            clipboard->setText(QStringLiteral("https://uzorgrad.example.org/?k=4&d=5"));
        }
        QTest::keyClick(form->angleBar(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(NoteText(*form), note);
        const QString detail = form->links()->note()->informativeText();
        const Seen after = LookPast(*form);
        const QString state = StateMismatch(before, after);
        QVERIFY2(state.isEmpty(), qPrintable(state));
        QVERIFY(PixelMismatch(before.client, after.client).isEmpty());
        if (held == QLatin1String("text")) // the text is named
            QVERIFY(detail.contains(QStringLiteral("Koch curve")));
    }
};

QTEST_MAIN(LinksWindowTest)
#include "test_links_window.moc"
