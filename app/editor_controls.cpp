// The editor in the window.
//
//   Construction   the dock, the items of "Файл", "L-системы" and "Вид"
//   Showing        Ctrl+E, the dock shown and hidden, the system on screen
//   Files          open, new, recent files
//   Keys           what the editor's keys give the window
//   Closing        the unsaved text, the recovery copy

#include "editor_controls.h"

#include "lsystem_controls.h"
#include "lsystem_editor.h"
#include "mainwindow.h"
#include "settings.h"
#include "render/lsystem_view.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// The dock's width when it is first shown beside the picture, and the
// separator between the two.
constexpr int DockWidth = 320;
// Added to the window's width when the dock appears and taken off when it goes, so that the
// picture keeps its size: a window 900 wide grows to 900 + 320 + 4 = 1224 and, with the dock still
// 320 wide, returns to 900.
constexpr int DockSeparator = 4;

// A menu caption shows '&' as it is, not as a mnemonic.
QString Caption(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

} // namespace

// ---- Construction ------------------------------------------------------------------

EditorControls::EditorControls(MainWindow& window, QMenu& file, QMenu& lsystems, QMenu& view)
    : QObject(&window), window_(window)
{
    // The dock belongs to the window, as this object does, and the editor to the dock, so Qt's
    // parent ownership deletes them all. The window's LSystemControls must exist before this
    // constructor runs, because the file items and the connections at the end reach through it.
    dock_ = new QDockWidget(LSystemEditor::Title(), &window);
    dock_->setObjectName(QStringLiteral("editorDock"));
    dock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                       QDockWidget::DockWidgetFloatable);
    editor_ = new LSystemEditor(dock_);
    dock_->setWidget(editor_);
    window.addDockWidget(Qt::RightDockWidgetArea, dock_);
    dock_->hide(); // the window at start is the picture alone

    buildFileItems(file);
    buildListItems(lsystems);

    // "Вид": after the modes.
    editorItem_ = view.addAction(LSystemEditor::Title());
    editorItem_->setObjectName(QStringLiteral("LSystemEditor"));
    editorItem_->setCheckable(true);
    // The key filter takes Ctrl+E (shown or given the keyboard, or hidden);
    // the shortcut here just shows it in the menu.
    editorItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    editorItem_->setShortcutContext(Qt::WidgetShortcut);
    // Listens to triggered and not to toggled: the setChecked call below, which follows the dock,
    // emits only toggled and so does not come back into setShown.
    connect(editorItem_, &QAction::triggered, this, [this](bool on) { setShown(on); });
    // The signal's own argument is passed over, as it also turns false when the dock is merely
    // covered, for instance behind another tab. isHidden() tells whether the dock was really put
    // away.
    connect(dock_, &QDockWidget::visibilityChanged, this, [this] {
        editorItem_->setChecked(!dock_->isHidden());
        if (dock_->isHidden() && window_.isVisible() && !window_.isActiveWindow())
            window_.activateWindow(); // a floating dock closed: back to the picture
    });

    connect(editor_, &LSystemEditor::systemChanged, this,
            [this](std::shared_ptr<const LSystem> system) { edited(std::move(system)); });
    // The keyboard goes to the angle bar, the same place setShown(false) hands it to.
    connect(editor_, &LSystemEditor::focusToPicture, this, [this] {
        window_.activateWindow();
        window_.angleBar()->setFocus();
    });
    connect(editor_, &LSystemEditor::filePathChanged, this, [](const QString& path) {
        if (!path.isEmpty())
            rememberRecentFile(path);
    });
    // Saving is offered only while there is text. Both items start disabled in buildFileItems, and
    // this keeps them in step from the first change on.
    connect(editor_->TextEdit(), &QPlainTextEdit::textChanged, this, [this] {
        const bool any = !editor_->TextEdit()->document()->isEmpty();
        saveItem_->setEnabled(any);
        saveAsItem_->setEnabled(any);
    });

    LSystemControls& controls = *window_.lsystems();
    // Tells LSystemControls whether a file is in the editor's hands, which takes a shown dock and
    // a text that has a file. The paths are compared as QFileInfo, so two spellings of one file,
    // relative and absolute, count as equal.
    controls.SetEditorHolds([this](const QString& path) {
        return shown() && !editor_->FilePath().isEmpty() &&
               QFileInfo(editor_->FilePath()) == QFileInfo(path);
    });
    connect(&controls, &LSystemControls::systemChosen, this,
            [this](const std::shared_ptr<const LSystem>& system) { systemChosenFromMenu(system); });
}

void EditorControls::buildFileItems(QMenu& file)
{
    // Fetched before anything is inserted, as the anchor for the new items. In an empty menu it is
    // null, and Qt then appends instead of inserting.
    QAction* first = file.actions().value(0);
    auto* newItem = new QAction(tr("Новая L-система"), &file);
    newItem->setObjectName(QStringLiteral("NewLSystem"));
    newItem->setShortcut(QKeySequence::New);
    connect(newItem, &QAction::triggered, this, [this] { newSystem(); });

    // The item comes from LSystemControls; its dialog and what follows are handled here, so that
    // opening can take the editor's text into account.
    QAction* open = window_.lsystems()->OpenAction();
    connect(open, &QAction::triggered, this, [this] { openFromDialog(); });

    // Ctrl+S saves the picture, but in the editor, where it saves the text,
    // as editors do; the key filter gives it there (editorKey).
    saveItem_ = new QAction(
        tr("Сохранить L-систему") + QLatin1Char('\t') + tr("Ctrl+S в редакторе"), &file);
    saveItem_->setObjectName(QStringLiteral("SaveLSystem"));
    connect(saveItem_, &QAction::triggered, this, [this] { editor_->Save(); });
    saveAsItem_ = new QAction(tr("Сохранить L-систему как…"), &file);
    saveAsItem_->setObjectName(QStringLiteral("SaveLSystemAs"));
    saveAsItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(saveAsItem_, &QAction::triggered, this, [this] { editor_->SaveAs(); });
    saveItem_->setEnabled(false);
    saveAsItem_->setEnabled(false);

    // The list gives the order in the menu. The separator goes in afterwards before the same
    // anchor, and so lands between these four items and the older ones.
    file.insertActions(first, {newItem, open, saveItem_, saveAsItem_});
    file.insertSeparator(first);
}

void EditorControls::buildListItems(QMenu& lsystems)
{
    lsystems_ = &lsystems;
    // Kept as an anchor: noteOpened inserts the submenus of earlier files before it, which places
    // them above the collection and the recent files.
    listSeparator_ = lsystems.addSeparator();
    collection_ = lsystems.addMenu(tr("Коллекция Узорграда"));
    collection_->setObjectName(QStringLiteral("collectionMenu"));
    const QString path = LSystemControls::InstalledCollection();
    const LSystemFile collection = ReadLSystemFile(QFile::encodeName(path).toStdString());
    for (const LSystem& system : collection.Systems) {
        // The plain name is what open() is given; only the caption has its '&' doubled. A system
        // called "A&B" is shown through "A&&B" but must be looked up as "A&B".
        const QString name = QString::fromStdString(system.Name);
        QAction* item = collection_->addAction(Caption(name));
        connect(item, &QAction::triggered, this, [this, path, name] { open(path, name); });
    }
    // A collection that yields no systems leaves the submenu greyed rather than empty and open to
    // the pointer.
    collection_->setEnabled(!collection.Systems.empty());

    recent_ = lsystems.addMenu(tr("Недавние файлы"));
    recent_->setObjectName(QStringLiteral("recentMenu"));
    rebuildRecent();
}

void EditorControls::rebuildRecent()
{
    recent_->clear();
    // Taken from the stored list anew, which is why rememberRecentFile stores before it calls
    // this.
    const QStringList paths = recentFiles();
    for (const QString& path : paths) {
        QAction* item = recent_->addAction(Caption(QFileInfo(path).fileName()));
        item->setToolTip(path);
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, path] { open(path); });
    }
    recent_->setEnabled(!paths.isEmpty());
}

// ---- Showing -------------------------------------------------------------------------

bool EditorControls::shown() const { return !dock_->isHidden(); }

// Climbs the chain of QObject parents, so the dock itself, the widgets nested in it and the
// dialogs they own all count, floating or not. A null receiver gives false.
bool EditorControls::ownsWidget(const QObject* receiver) const
{
    for (const QObject* o = receiver; o; o = o->parent())
        if (o == dock_)
            return true;
    return false;
}

bool EditorControls::focusInDock() const
{
    // Null when no widget of this program has the keyboard, which counts as not in the dock.
    const QWidget* focus = QApplication::focusWidget();
    return focus && ownsWidget(focus);
}

void EditorControls::toggleByKey()
{
    // The key has three cases: a hidden dock is shown, a shown one without the keyboard is given
    // it, and only one that has the keyboard is hidden.
    if (shown() && focusInDock())
        setShown(false);
    else
        setShown(true);
}

// Hiding gives the room and the keyboard back. Showing makes room, moves the keyboard into the
// text and, if the dock was hidden until now, brings the editor and the picture to the same
// system. A call to show a dock already shown is therefore just a way to focus it.
void EditorControls::setShown(bool on)
{
    if (!on) {
        // Focus, docking and width are all noted before hide(), which would change the first two.
        // A dock already hidden counts as not docked, so hiding it twice does not shrink the
        // window twice.
        const bool hadFocus = focusInDock();
        const bool docked = !dock_->isHidden() && !dock_->isFloating();
        const int width = dock_->width();
        dock_->hide();
        // The window gives back the room it took for the dock.
        if (docked && !window_.isMaximized() && !window_.isFullScreen())
            window_.resize(std::max(window_.minimumSizeHint().width(),
                                    window_.width() - width - DockSeparator),
                           window_.height());
        if (hadFocus || !window_.isActiveWindow()) {
            window_.activateWindow();
            window_.angleBar()->setFocus();
        }
        return;
    }
    const bool wasShown = shown();
    if (!wasShown && !dock_->isFloating() && !window_.isMaximized() && !window_.isFullScreen()) {
        // Beside the picture, not out of its room: the window grows by the dock.
        const int width = std::max(dock_->sizeHint().width(), DockWidth);
        // The window grows before the dock appears, so the layout already has room for it and need
        // not squeeze the picture. resizeDocks comes after show(), since it is visible docks that
        // share out the width.
        window_.resize(window_.width() + width + DockSeparator, window_.height());
        dock_->show();
        window_.resizeDocks({dock_}, {width}, Qt::Horizontal);
    }
    // Serves the cases the block above leaves out: a floating dock, or a maximized or full-screen
    // window that cannot grow. After that block it changes nothing.
    dock_->show();
    dock_->raise();
    if (dock_->isFloating())
        dock_->activateWindow();
    editor_->TextEdit()->setFocus();
    if (wasShown)
        return;
    // The system on screen, where the editor holds no text of its own: its
    // file, with the cursor in it.
    const DrawingContext& drawing = window_.drawing();
    const std::shared_ptr<const LSystem>& selected = SelectedLSystem(drawing);
    const QString menuFile = window_.lsystems()->FilePath();
    // With another fractal on screen there is no system to bring into the editor, and it keeps
    // what it holds.
    if (drawing.State.FractalKind != LSystemKind || !selected)
        return;
    // Unsaved text is not replaced. An unmodified editor opens the menu's file if it holds another
    // one, or if its own text cannot show the selected system; ShowSystem is tried only when the
    // paths already agree. In the remaining cases the editor leads: if its system is not the very
    // object on screen, the picture takes the editor's.
    if (!editor_->IsModified() && !menuFile.isEmpty() &&
        window_.lsystems()->SystemActions().size() > 0 &&
        (editor_->FilePath() != menuFile ||
         !editor_->ShowSystem(QString::fromStdString(selected->Name))))
        editor_->Open(menuFile, QString::fromStdString(selected->Name));
    else if (editor_->System() && editor_->System() != selected)
        window_.showEditedLSystem(editor_->System());
}

void EditorControls::edited(std::shared_ptr<const LSystem> system)
{
    // Hidden, the editor only follows its file: the menu's side draws it.
    if (shown())
        window_.showEditedLSystem(std::move(system));
}

void EditorControls::systemChosenFromMenu(const std::shared_ptr<const LSystem>& system)
{
    // With the dock hidden nothing is done here; setShown(true) catches up with the menu's choice
    // later.
    if (!shown() || !system)
        return;
    const QString path = window_.lsystems()->FilePath();
    const QString name = QString::fromStdString(system->Name);
    // Within the same file only the place in the text changes, so MayClose is not asked. Another
    // file would replace the text, and the user may refuse that, in which case the editor stays as
    // it was.
    if (!editor_->FilePath().isEmpty() && QFileInfo(editor_->FilePath()) == QFileInfo(path)) {
        editor_->ShowSystem(name);
        return;
    }
    if (editor_->MayClose())
        editor_->Open(path, name);
}

// ---- Files -----------------------------------------------------------------------------

void EditorControls::openFromDialog()
{
    const QString path = window_.lsystems()->AskForFile();
    if (!path.isEmpty())
        open(path);
}

// Keeps the menu's submenus of files opened earlier; before is the file the menu listed until now.
// Opening a.l, then b.l, gives a.l a submenu. Going back to a.l removes that submenu, as its
// systems are listed in the menu itself again, and gives b.l one.
void EditorControls::noteOpened(const QString& before)
{
    const QString now = window_.lsystems()->FilePath();
    // An empty path equals nothing, not even another empty one.
    const auto same = [](const QString& a, const QString& b) {
        return !a.isEmpty() && !b.isEmpty() && QFileInfo(a) == QFileInfo(b);
    };
    // The file on screen lists its systems in the menu itself.
    for (qsizetype i = opened_.size() - 1; i >= 0; --i)
        if (same(opened_[i]->property("path").toString(), now)) {
            // Deletion waits for the event loop, because this call may come from a click on an
            // item of this very submenu, whose signal is still being delivered. Taking its action
            // out makes it vanish from the list at once. The loop runs backwards so that removeAt
            // does not shift entries still to be looked at.
            opened_[i]->deleteLater();
            lsystems_->removeAction(opened_[i]->menuAction());
            opened_.removeAt(i);
        }
    // No submenu without an earlier file, for the same file opened again, or for the collection,
    // which has a fixed one. The earlier path is resolved through symbolic links before it is
    // compared with the collection's.
    if (before.isEmpty() || same(before, now) ||
        QFileInfo(before).canonicalFilePath() == LSystemControls::InstalledCollection())
        return;
    const LSystemFile file = ReadLSystemFile(QFile::encodeName(before).toStdString());
    if (file.Systems.empty())
        return;
    auto* menu = new QMenu(Caption(QFileInfo(before).fileName()), lsystems_);
    menu->setObjectName(QStringLiteral("openedFileMenu"));
    // The raw path is stored for the comparison above, since the title holds only the file's name
    // with its '&' doubled.
    menu->setProperty("path", before);
    menu->setToolTip(before);
    // The menu lists at most MaxMenuItems systems; those further down the file get no item.
    const int listed =
        std::min<int>(static_cast<int>(file.Systems.size()), LSystemControls::MaxMenuItems);
    for (int i = 0; i < listed; ++i) {
        const QString name = QString::fromStdString(file.Systems[static_cast<std::size_t>(i)].Name);
        connect(menu->addAction(Caption(name)), &QAction::triggered, this,
                [this, before, name] { open(before, name); });
    }
    lsystems_->insertMenu(listSeparator_, menu);
    opened_.append(menu);
}

void EditorControls::open(const QString& path, const QString& name)
{
    // Noted before either branch opens anything, since noteOpened needs the old path next to the
    // new one.
    const QString before = window_.lsystems()->FilePath();
    if (!shown()) {
        if (window_.lsystems()->Open(path, name)) {
            rememberRecentFile(QFileInfo(path).absoluteFilePath());
            noteOpened(before);
        }
        return;
    }
    // With the editor shown, it is the editor that opens the file, after asking about unsaved
    // text. The menu then only lists the file through List(), and if that fails the earlier file
    // gets no submenu.
    if (!editor_->MayClose() || !editor_->Open(path, name))
        return;
    if (window_.lsystems()->List(path))
        noteOpened(before);
    rememberRecentFile(QFileInfo(path).absoluteFilePath());
    // The picture may already have followed through systemChanged and edited(); the comparison of
    // pointers avoids showing the same system twice.
    if (editor_->System() && editor_->System() != SelectedLSystem(window_.drawing()))
        window_.showEditedLSystem(editor_->System());
}

void EditorControls::newSystem()
{
    if (shown() && !editor_->MayClose())
        return;
    // Unsaved text in a hidden dock is brought into view before the question about it is asked.
    if (!shown() && editor_->IsModified()) {
        setShown(true);
        if (!editor_->MayClose())
            return;
    }
    // Showing comes before New(): setShown(true) may load the menu's file into an unmodified
    // editor, and in the other order that could replace the new text.
    setShown(true);
    editor_->New();
    if (editor_->System())
        window_.showEditedLSystem(editor_->System());
}

// Asks about unsaved text in the same way as newSystem(). False means the user kept the old text
// and nothing was pasted.
bool EditorControls::takePastedText(const QString& text)
{
    if (shown() && !editor_->MayClose())
        return false;
    if (!shown() && editor_->IsModified()) {
        setShown(true);
        if (!editor_->MayClose())
            return false;
    }
    setShown(true);
    editor_->New();
    editor_->SetText(text);
    // Puts the cursor at the top of the pasted text, where its first system begins.
    editor_->TextEdit()->moveCursor(QTextCursor::Start);
    return true;
}

QStringList EditorControls::recentFiles()
{
    // Cut on reading too, so a stored list longer than MaxRecentFiles does not reach the menu.
    QStringList paths = RecentLSystemFiles();
    if (paths.size() > MaxRecentFiles)
        paths.resize(MaxRecentFiles);
    return paths;
}

void EditorControls::rememberRecentFile(const QString& path)
{
    const QString collection = LSystemControls::InstalledCollection();
    if (path.isEmpty() || QFileInfo(path).canonicalFilePath() == collection)
        return; // the collection has its own menu
    QStringList paths = recentFiles();
    // Removing before prepending moves a known file to the front instead of listing it twice: with
    // a, b, c stored, remembering c gives c, a, b. The match is on the exact string.
    paths.removeAll(path);
    paths.prepend(path);
    if (paths.size() > MaxRecentFiles)
        paths.resize(MaxRecentFiles);
    // Stored first, because each rebuildRecent reads the list back. The window's editorControls()
    // is checked for null, as a file may be remembered before the window holds its controls.
    RememberRecentLSystemFiles(paths);
    // Every window's menu (there is one) follows.
    for (QObject* o : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<MainWindow*>(o); w && w->editorControls())
            w->editorControls()->rebuildRecent();
}

// ---- Keys ---------------------------------------------------------------------------------

bool EditorControls::editorKey(QKeyEvent& event)
{
    // The keypad flag is dropped so that Alt with the keypad's Enter equals plain Alt in the exact
    // comparisons below.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const int key = event.key();
    // The meaning of the key is settled before anything is done, because a key can come here
    // twice, first as a ShortcutOverride and then as the press. Ctrl+E counts anywhere in the
    // window, the others only with the keyboard in the dock.
    enum class Act { None, Toggle, Save, Depth, Angle } act = Act::None;
    if (modifiers == Qt::ControlModifier && key == Qt::Key_E)
        act = Act::Toggle;
    else if (!focusInDock())
        return false;
    else if (modifiers == Qt::ControlModifier && key == Qt::Key_S)
        act = Act::Save;
    else if (modifiers == Qt::AltModifier &&
             (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Backspace))
        act = Act::Depth;
    else if (modifiers == Qt::AltModifier && (key == Qt::Key_Left || key == Qt::Key_Right ||
                                              key == Qt::Key_PageUp || key == Qt::Key_PageDown))
        act = Act::Angle;
    if (act == Act::None)
        return false;
    // Accepting the override makes Qt deliver the key as an ordinary press, and the action follows
    // on that second visit. Without it, Ctrl+S in the editor could set off the window's own
    // shortcut for saving the picture.
    if (event.type() == QEvent::ShortcutOverride) {
        event.accept(); // a key press, not the window's shortcut
        return true;
    }
    // Whatever is not an override is acted on as a press, so the caller must not pass key
    // releases.
    switch (act) {
    case Act::Toggle: toggleByKey(); break;
    case Act::Save: editor_->Save(); break;
    // Depth and angle keys go on to the window without their Alt, so the picture can be changed
    // while the cursor stays in the text.
    case Act::Depth: window_.handleKey(static_cast<Qt::Key>(key)); break;
    case Act::Angle: window_.angleBarKey(key); break;
    case Act::None: break;
    }
    return true;
}

// ---- Closing ------------------------------------------------------------------------------

bool EditorControls::mayClose()
{
    if (!editor_->IsModified())
        return true;
    // The document's revision changes with each edit and so identifies the text the user was asked
    // about. If unsaved text is given up at revision 12, another close at 12 passes without a
    // question, while one more edit makes the question come again.
    const int revision = editor_->TextEdit()->document()->revision();
    if (revision == discardedRevision_)
        return true; // already answered, and a close that waited comes back
    setShown(true);  // the text asked about in sight
    if (!editor_->MayClose())
        return false;
    // Text still modified after a yes was given up, not saved, and only then is there an answer to
    // remember.
    if (editor_->IsModified())
        discardedRevision_ = revision;
    return true;
}

void EditorControls::offerRecovery()
{
    // The user is asked only if a recovery copy exists; without one, or if the offer is not taken
    // up, the dock stays as it is.
    if (!LSystemEditor::HasRecovery() || !editor_->OfferRecovery())
        return;
    setShown(true);
    // Shown from here because edited() ignores the editor's signal while the dock is hidden, as it
    // may be while the text is being recovered.
    if (editor_->System())
        window_.showEditedLSystem(editor_->System());
}
