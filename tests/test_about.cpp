// The About box on a virtual display: its layout, its content across
// showings, its picture as drawn, and that closing it, however it is closed,
// leaves the main window as it was.

#include "app/about/aboutbox.h"
#include "app/mainwindow.h"
#include "core/draw_state.h"
#include "render/fractals.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// What the box shows while it is up.
struct AboutContent {
    QString title;
    QString label;
    QStringList memoLines;
    bool memoReadOnly = false;
    QString button;
    bool buttonIsDefault = false;
    QSize pictureSize;
    QImage shownPicture; // the picture box as drawn
    QList<QRect> geometries;
    QWidget* focus = nullptr;
};

AboutContent ReadContent(AboutBox& box)
{
    AboutContent c;
    c.title = box.windowTitle();
    c.label = box.title()->text();
    for (QTextBlock b = box.note()->document()->begin(); b.isValid(); b = b.next())
        c.memoLines << b.text();
    c.memoReadOnly = box.note()->isReadOnly();
    c.button = box.okButton()->text();
    c.buttonIsDefault = box.okButton()->isDefault();
    c.pictureSize = box.picture()->pixmap().size();
    c.shownPicture = box.picture()->grab().toImage();
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             &box, box.panel(), box.picture(), box.title(), box.note(), box.okButton()})
        c.geometries << w->geometry();
    c.focus = box.focusWidget();
    return c;
}

// Opens the box the way the menu item "О программе" does. While the box is up,
// `inside` runs in its modal loop and must close it; if it does not, a guard
// closes it so the test cannot hang.
void OpenFromMenu(MainWindow& form, AboutBox& box, const std::function<void()>& inside)
{
    QTimer::singleShot(0, &box, inside);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &box, [&box] { box.done(-1); });
    guard.start(10000);
    form.showAbout();
}

// What the user can see of the main window and its drawing state.
struct MainState {
    int depth, kind, divisor, bar, barMax;
    double angle;
    float left, right, top, bottom, pixelSize;
    int viewWidth, viewHeight;
    bool busy, dragging, visible;
};

MainState ReadMainState(const MainWindow& form)
{
    const TDrawState& s = form.drawing().State;
    return {.depth = s.Depth,
            .kind = s.FractalKind,
            .divisor = s.AngleDivisor,
            .bar = form.angleBar()->value(),
            .barMax = form.angleBar()->maximum(),
            .angle = s.AngleOffset,
            .left = s.WorldLeft,
            .right = s.WorldRight,
            .top = s.WorldTop,
            .bottom = s.WorldBottom,
            .pixelSize = s.PixelSize,
            .viewWidth = s.ViewWidth,
            .viewHeight = s.ViewHeight,
            .busy = s.Busy,
            .dragging = s.Dragging,
            .visible = form.isVisible()};
}

// The widgets that Tab visits, in order, starting from the window.
QList<QWidget*> TabChain(QWidget& window)
{
    QList<QWidget*> chain;
    for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window) && w->isEnabled())
            chain << w;
    return chain;
}

enum class CloseBy { OkButton, EnterKey, CloseCommand, WindowClose, EscapeKey };

} // namespace

Q_DECLARE_METATYPE(CloseBy)

class AboutTest : public QObject {
    Q_OBJECT

private slots:
    void layoutMatchesDesign_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("panel") << "panel"
                               << "aboutBox" << QRect(8, 8, 281, 161);
        QTest::newRow("picture") << "picture"
                                 << "panel" << QRect(144, 8, 129, 65);
        QTest::newRow("title") << "title"
                               << "panel" << QRect(8, 18, 127, 47);
        QTest::newRow("note") << "note"
                              << "panel" << QRect(8, 80, 169, 73);
        QTest::newRow("okButton") << "okButton"
                                  << "aboutBox" << QRect(199, 108, 75, 25);
    }

    void layoutMatchesDesign()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);

        AboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const auto* part = box.findChild<QWidget*>(name);
        QVERIFY(part);
        QVERIFY(part->isVisible());
        QCOMPARE(part->parentWidget()->objectName(), parent);
        QCOMPARE(part->geometry(), geometry);
    }

    void dialogFrame()
    {
        AboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        QCOMPARE(box.size(), QSize(298, 174));
        QCOMPARE(box.minimumSize(), box.maximumSize()); // no resizing
        const Qt::WindowFlags flags = box.windowFlags();
        QVERIFY(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(box.isModal());

        // Centred on the screen, whatever window opened it.
        const QPoint screenCentre = box.screen()->availableGeometry().center();
        QTRY_VERIFY((box.frameGeometry().center() - screenCentre).manhattanLength() <= 2);

        // The button lies over the panel and is drawn above it.
        QVERIFY(box.panel()->geometry().contains(box.okButton()->geometry()));
        QCOMPARE(box.childAt(box.okButton()->geometry().center()), box.okButton());

        // Tab order: the memo takes the focus first, then the button.
        QCOMPARE(box.focusWidget(), box.note());
        QCOMPARE(TabChain(box), (QList<QWidget*>{box.note(), box.okButton()}));
    }

    // All five lines stand in the memo at once, none wrapped or cut off.
    void memoShowsEveryLineWhole()
    {
        AboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QPlainTextEdit* memo = box.note();
        QCOMPARE(memo->document()->blockCount(), 5);
        const QRect viewport = memo->viewport()->rect();
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
            QTextCursor start(b);
            QTextCursor end(b);
            end.movePosition(QTextCursor::EndOfBlock);
            const QRect first = memo->cursorRect(start);
            const QRect last = memo->cursorRect(end);
            QCOMPARE(last.top(), first.top()); // one line: no wrap
            QVERIFY2(viewport.contains(first) && viewport.contains(last), qPrintable(b.text()));
        }
    }

    // The memo is read only: it takes the focus and the mouse selects in it
    // (so its text can be copied), but it draws no caret, in any phase of
    // the caret's blinking.
    void memoShowsNoCaret()
    {
        AboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QPlainTextEdit* memo = box.note();
        QTRY_VERIFY(memo->hasFocus());
        const Qt::TextInteractionFlags flags = memo->textInteractionFlags();
        QVERIFY(!(flags & (Qt::TextEditable | Qt::TextSelectableByKeyboard)));
        QVERIFY(flags & Qt::TextSelectableByMouse);

        // Nothing that is shown changes over a blink and a half, nor when the
        // text cursor is put on another line: a caret, blinking or steady,
        // would show in one or the other.
        memo->setTextCursor(QTextCursor(memo->document()->findBlockByNumber(3)));
        QCoreApplication::processEvents();
        const QImage still = memo->viewport()->grab().toImage();
        const int blink = std::max(QApplication::cursorFlashTime(), 100);
        QElapsedTimer watch;
        watch.start();
        int looks = 0;
        do {
            QTest::qWait(blink / 8);
            ++looks;
            QVERIFY2(
                memo->viewport()->grab().toImage() == still,
                qPrintable(QStringLiteral("look %1 after %2 ms").arg(looks).arg(watch.elapsed())));
        } while (watch.elapsed() < blink + blink / 2);
        memo->setTextCursor(QTextCursor(memo->document()->findBlockByNumber(1)));
        QCoreApplication::processEvents();
        QCOMPARE(memo->viewport()->grab().toImage(), still);

        // Keys that would move a caret change nothing that is shown.
        const QImage before = memo->viewport()->grab().toImage();
        QTest::keyClick(memo, Qt::Key_Down);
        QTest::keyClick(memo, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(memo->viewport()->grab().toImage(), before);
    }

    // The picture is the JPEG asset, stretched to fill its box.
    void pictureFillsItsBox()
    {
        QImageReader reader(QStringLiteral(":/about.jpg"));
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(300, 213));

        AboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(!box.picture()->pixmap().isNull());
        QCOMPARE(box.picture()->pixmap().size(), QSize(300, 213));

        // Drawn: a blue ground out to every corner of the box, with bright
        // filaments on it.
        const QImage shown = box.picture()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size() / shown.devicePixelRatio(), QSize(129, 65));
        const int w = shown.width() - 1;
        const int h = shown.height() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)}) {
            const QRgb p = shown.pixel(corner);
            QVERIFY2(qBlue(p) > qRed(p) + 15 && qBlue(p) >= qGreen(p),
                     qPrintable(QColor(p).name()));
        }
        int bright = 0;
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x)
                if (qGray(shown.pixel(x, y)) > 160)
                    ++bright;
        QVERIFY2(bright > shown.width() * shown.height() / 50, qPrintable(QString::number(bright)));
    }

    // Opened twice from the menu, the box shows the same each time, even
    // after the user has typed into the memo and left the box.
    void sameContentEachShowing()
    {
        MainWindow form;
        AboutBox box;
        form.setAboutBox(&box);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        AboutContent first;
        OpenFromMenu(form, box, [&] {
            first = ReadContent(box);
            QTest::keyClicks(box.note(), QStringLiteral("abc"));
            QTest::keyClick(box.note(), Qt::Key_Delete);
            QTest::keyClick(box.note(), Qt::Key_Backspace);
            QTest::keyClick(box.note(), Qt::Key_V, Qt::ControlModifier);
            box.close();
        });
        QCOMPARE(box.result(), int(QDialog::Rejected));
        QVERIFY(!box.isVisible());

        AboutContent second;
        bool wasVisible = false;
        OpenFromMenu(form, box, [&] {
            wasVisible = box.isVisible();
            second = ReadContent(box);
            QTest::mouseClick(box.okButton(), Qt::LeftButton);
        });
        QVERIFY(wasVisible);
        QCOMPARE(box.result(), int(QDialog::Accepted));

        QCOMPARE(first.title, QStringLiteral("About"));
        QCOMPARE(first.label, QStringLiteral("Узорград"));
        const QStringList lines{
            QStringLiteral("Управление:"),
            QStringLiteral("1. Мышка с колёсиком."),
            QStringLiteral("2. Клавиша Enter и BackSpace."),
            QStringLiteral("3. Ctrl+S/C/E/G/L, A, Z, V, Пробел."),
            QStringLiteral("https://uzorgrad.example.org"),
        };
        QCOMPARE(first.memoLines, lines);
        QVERIFY(first.memoReadOnly);
        QCOMPARE(first.button, QStringLiteral("Ясно"));
        QVERIFY(first.buttonIsDefault);
        QCOMPARE(first.pictureSize, QSize(300, 213));
        QCOMPARE(first.focus, box.note());
        QVERIFY(!first.shownPicture.isNull());

        QCOMPARE(second.title, first.title);
        QCOMPARE(second.label, first.label);
        QCOMPARE(second.memoLines, first.memoLines);
        QCOMPARE(second.memoReadOnly, first.memoReadOnly);
        QCOMPARE(second.button, first.button);
        QCOMPARE(second.buttonIsDefault, first.buttonIsDefault);
        QCOMPARE(second.pictureSize, first.pictureSize);
        QCOMPARE(second.shownPicture, first.shownPicture);
        QCOMPARE(second.geometries, first.geometries);
    }

    // However the box is closed, showAbout returns and the main window is as
    // it was: the keys that close the box do not reach the main window.
    void closingChangesNothing_data()
    {
        QTest::addColumn<CloseBy>("closeBy");
        QTest::addColumn<int>("result");
        QTest::newRow("Ясно") << CloseBy::OkButton << int(QDialog::Accepted);
        QTest::newRow("Enter") << CloseBy::EnterKey << int(QDialog::Accepted);
        QTest::newRow("close command") << CloseBy::CloseCommand << int(QDialog::Rejected);
        QTest::newRow("window close") << CloseBy::WindowClose << int(QDialog::Rejected);
        QTest::newRow("Escape") << CloseBy::EscapeKey << int(QDialog::Rejected);
    }

    void closingChangesNothing()
    {
        QFETCH(CloseBy, closeBy);
        QFETCH(int, result);

        MainWindow form;
        AboutBox box;
        form.setAboutBox(&box);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // Away from the start: the tree at depth 3, its angle moved, the view
        // panned and zoomed.
        const FractalInfo* tree = FindFractal(4);
        QVERIFY(tree);
        form.chooseFractal(*tree);
        form.handleKey(Qt::Key_Return);
        form.handleKey(Qt::Key_Return);
        form.angleBar()->setValue(form.angleBar()->value() + 17);
        form.handleMousePress(100, 100);
        form.handleMouseMove(130, 90);
        form.handleMouseRelease();
        form.handleWheel(120);
        form.paintNow(); // the world window's bottom follows at a paint
        const MainState before = ReadMainState(form);
        QCOMPARE(before.depth, 3);
        QVERIFY(before.angle != 0.0);

        bool wasUp = false;
        OpenFromMenu(form, box, [&] {
            wasUp = box.isVisible() && QApplication::activeModalWidget() == &box;
            switch (closeBy) {
            case CloseBy::OkButton: QTest::mouseClick(box.okButton(), Qt::LeftButton); break;
            case CloseBy::EnterKey: QTest::keyClick(box.note(), Qt::Key_Return); break;
            case CloseBy::CloseCommand: box.close(); break;
            case CloseBy::WindowClose: box.windowHandle()->close(); break;
            case CloseBy::EscapeKey: QTest::keyClick(box.note(), Qt::Key_Escape); break;
            }
        });
        QVERIFY(wasUp);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), result);

        QCoreApplication::processEvents(); // the repaint of the uncovered surface
        const MainState after = ReadMainState(form);
        QCOMPARE(after.depth, before.depth);
        QCOMPARE(after.kind, before.kind);
        QCOMPARE(after.divisor, before.divisor);
        QCOMPARE(after.angle, before.angle);
        QCOMPARE(after.bar, before.bar);
        QCOMPARE(after.barMax, before.barMax);
        QCOMPARE(after.left, before.left);
        QCOMPARE(after.right, before.right);
        QCOMPARE(after.top, before.top);
        QCOMPARE(after.bottom, before.bottom);
        QCOMPARE(after.pixelSize, before.pixelSize);
        QCOMPARE(after.viewWidth, before.viewWidth);
        QCOMPARE(after.viewHeight, before.viewHeight);
        QCOMPARE(after.busy, false);
        QCOMPARE(after.dragging, false);
        QVERIFY(after.visible);
    }
};

QTEST_MAIN(AboutTest)
#include "test_about.moc"
