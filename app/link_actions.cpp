/*
 * Turns the drawing on the screen into a link on the clipboard, and links or L-system text into
 * drawings. Links coming in are read by ReadLink and end in show or refuse; show parks the picture
 * in waiting_, and applyWaiting gives it to the window at once or after the running drawing has
 * finished. Pasted L-system text goes to the window directly through openPastedLSystems. Both ways
 * keep the system together with its source text, because copyLink needs that text to write a link
 * for it later.
 */
#include "link_actions.h"

#include "glsurface.h"
#include "lsystem_controls.h"
#include "mainwindow.h"
#include "watched_file.h"
#include "window_title.h"
#include "core/lsystem.h"
#include "render/drawing_context.h"
#include "render/fractals.h"
#include "render/lsystem_view.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>

namespace {

// How much of a pasted text the note quotes.
constexpr int QuotedChars = 60;

// The first URI of a URI list (RFC 2483: lines, comments begin with '#').
QString FirstUri(const QByteArray& list)
{
    // URI lists end their lines with CR LF, so splitting at LF leaves a CR that trimmed() removes.
    // "# note", then "uzorgrad:x" gives "uzorgrad:x"; a list of comments alone gives an empty
    // string.
    for (const QByteArray& line : list.split('\n')) {
        const QByteArray uri = line.trimmed();
        if (!uri.isEmpty() && !uri.startsWith('#'))
            return QString::fromUtf8(uri);
    }
    return {};
}

// The beginning of a text, on one line, to say what the clipboard held.
QString Beginning(const QString& text)
{
    QString line = text.simplified();
    // A text of 70 characters becomes its first 60 and an ellipsis, 61 in all. Line breaks have
    // already become single spaces.
    if (line.size() > QuotedChars)
        line = line.left(QuotedChars) + QChar(0x2026);
    return line;
}

} // namespace

// The window is both parent and reference, so it has to outlive this object. The queued connection
// lets the code that emits drawingFinished return before the next picture is applied.
LinkActions::LinkActions(MainWindow& window) : QObject(&window), window_(window)
{
    // A link that came during a drawing is shown once it has ended.
    connect(&window_, &MainWindow::drawingFinished, this, &LinkActions::applyWaiting,
            Qt::QueuedConnection);
}

// ---- Copy --------------------------------------------------------------------------

std::string LinkActions::shownSystemText() const
{
    // The sources are asked in order of preference: the text source that was set, then the text
    // pasted or linked, then the file on disk.
    if (textSource_) {
        const QString text = textSource_();
        if (!text.isEmpty())
            return text.toStdString();
    }
    const std::shared_ptr<const LSystem>& shown = SelectedLSystem(window_.drawing());
    // Pointers are compared, not contents: an equal system read from a file is a different object,
    // and its text comes from that file. The null test matters before any paste or link, when
    // ownSystem_ is null as well.
    if (shown && shown == ownSystem_)
        return ownText_;
    const QString path = window_.lsystems()->FilePath();
    if (path.isEmpty())
        return {};
    return WatchedFile::Read(path).toStdString();
}

// The link is written, read back and compared before the clipboard is touched, so a refusal leaves
// there what it held. The system's text is looked up only when an L-system is shown.
void LinkActions::copyLink()
{
    const DrawingContext& drawing = window_.drawing();
    const bool lsystem = drawing.State.FractalKind == LSystemKind;
    const SharedPicture picture =
        PictureOfDrawing(drawing, window_.angleBar()->value(), window_.smoothing(),
                         lsystem ? shownSystemText() : std::string());
    const std::string link = WriteLink(picture);
    // The link must open the picture again: a system whose file has changed
    // on disk since it was drawn, say, would not.
    const LinkReading back = ReadLink(link);
    // Two cases are refused here: a link that cannot be read, and one that reads well but gives a
    // different picture.
    if (!back.picture || !(*back.picture == picture)) {
        showNote(tr("Ссылка не скопирована: она не открыла бы этот рисунок."),
                 QString::fromStdString(back.message));
        return;
    }
    auto mime = std::make_unique<QMimeData>();
    mime->setText(QString::fromStdString(link));
    mime->setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(link + "\r\n"));
    QGuiApplication::clipboard()->setMimeData(mime.release()); // the clipboard owns it
}

// ---- Paste and open ----------------------------------------------------------------

void LinkActions::paste() { pasteData(QGuiApplication::clipboard()->mimeData()); }

// Tries the clipboard's contents in a fixed order: link, L-system text, then a note naming what
// was found instead. The link test comes before the size test, so an overlong link is refused as a
// link, with ReadLink's own reason.
void LinkActions::pasteData(const QMimeData* data)
{
    QString text;
    if (data && data->hasText())
        text = data->text();
    // The URI list counts only when the plain text is missing or blank.
    if (text.trimmed().isEmpty() && data && data->hasFormat(QStringLiteral("text/uri-list")))
        text = FirstUri(data->data(QStringLiteral("text/uri-list")));
    if (LooksLikeLink(text.toStdString())) {
        openLink(text);
        return;
    }
    // The limit is in UTF-8 bytes, not characters: 600,000 Cyrillic letters take 1,200,000 bytes
    // and exceed 1 MiB.
    if (text.toUtf8().size() > static_cast<qsizetype>(MaxLSystemFileBytes)) {
        // Larger than any file of L-systems the program reads.
        showNote(tr("Не вставлено: текст в буфере обмена длиннее 1 МиБ, а L-системы "
                    "длиннее не бывают."),
                 QStringLiteral("«%1»").arg(Beginning(text)));
        return;
    }
    if (!text.trimmed().isEmpty()) {
        // One readable system is enough to accept the text, whatever errors the rest has. Only
        // when there is none is the first error quoted in the note.
        const LSystemFile file = ParseLSystems(text.toStdString(), "clipboard");
        if (!file.Systems.empty()) {
            openPastedLSystems(text);
            return;
        }
        QString detail = QStringLiteral("«%1»").arg(Beginning(text));
        if (!file.Errors.empty())
            detail += QLatin1Char('\n') + QString::fromStdString(file.Errors.front().Text());
        showNote(tr("Не вставлено: в буфере обмена текст, но не ссылка Узорграда и не L-система."),
                 detail);
        return;
    }
    // Reached only when there is no text but blanks. The image test goes first, since a picture
    // also has formats and would otherwise be reported by their names.
    if (data && data->hasImage())
        showNote(tr("Не вставлено: в буфере обмена рисунок. Вставить можно ссылку Узорграда или "
                    "текст L-системы."),
                 {});
    else if (data && !data->formats().isEmpty())
        showNote(tr("Не вставлено: в буфере обмена не текст. Вставить можно ссылку Узорграда или "
                    "текст L-системы."),
                 data->formats().join(QStringLiteral(", ")));
    else
        showNote(tr("Не вставлено: буфер обмена пуст."), {});
}

void LinkActions::openLink(const QString& text)
{
    const LinkReading reading = ReadLink(text.toStdString());
    if (reading.picture)
        show(*reading.picture);
    else
        refuse(reading);
}

void LinkActions::openAtStart(const LinkReading& reading)
{
    // Single-shot, because the surface is exposed again whenever it reappears and the link must
    // open once. The reading is captured by value, as the caller's may be gone by then. Combining
    // the two flags gives an integer, hence the cast.
    connect(
        window_.surface(), &GlSurface::exposed, this,
        [this, reading] {
            if (reading.picture)
                show(*reading.picture);
            else
                refuse(reading);
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void LinkActions::openPastedLSystems(const QString& text)
{
    const std::string bytes = text.toStdString();
    const LSystemFile file = ParseLSystems(bytes, "clipboard");
    if (file.Systems.empty())
        return;
    // Without a taker the text is simply opened. If the taker declines, nothing has changed yet,
    // and the text kept for the earlier system stays valid.
    if (pastedTextTaker_ && !pastedTextTaker_(text))
        return;
    // Only the first system is drawn, but the whole text is kept. The pointer stored here is the
    // one the window is given, which is what shownSystemText compares.
    ownSystem_ = std::make_shared<const LSystem>(file.Systems.front());
    ownText_ = bytes;
    window_.chooseLSystem(ownSystem_);
}

void LinkActions::show(const SharedPicture& picture)
{
    waiting_ = picture; // the last one, if several come during one drawing
    applyWaiting();
}

void LinkActions::applyWaiting()
{
    // Runs from show and after each finished drawing, so an empty waiting_ is ordinary. While a
    // drawing is busy the picture stays put until drawingFinished brings control back.
    if (!waiting_ || window_.drawing().State.Busy)
        return;
    // Emptied before the window gets the picture; otherwise the end of that very drawing would
    // apply it again.
    const SharedPicture picture = *std::exchange(waiting_, std::nullopt);
    // A picture of another kind leaves the kept system and text alone.
    if (picture.isLSystem()) {
        ownSystem_ = picture.lsystem;
        ownText_ = picture.lsystemText;
    }
    if (note_)
        note_->hide(); // what it said is over
    window_.showPicture(picture);
}

// ---- Refusals ----------------------------------------------------------------------

QString LinkActions::faultText(const LinkReading& reading)
{
    // There is no default case, so a compiler can point out a fault added without words. None
    // gives an empty string.
    switch (reading.fault) {
    case LinkFault::TooLong: return tr("Ссылка не открыта: она длиннее 64 КиБ.");
    case LinkFault::NotALink:
        return tr("Ссылка не открыта: это не ссылка Узорграда, она не начинается с uzorgrad:.");
    case LinkFault::BadVersion: return tr("Ссылка не открыта: в ней нет номера версии.");
    case LinkFault::LaterVersion:
        //: The link's version, then the version this program reads
        return tr("Ссылка не открыта: она версии %1, её сделал более новый Узорград, а этот "
                  "читает ссылки версии %2.")
            .arg(reading.version)
            .arg(LinkVersion);
    case LinkFault::BadSyntax: return tr("Ссылка не открыта: она обрезана или повреждена.");
    case LinkFault::UnknownField:
        return tr("Ссылка не открыта: в ней поле, которого нет в ссылках версии %1.")
            .arg(LinkVersion);
    case LinkFault::RepeatedField: return tr("Ссылка не открыта: одно из её полей повторено.");
    case LinkFault::MissingField: return tr("Ссылка не открыта: в ней не хватает поля.");
    case LinkFault::BadValue:
        return tr("Ссылка не открыта: значение в ней не годится или вне своих пределов.");
    case LinkFault::BadEncoding: return tr("Ссылка не открыта: текст L-системы в ней повреждён.");
    case LinkFault::BadLSystem: return tr("Ссылка не открыта: L-система в ней не читается.");
    case LinkFault::None: break;
    }
    return {};
}

void LinkActions::refuse(const LinkReading& reading)
{
    // The heading says it all for a later version; otherwise the reader's
    // own line says which field and why.
    showNote(faultText(reading), reading.fault == LinkFault::LaterVersion
                                     ? QString()
                                     : QString::fromStdString(reading.message));
}

// One note at a time, not modal, leaving the keyboard where it was.
void LinkActions::showNote(const QString& text, const QString& detail)
{
    if (!note_) {
        note_ = new QMessageBox(QMessageBox::Information, WindowTitle::name(), QString(),
                                QMessageBox::Ok, &window_);
        note_->setObjectName(QStringLiteral("LinkNote"));
        // The detail may quote the clipboard or a link, so markup in it has to appear as typed.
        note_->setTextFormat(Qt::PlainText);
        note_->setWindowModality(Qt::NonModal);
        note_->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    note_->setText(text);
    // Set every time, even when empty, so that the detail of an earlier note does not linger.
    note_->setInformativeText(detail);
    note_->show();
    // The note may still be open behind another window, where show() alone changes nothing.
    note_->raise();
}
