// The window in the language its locale asks for, as the program chooses and
// installs it at start: every menu item, the title, the About box, the error
// dialog of an L-system file and the save dialog, read as the user sees them.
// Run once for each locale; the expected language is the test's argument
// (UZORGRAD_EXPECTED_LANGUAGE: ru or en). In Russian every text is exactly
// the one the window has always shown; in English none is empty and none
// has a Cyrillic letter left.

#include "app/about/aboutbox.h"
#include "app/language.h"
#include "app/link_actions.h"
#include "app/lsystem_controls.h"
#include "app/translator.h"
#include "render/fractals.h"
#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include <functional>

using test::StartMainWindow;

namespace {

bool English() { return qEnvironmentVariable("UZORGRAD_EXPECTED_LANGUAGE") == QLatin1String("en"); }

bool HasCyrillic(const QString& text)
{
    return std::ranges::any_of(text,
                               [](QChar c) { return c.unicode() >= 0x400 && c.unicode() < 0x530; });
}

// A text as the language expects it: the Russian one exactly, or an English
// one, not empty and with no Cyrillic left.
void CheckText(const QString& shown, const QString& russian, const QString& english)
{
    if (English()) {
        QVERIFY2(!shown.isEmpty() && !HasCyrillic(shown), qPrintable(shown));
        QCOMPARE(shown, english);
    } else {
        QCOMPARE(shown, russian);
    }
}

// Runs `act` on the first visible top-level widget of type T once it shows,
// from a timer: the dialogs run event loops of their own.
template <typename T>
void WhenShown(QTimer& timer, std::function<void(T*)> act)
{
    QObject::connect(&timer, &QTimer::timeout, [&timer, act] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* widget = qobject_cast<T*>(window); widget && widget->isVisible()) {
                timer.stop();
                act(widget);
                return;
            }
        }
    });
    timer.start(5);
}

} // namespace

class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    // As main() does, from this process's locale variables.
    void initTestCase()
    {
        const UiLanguage language = ChooseLanguage(ProcessLocaleVariables());
        QCOMPARE(language, English() ? UiLanguage::English : UiLanguage::Russian);
        QVERIFY(InstallTranslations(*qApp, language));
    }

    void menuItem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        const auto row = [](const char* name, const char* russian, const char* english) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(russian)
                                << QString::fromUtf8(english);
        };
        row("fileMenu", "Файл", "File");
        row("fractalMenu", "Фрактал", "Fractal");
        row("lsystemMenu", "L-системы", "L-systems");
        row("viewMenu", "Вид", "View");
        row("Quit", "Выход", "Quit");
        for (const FractalInfo& f : Fractals)
            row(f.ItemName, f.Caption, f.EnglishName);
        row("OpenLSystem", "Открыть L-систему…", "Open L-system…");
        row("SavePicture", "Сохранить рисунок…", "Save picture…");
        row("CopyPicture", "Копировать рисунок", "Copy picture");
        row("CopySvg", "Копировать как SVG", "Copy as SVG");
        row("CopyLink", "Копировать ссылку", "Copy link");
        row("Paste", "Вставить", "Paste");
        row("EndlessZoom", "Бесконечное приближение", "Endless zoom");
        row("aboutItem", "О программе", "About");
    }

    void menuItem()
    {
        QFETCH(QString, name);
        QFETCH(QString, russian);
        QFETCH(QString, english);
        auto form = StartMainWindow();
        QVERIFY(form);
        const QAction* item = form->findChild<QAction*>(name);
        if (!item) {
            const auto* menu = form->findChild<QMenu*>(name);
            QVERIFY(menu);
            item = menu->menuAction();
        }
        CheckText(item->text(), russian, english);
    }

    // Every item of the menu bar and of its menus, those added since
    // included: none empty, none left untranslated.
    void everyMenuText()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QList<QAction*> items = form->menuBar()->actions();
        QCOMPARE(items.size(), 5);
        for (const QAction* title : form->menuBar()->actions())
            if (title->menu())
                items += title->menu()->actions();
        int texts = 0;
        for (const QAction* item : items) {
            if (item->isSeparator())
                continue;
            ++texts;
            QVERIFY2(!item->text().isEmpty(), qPrintable(item->objectName()));
            QVERIFY2(HasCyrillic(item->text()) != English(), qPrintable(item->text()));
        }
        QVERIFY(texts >= 2 + 21 + 4);
        CheckText(form->windowTitle(), QStringLiteral("Узорград"), QStringLiteral("Uzorgrad"));
    }

    // The five titles of the menu bar stand in one row of the window at
    // start, in either language.
    void menuTitlesInOneRow()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QCOMPARE(form->width(), 300);
        const QList<QAction*> bar = form->menuBar()->actions();
        QCOMPARE(bar.size(), 5);
        const int top = form->menuBar()->actionGeometry(bar[0]).top();
        for (QAction* title : bar) {
            const QRect place = form->menuBar()->actionGeometry(title);
            QVERIFY2(!place.isEmpty() && form->menuBar()->rect().contains(place) &&
                         place.top() == top,
                     qPrintable(title->text()));
        }
    }

    void aboutBox()
    {
        AboutBox box;
        CheckText(box.windowTitle(), QStringLiteral("About"), QStringLiteral("About"));
        CheckText(box.title()->text(), QStringLiteral("Узорград"), QStringLiteral("Uzorgrad"));
        CheckText(box.okButton()->text(), QStringLiteral("Ясно"), QStringLiteral("OK"));
        QStringList lines;
        for (QTextBlock b = box.note()->document()->begin(); b.isValid(); b = b.next())
            lines << b.text();
        const QStringList russian{QStringLiteral("Управление:"),
                                  QStringLiteral("1. Мышка с колёсиком."),
                                  QStringLiteral("2. Клавиша Enter и BackSpace."),
                                  QStringLiteral("3. Ctrl+S/C/E/G/L, A, Z, V, Пробел."),
                                  QStringLiteral("https://uzorgrad.example.org")};
        const QStringList english{QStringLiteral("Controls:"),
                                  QStringLiteral("1. The mouse and its wheel."),
                                  QStringLiteral("2. Enter and BackSpace keys."),
                                  QStringLiteral("3. Ctrl+S/C/E/G/L, A, Z, V, Space."),
                                  QStringLiteral("https://uzorgrad.example.org")};
        CheckText(lines.join(QLatin1Char('\n')), russian.join(QLatin1Char('\n')),
                  english.join(QLatin1Char('\n')));
    }

    // A link of a later version: the note names both versions, in the
    // window's language.
    void laterLinkNote()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        form->links()->openLink(QStringLiteral("uzorgrad:7?k=1&d=1&a=0&w=-2,2,2"));
        QVERIFY(form->links()->note());
        CheckText(form->links()->note()->text(),
                  QStringLiteral("Ссылка не открыта: она версии 7, её сделал более новый "
                                 "Узорград, а этот читает ссылки версии 1."),
                  QStringLiteral("Link not opened: it is of version 7, made by a later Uzorgrad; "
                                 "this one reads links of version 1."));
        QCOMPARE(test::WindowState().FractalKind, 1);
    }

    // A file with no good system: the error dialog's heading and its button.
    void errorDialog()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.l"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!form->lsystems()->Open(path));
        QMessageBox* box = form->lsystems()->ErrorDialog();
        QVERIFY(box);
        const QString heading = box->text().section(QLatin1Char('\n'), 0, 0);
        CheckText(heading, QStringLiteral("Файл не открыт: в нём нет ни одной годной L-системы."),
                  QStringLiteral("The file was not opened: it holds no good L-system."));
        CheckText(box->windowTitle(), QStringLiteral("Узорград"), QStringLiteral("Uzorgrad"));
        QVERIFY(box->button(QMessageBox::Ok));
        QCOMPARE(box->button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
        box->hide();
    }

    // The save dialog: its title and size row, ours; its buttons, Qt's.
    void saveDialog()
    {
        auto form = StartMainWindow();
        QVERIFY(form);
        QString title, sizeLabel, cancel;
        QStringList sizes;
        QTimer timer;
        WhenShown<QFileDialog>(timer, [&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            const auto* list = dialog->findChild<QComboBox*>(QStringLiteral("PictureSize"));
            for (int i = 0; list && i < list->count(); ++i)
                sizes << list->itemText(i);
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->buddy() == nullptr && label->text().endsWith(QLatin1Char(':')) &&
                    label->parentWidget() == dialog && label->text().contains(QLatin1String("PNG")))
                    sizeLabel = label->text();
            if (const auto* buttons = dialog->findChild<QDialogButtonBox*>())
                if (const QPushButton* b = buttons->button(QDialogButtonBox::Cancel))
                    cancel = b->text();
            dialog->reject();
        });
        form->pictures()->askToSave();
        QTRY_VERIFY(!title.isEmpty());
        CheckText(title, QStringLiteral("Сохранить рисунок"), QStringLiteral("Save picture"));
        CheckText(sizeLabel, QStringLiteral("Размер PNG:"), QStringLiteral("PNG size:"));
        QCOMPARE(sizes.size(), 4);
        CheckText(sizes[0].section(QStringLiteral(" — "), 1), QStringLiteral("как на экране"),
                  QStringLiteral("as on screen"));
        CheckText(sizes[3], QStringLiteral("другой:"), QStringLiteral("other:"));
        // Qt's own button, in Qt's translation.
        CheckText(cancel, QStringLiteral("Отмена"), QStringLiteral("Cancel"));
    }
};

QTEST_MAIN(LanguageTest)
#include "test_language.moc"
