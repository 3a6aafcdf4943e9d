// The L-system editor in the main window: its dock "Редактор L-системы"
// (right by default, movable, floating, hidden at start), the items of the
// L-system text at the top of "Файл" ("Новая L-система" Ctrl+N, "Открыть
// L-систему…" Ctrl+O, "Сохранить L-систему" Ctrl+S in the editor,
// "Сохранить L-систему как…" Ctrl+Shift+S), the editor's item of "Вид"
// (Ctrl+E), and, in "L-системы", the collection and the files opened
// recently.
//
// While the dock is shown the editor is where L-systems are read: the file
// opened goes into it, a system chosen from a menu is shown there with the
// cursor in it, and what it reads as you type is drawn (MainWindow::
// showEditedLSystem), its faults marked in the text; the menu's file, if it
// is the editor's, is neither drawn again nor told about from the menu's side.
// With the dock hidden, files open as the menu opens them, with its error
// dialog.
#pragma once

#include <QObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class LSystemEditor;
class MainWindow;
class QAction;
class QDockWidget;
class QKeyEvent;
class QMenu;
struct LSystem;

class EditorControls final : public QObject {
    Q_OBJECT

public:
    // Adds the items to the window's menus and the dock to the window.
    EditorControls(MainWindow& window, QMenu& file, QMenu& lsystems, QMenu& view);

    LSystemEditor* editor() const { return editor_; }
    QDockWidget* dock() const { return dock_; }
    bool shown() const;
    // Whether `receiver` is the dock or lies in it: its keys are the editor's.
    bool ownsWidget(const QObject* receiver) const;
    // Whether the keyboard is in the dock.
    bool focusInDock() const;

    // Ctrl+E: shows the dock and gives it the keyboard; with the keyboard in
    // it, hides it (and the picture has the keyboard again).
    void toggleByKey();
    // Shows the dock with the keyboard in the text, or hides it.
    void setShown(bool on);

    // "Открыть L-систему…", a recent file, a system of the collection: into
    // the editor while it is shown, else as the menu opens files.
    void openFromDialog();
    void open(const QString& path, const QString& name = {});
    // "Новая L-система": shows the dock with a small working system.
    void newSystem();
    // A pasted text of systems: shown in the dock as a new unsaved file, the
    // cursor in its first system; false if the user chose to keep the text
    // the editor held.
    bool takePastedText(const QString& text);

    // The keys the editor gives the window while it has the keyboard:
    // Ctrl+S (save the text), Ctrl+E, Alt+Enter and Alt+Backspace (depth),
    // Alt+Left and Alt+Right, Alt+Page Up and Alt+Page Down (angle). True if
    // `event` (a key press or its shortcut override) was one of them.
    bool editorKey(QKeyEvent& event);

    // The window closes: an unsaved text is asked about once (save, discard,
    // cancel). True if the window may close.
    bool mayClose();

    // At start: the text a run left unsaved is offered back; restored, it is
    // shown in the dock and drawn.
    void offerRecovery();

    // The files opened lately, the latest first, at most MaxRecentFiles.
    static QStringList recentFiles();
    static void rememberRecentFile(const QString& path);
    static constexpr int MaxRecentFiles = 10;

    QAction* editorItem() const { return editorItem_; }
    QMenu* recentMenu() const { return recent_; }
    QMenu* collectionMenu() const { return collection_; }
    // The other files opened in this run, a submenu each with their systems
    // (the file on screen has its systems in the menu itself).
    QList<QMenu*> openedFileMenus() const { return opened_; }

private:
    void buildFileItems(QMenu& file);
    void buildListItems(QMenu& lsystems);
    void rebuildRecent();
    void noteOpened(const QString& before);
    void systemChosenFromMenu(const std::shared_ptr<const LSystem>& system);
    void edited(std::shared_ptr<const LSystem> system);

    MainWindow& window_;
    QDockWidget* dock_ = nullptr;
    LSystemEditor* editor_ = nullptr;
    QAction* editorItem_ = nullptr;
    QAction* saveItem_ = nullptr;
    QAction* saveAsItem_ = nullptr;
    QMenu* lsystems_ = nullptr;
    QAction* listSeparator_ = nullptr;
    QList<QMenu*> opened_;
    QMenu* recent_ = nullptr;
    QMenu* collection_ = nullptr;
    int discardedRevision_ = -1; // the text the user chose to discard on closing
};
