// The user's L-systems in the menu "L-системы": one item for every system of
// the opened file, and the item "Открыть L-систему…" (Ctrl+O) for the window
// to place and connect. The file is watched: when it changes on disk the picture
// is drawn again from the new text, or, where the new text spoils the system
// on the screen, the last good picture stays and the errors are shown.
#pragma once

#include "core/lsystem.h"
#include "watched_file.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;
struct DrawingContext;

class LSystemControls final : public QObject {
    Q_OBJECT

public:
    // Adds the open item to the end of the menu; errors are shown over
    // `window`, whose drawing context shows the systems.
    LSystemControls(QMenu& menu, QWidget& window, DrawingContext& drawing);

    // The window's drawing has finished: a repaint that waited for it is asked for.
    void DrawingFinished();

    // Opens the file and chooses its system of that name, or its first system
    // when no name is given. Every fault goes to the error dialog; where no
    // system can be chosen, the picture on the screen stays. True if one was.
    bool Open(const QString& path, const QString& name = {});
    // "Открыть L-систему…": the open dialog, in the installed collection's folder.
    void OpenFromDialog();
    // The open dialog alone: the file chosen, or an empty string.
    QString AskForFile();
    // Lists the file's systems in the menu, choosing none and telling no
    // fault (the editor shows the file). False if it has no good system.
    bool List(const QString& path);
    // Whether the editor shows this file (an absolute path) now: then a change
    // on disk is the editor's to draw and to tell about.
    void SetEditorHolds(std::function<bool(const QString&)> holds)
    {
        editorHolds_ = std::move(holds);
    }

    // The collection installed beside the program (share/uzorgrad/uzorgrad.l),
    // or an empty string if there is none.
    static QString InstalledCollection();

    QAction* OpenAction() const { return open_; }
    const QList<QAction*>& SystemActions() const { return items_; }
    // The dialog that shows the errors: nullptr until there were any.
    QMessageBox* ErrorDialog() const { return errors_; }
    const QString& FilePath() const { return path_; }

    // The most systems the menu lists; the rest are chosen by name.
    static constexpr int MaxMenuItems = 100;

signals:
    // A system was chosen from the menu or by Open: show it, as a menu choice does.
    void systemChosen(std::shared_ptr<const LSystem> system);
    // The system on the screen changed with its file: paint again.
    void redrawNeeded();

private:
    void Adopt(const QString& path, const LSystemFile& file, const QByteArray& contents);
    void RebuildItems();
    void Reread(const QByteArray& contents);
    void RedrawWhenIdle();
    void ShowErrors(const QString& heading, const std::vector<LSystemError>& errors,
                    bool evenIfShownBefore);
    void HideErrors();

    QMenu& menu_;
    QWidget& window_;
    DrawingContext& drawing_;
    QAction* open_ = nullptr;
    QList<QAction*> items_;
    QString path_;
    std::vector<std::shared_ptr<const LSystem>> systems_;
    WatchedFile file_;           // a change on disk is read once the editor has finished writing
    bool redrawWaiting_ = false; // a repaint waits for the running drawing to end
    QPointer<QMessageBox> errors_;
    QString shownErrors_;
    std::function<bool(const QString&)> editorHolds_;
};
