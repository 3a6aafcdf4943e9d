/*
 * Keeps the L-systems of one file as menu items and passes the chosen one on through systemChosen.
 * Open and List parse a file, and one with at least one good system goes through Adopt, which
 * replaces the system list, points the watch at the file and rebuilds the items. When the watch
 * reports a change, Reread leaves it to the editor, keeps the picture and shows the errors, or
 * puts the new system into the drawing context and asks for a repaint. That repaint waits while a
 * drawing is busy, so DrawingFinished has to be called when one ends.
 */
#include "lsystem_controls.h"

#include "core/draw_state.h"
#include "render/drawing_context.h"
#include "render/lsystem_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {

LSystemFile Read(const QString& path)
{
    // The parser takes the path as bytes, so it goes over in the encoding Qt uses for file names,
    // which need not be UTF-8.
    return ReadLSystemFile(QFile::encodeName(path).toStdString());
}

QString Lines(const std::vector<LSystemError>& errors)
{
    QStringList lines;
    for (const LSystemError& e : errors)
        lines << QString::fromUtf8(e.Text());
    return lines.join(QLatin1Char('\n'));
}

// A menu caption shows '&' as it is, not as a mnemonic.
QString Caption(const std::string& name)
{
    return QString::fromUtf8(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

LSystemControls::LSystemControls(QMenu& menu, QWidget& window, DrawingContext& drawing)
    : menu_(menu), window_(window), drawing_(drawing)
{
    // Its place is the window's to choose ("Файл"), and so is where the file goes.
    open_ = new QAction(tr("Открыть L-систему…"), this);
    open_->setObjectName(QStringLiteral("OpenLSystem"));
    open_->setShortcut(QKeySequence::Open);

    connect(&file_, &WatchedFile::changed, this,
            [this](const QByteArray& contents) { Reread(contents); });
}

QString LSystemControls::InstalledCollection()
{
    const QString relative = QStringLiteral("uzorgrad/uzorgrad.l");
    // The copy beside the program comes first, so a program run from its own tree finds its own
    // collection before one in the standard data folders.
    QStringList candidates{QCoreApplication::applicationDirPath() + QStringLiteral("/../share/") +
                           relative};
    const QString located = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
    if (!located.isEmpty())
        candidates << located;
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).canonicalFilePath();
    return {};
}

bool LSystemControls::Open(const QString& path, const QString& name)
{
    const QByteArray contents = WatchedFile::Read(path);
    const LSystemFile file = Read(path);
    // Nothing has been adopted yet: a file without a good system leaves the old menu, path and
    // watch as they were.
    if (file.Systems.empty()) {
        ShowErrors(tr("Файл не открыт: в нём нет ни одной годной L-системы."), file.Errors, true);
        return false;
    }
    // Adopted before the name is looked up, so a name that isn't there returns false but still
    // leaves the new file in the menu.
    Adopt(path, file, contents);
    std::shared_ptr<const LSystem> chosen = systems_.front();
    if (!name.isEmpty()) {
        const std::string wanted = name.toStdString();
        const auto it = std::ranges::find_if(
            systems_, [&](const auto& s) { return SameName(s->Name, wanted); });
        if (it == systems_.end()) {
            std::vector<LSystemError> errors{NameNotInFile(file, wanted)};
            errors.insert(errors.end(), file.Errors.begin(), file.Errors.end());
            ShowErrors(tr("L-система не выбрана: её нет в файле. Файл открыт, его системы — в "
                          "меню «Фрактал»."),
                       errors, true);
            return false;
        }
        chosen = *it;
    }
    emit systemChosen(chosen);
    if (file.Errors.empty())
        HideErrors();
    else
        ShowErrors(tr("Эти L-системы пропущены:"), file.Errors, true);
    return true;
}

void LSystemControls::OpenFromDialog()
{
    const QString path = AskForFile();
    if (!path.isEmpty())
        Open(path);
}

bool LSystemControls::List(const QString& path)
{
    const LSystemFile file = Read(path);
    if (file.Systems.empty())
        return false;
    Adopt(path, file, WatchedFile::Read(path));
    return true;
}

QString LSystemControls::AskForFile()
{
    QFileDialog dialog(&window_, tr("Открыть L-систему"));
    dialog.setObjectName(QStringLiteral("OpenLSystemDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({tr("L-системы (*.l)"), tr("Все файлы (*)")});
    QList<QUrl> places;
    const QString collection = InstalledCollection();
    if (!collection.isEmpty()) {
        const QString folder = QFileInfo(collection).absolutePath();
        dialog.setDirectory(folder);
        dialog.selectFile(collection);
        places << QUrl::fromLocalFile(folder);
    }
    if (!path_.isEmpty() && QFileInfo(path_).absolutePath() != QFileInfo(collection).absolutePath())
        places << QUrl::fromLocalFile(QFileInfo(path_).absolutePath());
    places << QUrl::fromLocalFile(QDir::homePath());
    dialog.setSidebarUrls(places);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void LSystemControls::Adopt(const QString& path, const LSystemFile& file,
                            const QByteArray& contents)
{
    systems_.clear();
    // New objects on each adoption: a system still held by the drawing lives on, but its pointer
    // no longer equals one in systems_.
    for (const LSystem& s : file.Systems)
        systems_.push_back(std::make_shared<const LSystem>(s));
    path_ = QFileInfo(path).absoluteFilePath();
    if (file_.Path() != path_)
        file_.Watch(path_, contents);
    else
        file_.Know(contents);
    RebuildItems();
}

void LSystemControls::RebuildItems()
{
    for (QAction* item : items_) {
        // Taken out at once but destroyed from the event loop, so an item whose signal is still
        // running isn't deleted under it.
        menu_.removeAction(item);
        item->deleteLater();
    }
    items_.clear();
    // The items follow the open item, before whatever comes after it.
    const QList<QAction*> all = menu_.actions();
    const qsizetype at = all.indexOf(open_);
    // A null `before` makes insertAction append. An open item that isn't in the menu gives at =
    // -1, and the items go before the first action.
    QAction* before = at + 1 < all.size() ? all[at + 1] : nullptr;
    const int listed = std::min<int>(static_cast<int>(systems_.size()), MaxMenuItems);
    for (int i = 0; i < listed; ++i) {
        const std::shared_ptr<const LSystem> system = systems_[static_cast<std::size_t>(i)];
        auto* item = new QAction(Caption(system->Name), &menu_);
        item->setObjectName(QStringLiteral("LSystem%1").arg(i + 1));
        // The captured pointer keeps the item's own system alive, whatever becomes of systems_.
        connect(item, &QAction::triggered, this, [this, system] { emit systemChosen(system); });
        menu_.insertAction(before, item);
        items_ << item;
    }
    // With 130 systems the menu gets 100 items and a disabled one that says 30. That one goes into
    // items_ too, so the next rebuild takes it out.
    if (systems_.size() > static_cast<std::size_t>(MaxMenuItems)) {
        auto* more = new QAction(
            tr("…и ещё %1: по имени, из командной строки").arg(systems_.size() - MaxMenuItems),
            &menu_);
        more->setEnabled(false);
        menu_.insertAction(before, more);
        items_ << more;
    }
}

void LSystemControls::Reread(const QByteArray& contents)
{
    const LSystemFile file = Read(path_);
    if (editorHolds_ && editorHolds_(path_)) {
        // The editor shows this file: it reads the change, draws it and
        // marks its faults; the menu only lists what the file now holds.
        if (!file.Systems.empty())
            Adopt(path_, file, contents);
        return;
    }

    const std::shared_ptr<const LSystem>& selected = SelectedLSystem(drawing_);
    // Compared by pointer: a system of the same name that came from elsewhere doesn't count as
    // this file's.
    const bool showing = drawing_.State.FractalKind == LSystemKind && selected &&
                         std::ranges::find(systems_, selected) != systems_.end();
    // Not adopting a spoilt file also keeps the shown system in systems_, so the next change is
    // still judged against it.
    if (file.Systems.empty() || (showing && !file.Find(selected->Name))) {
        std::vector<LSystemError> errors = file.Errors;
        // Renamed or taken out rather than spoilt: say so.
        if (showing && std::ranges::none_of(errors, [&](const LSystemError& e) {
                return SameName(e.System, selected->Name);
            }))
            errors.insert(errors.begin(), NameNotInFile(file, selected->Name));
        ShowErrors(tr("Изменённый файл не загружен: на экране последняя удачная версия."), errors,
                   false);
        return;
    }
    const std::string name = showing ? selected->Name : std::string();
    Adopt(path_, file, contents);
    if (showing) {
        // Adopt made new objects, so the shown system is found again by name; the check above has
        // already turned away a file without it.
        const auto it =
            std::ranges::find_if(systems_, [&](const auto& s) { return SameName(s->Name, name); });
        SelectLSystem(drawing_, *it);
        // Depth only goes down: 9 becomes 6 where the new text allows 6, while 4 stays 4.
        drawing_.State.Depth = std::min(drawing_.State.Depth, (*it)->DeepestDepth);
        RedrawWhenIdle();
    }
    if (file.Errors.empty())
        HideErrors();
    else
        ShowErrors(tr("Эти L-системы пропущены:"), file.Errors, false);
}

void LSystemControls::RedrawWhenIdle()
{
    // Not while a drawing runs: once it has finished.
    redrawWaiting_ = drawing_.State.Busy;
    if (!redrawWaiting_)
        emit redrawNeeded();
}

void LSystemControls::DrawingFinished()
{
    // Busy is looked at again: if another drawing has begun, the repaint goes on waiting.
    if (redrawWaiting_)
        RedrawWhenIdle();
}

void LSystemControls::ShowErrors(const QString& heading, const std::vector<LSystemError>& errors,
                                 bool evenIfShownBefore)
{
    const QString text = heading + QStringLiteral("\n\n") + Lines(errors);
    if (!evenIfShownBefore && text == shownErrors_)
        return; // the same as last time: the user has seen it
    shownErrors_ = text;
    if (!errors_) {
        errors_ = new QMessageBox(QMessageBox::Warning, tr("Узорград"), QString(), QMessageBox::Ok,
                                  &window_);
        errors_->setObjectName(QStringLiteral("LSystemErrors"));
        errors_->setTextFormat(Qt::PlainText);
        errors_->setModal(false);
    }
    errors_->setText(text);
    errors_->show();
    errors_->raise();
}

void LSystemControls::HideErrors()
{
    // Forgetting the text lets the same errors be shown again if they come back after a good
    // version.
    shownErrors_.clear();
    if (errors_)
        errors_->hide();
}
