// Links in the window (export/share_link.h, docs/links.md): "Копировать
// ссылку" (Ctrl+L) puts the link of the picture on the clipboard, as text and
// as a URI list; "Вставить" (Ctrl+V) opens a link from the clipboard, or draws
// the first system of an L-system text pasted in the classic form; a link
// given on the command line (or by the desktop, which passes a clicked link
// the same way) opens once the window is first shown.
//
// A link is outside input: a bad one is refused with one note in the window,
// in its language, and nothing on the screen changes. A good one gives the
// very picture it was copied from, applied once no drawing runs.
#pragma once

#include "export/share_link.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class MainWindow;
class QMimeData;
struct LSystem;

class LinkActions final : public QObject {
    Q_OBJECT

public:
    explicit LinkActions(MainWindow& window);

    // "Копировать ссылку": the picture of the drawing state, whatever is
    // still being drawn of it.
    void copyLink();
    // "Вставить": what the clipboard holds, as pasteData reads it.
    void paste();
    void pasteData(const QMimeData* data);
    // A link's text: opened, or refused with the note.
    void openLink(const QString& text);
    // A link read from the command line: shown (or refused) once the window
    // is first shown, so that its picture is the first one.
    void openAtStart(const LinkReading& reading);

    // An L-system text in the classic form, as copied from a web page, with
    // at least one good system: its first system drawn, the whole text kept
    // for the system's link. The one place a pasted text is opened (the
    // editor, once it is in the window, takes the text here as a new unsaved
    // file).
    void openPastedLSystems(const QString& text);

    // Who else holds the text of the system on the screen: a function the
    // window sets (the editor, whose text may be newer than its file) that
    // gives that whole text, or an empty string when it does not hold the
    // system shown. Without one, or when it gives nothing: the text pasted
    // or linked, or else the file of the L-system items.
    void setLSystemTextSource(std::function<QString()> source) { textSource_ = std::move(source); }
    // Who takes a pasted classic text as a new unsaved file (the editor):
    // false if the user kept what it held instead (nothing is drawn then).
    void setPastedTextTaker(std::function<bool(const QString&)> taker)
    {
        pastedTextTaker_ = std::move(taker);
    }

    // The note about a refused link or paste; nullptr until there was one.
    QMessageBox* note() const { return note_; }
    // The window's words for why a link was refused (its heading).
    static QString faultText(const LinkReading& reading);

private:
    void show(const SharedPicture& picture);
    void applyWaiting();
    void refuse(const LinkReading& reading);
    void showNote(const QString& text, const QString& detail);
    std::string shownSystemText() const;

    MainWindow& window_;
    std::function<QString()> textSource_;
    std::function<bool(const QString&)> pastedTextTaker_;
    // The text behind a system pasted or linked, and that system.
    std::shared_ptr<const LSystem> ownSystem_;
    std::string ownText_;
    std::optional<SharedPicture> waiting_; // for the drawing under way to end
    QPointer<QMessageBox> note_;
};
