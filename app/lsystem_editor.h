// "Редактор L-системы": the whole text of an L-system file beside the picture,
// meant for a dock of the main window. The system drawn is the one the text
// cursor is in, or else the nearest one above it; a moment after the last
// keystroke the text is read again and that system is told to the window, or,
// where it is faulty, the faulty place is underlined, the message shown
// under the text, and the last good system stays.
//
//   LSystemTextEdit   the text: line numbers, colours, the matching bracket,
//                     the faults underlined, Escape
//   LSystemEditor     the text with its strip of messages, its file (open,
//                     save, changes on disk) and its recovery copy
#pragma once

#include "core/lsystem.h"
#include "watched_file.h"

#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

class QLabel;
class QMessageBox;

// ---- The text --------------------------------------------------------------------

class LSystemTextEdit final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LSystemTextEdit(QWidget* parent = nullptr);

    // A faulty place: characters from Position on, and what is wrong there.
    struct Fault {
        int Position = 0;
        int Length = 1;
        QString Message;
    };
    void SetFaults(QList<Fault> faults);
    const QList<Fault>& Faults() const { return faults_; }

    // Where the bracket at the cursor and its partner stand; -1 where there is
    // none (a bracket with no partner has only the first).
    QPair<int, int> MatchedBrackets() const { return brackets_; }

    int LineNumberWidth() const;
    void PaintLineNumbers(QPaintEvent* event);

signals:
    // Escape: the keyboard focus goes back to the picture.
    void escapePressed();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateMarks();

    QWidget* lineNumbers_ = nullptr;
    QList<Fault> faults_;
    QPair<int, int> brackets_{-1, -1};
};

// ---- The editor -----------------------------------------------------------------

class LSystemEditor final : public QWidget {
    Q_OBJECT

public:
    explicit LSystemEditor(QWidget* parent = nullptr);
    // "Редактор L-системы": the title of its dock.
    static QString Title();

    // Shows the file's text with the cursor in its system of that name (or in
    // its first). False, with a message, where it is no text file to edit;
    // then the editor keeps what it held. An unsaved text is replaced: ask
    // MayClose() first.
    bool Open(const QString& path, const QString& name = {});
    // "Новая L-система": a small working system whose comments explain the
    // commands, in no file yet.
    void New();
    // Puts the cursor on the name of that system of the text.
    bool ShowSystem(const QString& name);

    // To the file; a text with no file, or one of the installed collection
    // (or another file that cannot be written), asks for a new file. False if
    // nothing was saved.
    bool Save();
    bool SaveAs();
    bool SaveTo(const QString& path);
    // The window closes: asks whether to save an unsaved text (save, discard,
    // cancel). True if the window may close.
    bool MayClose();

    bool IsModified() const;
    const QString& FilePath() const { return path_; }
    bool IsReadOnly() const;
    QString Text() const;
    void SetText(const QString& text); // as typed: undoable, modifies

    // The last good system at the cursor; nullptr before there was one.
    const std::shared_ptr<const LSystem>& System() const { return shown_; }
    // The strip under the text: the fault of the system at the cursor.
    QString Message() const;
    LSystemTextEdit* TextEdit() const { return text_; }
    // The question when the file changed on disk under an unsaved text.
    QMessageBox* ChangedOnDiskQuestion() const { return changedOnDisk_; }

    // The copy of an unsaved text, a moment after each pause in typing; it is
    // removed when the text is saved or discarded.
    static QString RecoveryPath();
    static bool HasRecovery();
    // At start: offers the copy left by a run that ended without saving it;
    // "Восстановить", the default, puts it into the editor. True if it did.
    bool OfferRecovery();
    bool Restore();
    static void RemoveRecovery();

    // The pause after the last keystroke before the text is read again.
    static constexpr int PauseMilliseconds = 330;

signals:
    // Draw this system, at the depth and angle shown (within its deepest depth).
    void systemChanged(std::shared_ptr<const LSystem> system);
    // Escape in the text.
    void focusToPicture();
    void modificationChanged(bool modified);
    void filePathChanged(const QString& path);

private:
    void Load(const QByteArray& contents);
    void SetPath(const QString& path, const QByteArray& contents);
    void Reparse();
    void Choose();
    void ChangedOnDisk();
    void WriteRecovery() const;

    LSystemTextEdit* text_ = nullptr;
    QLabel* strip_ = nullptr;
    QString path_;
    WatchedFile file_;
    QTimer pause_;
    LSystemFile parsed_;
    int parsedRevision_ = -1; // of the document when it was read
    int chosenLine_ = -1;     // the cursor's line at the last choice
    std::shared_ptr<const LSystem> shown_;
    QPointer<QMessageBox> changedOnDisk_;
};
