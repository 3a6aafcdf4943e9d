// The L-system editor.
//
//   Colours       the syntax highlighter of the `.l` form
//   Text          line numbers, the matching bracket, faults, keys
//   Editor        reading as you type, the system at the cursor
//   Files         open, save, changes on disk
//   Recovery      the copy of an unsaved text

#include "lsystem_editor.h"

#include "lsystem_controls.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// ---- Colours ----------------------------------------------------------------------

QTextCharFormat Format(const QColor& color, bool bold = false, bool italic = false)
{
    QTextCharFormat format;
    format.setForeground(color);
    if (bold)
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(italic);
    return format;
}

constexpr qsizetype MaxFaultsMarked = 200;

bool IsSpace(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Colours each line from its own words and carries no state from line to line; its one look beyond
// is at the next line, for a brace. It doesn't use the parser's result, so lines with faults are
// coloured as well.
class Highlighter final : public QSyntaxHighlighter {
public:
    explicit Highlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

protected:
    void highlightBlock(const QString& text) override
    {
        // A semicolon starts a comment wherever it stands. The splitting below stops at `end`, so
        // nothing in a comment is taken for a word or a brace.
        qsizetype end = text.indexOf(QLatin1Char(';'));
        if (end < 0)
            end = text.size();
        if (end < text.size())
            setFormat(static_cast<int>(end), static_cast<int>(text.size() - end), comment_);

        // The words of the line before its comment, braces on their own.
        struct Word {
            qsizetype At;
            qsizetype Length;
        };
        QList<Word> words;
        // "Snowflake {" gives the words (0, 9) and (10, 1); "Snowflake{" also gives two, since a
        // brace ends a word and is one itself.
        for (qsizetype i = 0; i < end;) {
            if (IsSpace(text[i])) {
                ++i;
            } else if (text[i] == QLatin1Char('{') || text[i] == QLatin1Char('}')) {
                words.append({i, 1});
                ++i;
            } else {
                const qsizetype start = i;
                while (i < end && !IsSpace(text[i]) && text[i] != QLatin1Char('{') &&
                       text[i] != QLatin1Char('}'))
                    ++i;
                words.append({start, i - start});
            }
        }
        if (words.isEmpty())
            return;
        const auto word = [&](int k) { return text.mid(words[k].At, words[k].Length); };
        // Braces are coloured before the early returns below, so they get their colour on a name
        // line and on a line of their own alike.
        for (const Word& w : words)
            if (w.Length == 1 && (text[w.At] == QLatin1Char('{') || text[w.At] == QLatin1Char('}')))
                setFormat(static_cast<int>(w.At), 1, brace_);

        const QString head = word(0);
        if (head == QLatin1String("{") || head == QLatin1String("}"))
            return;
        const QString lower = head.toLower();
        // A name: a '{' follows it, on this line or at the start of the next.
        const bool braceNext =
            (words.size() > 1 && word(1) == QLatin1String("{")) ||
            (words.size() == 1 &&
             currentBlock().next().text().trimmed().startsWith(QLatin1Char('{')));
        // Tested before the keywords, so a system that is itself called "Angle" is coloured as a
        // name when a brace follows.
        if (braceNext) {
            setFormat(static_cast<int>(words[0].At), static_cast<int>(words[0].Length), name_);
            return;
        }
        // Takes "angle 6" and "angle=6" but not "angles", as the word must end at the key or go on
        // with '='.
        const auto keyword = [&](const QString& key) {
            return lower == key || lower.startsWith(key + QLatin1Char('='));
        };
        if (keyword(QStringLiteral("angle")) || keyword(QStringLiteral("axiom"))) {
            const bool angle = lower.startsWith(QLatin1String("angle"));
            // Both keywords are five characters long, which is why one length serves, and why a
            // value joined by '=' starts at offset 6: in "angle=6" that is the single character
            // "6".
            setFormat(static_cast<int>(words[0].At), 5, keyword_);
            const auto rest = [&](qsizetype at, qsizetype length) {
                if (angle)
                    setFormat(static_cast<int>(at), static_cast<int>(length), number_);
                else
                    Commands(text, at, length);
            };
            if (head.size() > 6)
                rest(words[0].At + 6, head.size() - 6);
            // A '=' at the start of a later word is left uncoloured: "angle =6" colours just the
            // 6, and a lone "=" leaves a length of 0.
            for (int k = 1; k < words.size(); ++k)
                if (word(k) != QLatin1String("{") && word(k) != QLatin1String("}"))
                    rest(words[k].At + (word(k).startsWith(QLatin1Char('=')) ? 1 : 0),
                         words[k].Length - (word(k).startsWith(QLatin1Char('=')) ? 1 : 0));
            return;
        }
        // A rule: C=STRING, or C =STRING.
        const qsizetype eq = head.indexOf(QLatin1Char('='));
        // The '=' has to be the second character or open the second word, so a longer word before
        // it, as in "FF=F", isn't taken for a rule.
        if (eq == 1 ||
            (head.size() == 1 && words.size() > 1 && word(1).startsWith(QLatin1Char('=')))) {
            // "F=F+F" colours two characters as the rule's head and reads commands from offset 2;
            // "F =F+F" colours the F here and the '=' in the loop.
            setFormat(static_cast<int>(words[0].At), eq == 1 ? 2 : 1, rule_);
            if (eq == 1)
                Commands(text, words[0].At + 2, head.size() - 2);
            // A rule's string may hold spaces, so the remaining words are commands too. Just the
            // second word can have the '=' to skip, and only where the first had none.
            for (int k = 1; k < words.size(); ++k) {
                const qsizetype skip = k == 1 && eq != 1 ? 1 : 0;
                if (skip)
                    setFormat(static_cast<int>(words[k].At), 1, rule_);
                Commands(text, words[k].At + skip, words[k].Length - skip);
            }
        }
    }

private:
    // An axiom's or rule's text: steps, turns and the numbers they take.
    void Commands(const QString& text, qsizetype at, qsizetype length)
    {
        const qsizetype end = at + length;
        for (qsizetype i = at; i < end; ++i) {
            // Letters are compared in lower case, so 'F' and 'f' look the same. A character that
            // fits no branch keeps the default colour.
            const QChar c = text[i].toLower();
            if (c == QLatin1Char('f') || c == QLatin1Char('d') || c == QLatin1Char('g') ||
                c == QLatin1Char('m')) {
                setFormat(static_cast<int>(i), 1, step_);
            } else if (QStringLiteral("+-|![]").contains(c)) {
                setFormat(static_cast<int>(i), 1, turn_);
            } else if (QStringLiteral("\\/@c<>").contains(c)) {
                setFormat(static_cast<int>(i), 1, turn_);
                // In "@.5" j runs from 1 to 3, so two characters become the number. A minus counts
                // only right after the command: in "<1-F" it is left to be coloured as a turn.
                qsizetype j = i + 1;
                while (j < end &&
                       (text[j].isDigit() || text[j] == QLatin1Char('.') ||
                        (j == i + 1 && text[j] == QLatin1Char('-')) ||
                        (c == QLatin1Char('@') && QStringLiteral("iqIQ").contains(text[j]))))
                    ++j;
                setFormat(static_cast<int>(i + 1), static_cast<int>(j - i - 1), number_);
                // The loop adds 1 itself, so stepping back here makes it go on at the first
                // character after the number.
                i = j - 1;
            }
        }
    }

    const QTextCharFormat comment_ = Format(QColor(0x80, 0x80, 0x80), false, true);
    const QTextCharFormat name_ = Format(QColor(0x00, 0x3C, 0x9E), true);
    const QTextCharFormat keyword_ = Format(QColor(0x7A, 0x1F, 0xA2), true);
    const QTextCharFormat rule_ = Format(QColor(0xA3, 0x15, 0x15), true);
    const QTextCharFormat step_ = Format(QColor(0x00, 0x70, 0x20));
    const QTextCharFormat turn_ = Format(QColor(0xB0, 0x5A, 0x00));
    const QTextCharFormat number_ = Format(QColor(0x09, 0x86, 0x9A));
    const QTextCharFormat brace_ = Format(QColor(0x30, 0x30, 0x30), true);
};

// ---- Text ---------------------------------------------------------------------------

class LineNumbers final : public QWidget {
public:
    // Only a surface beside the text: the edit does the painting, because the block geometry it
    // needs is protected in QPlainTextEdit.
    explicit LineNumbers(LSystemTextEdit* edit) : QWidget(edit), edit_(edit) {}
    QSize sizeHint() const override { return {edit_->LineNumberWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { edit_->PaintLineNumbers(event); }

private:
    LSystemTextEdit* edit_;
};

bool IsOpening(QChar c) { return c == QLatin1Char('[') || c == QLatin1Char('{'); }
bool IsClosing(QChar c) { return c == QLatin1Char(']') || c == QLatin1Char('}'); }
QChar Partner(QChar c)
{
    // Meant for brackets alone: whatever isn't one of the three cases is taken for '}', so
    // MatchBracket checks the character first.
    switch (c.unicode()) {
    case '[': return QLatin1Char(']');
    case ']': return QLatin1Char('[');
    case '{': return QLatin1Char('}');
    default: return QLatin1Char('{');
    }
}

// A line without its comment.
QString Code(const QTextBlock& block)
{
    const QString text = block.text();
    const qsizetype comment = text.indexOf(QLatin1Char(';'));
    return comment < 0 ? text : text.left(comment);
}

// The bracket at `position` (outside comments) and its partner; -1 where
// there is none.
QPair<int, int> MatchBracket(const QTextDocument& document, int position)
{
    // Walks from the bracket towards its partner, down for an opening one and up for a closing
    // one, line by line with comments cut off. In "[F[F]]" from position 0 the depth goes 1, 2, 1,
    // 0 and the answer is (0, 5). Just the one kind of bracket is counted; the other kind is
    // passed over.
    const QTextBlock start = document.findBlock(position);
    if (!start.isValid())
        return {-1, -1};
    const int column = position - start.position();
    const QString code = Code(start);
    // Since `code` ends where the comment starts, this covers a position inside a comment as well
    // as one at the end of the line.
    if (column < 0 || column >= code.size())
        return {-1, -1};
    const QChar bracket = code[column];
    if (!IsOpening(bracket) && !IsClosing(bracket))
        return {-1, -1};
    const QChar partner = Partner(bracket);
    const bool forward = IsOpening(bracket);
    int depth = 0;
    QTextBlock block = start;
    int i = column;
    while (block.isValid()) {
        const QString line = Code(block);
        // The first line starts at the bracket itself, which brings the depth to 1 before a
        // partner can be met; later lines start at their near end.
        if (block != start)
            i = forward ? 0 : static_cast<int>(line.size()) - 1;
        for (; forward ? i < line.size() : i >= 0; i += forward ? 1 : -1) {
            if (line[i] == bracket) {
                ++depth;
            } else if (line[i] == partner && --depth == 0) {
                return {position, block.position() + i};
            }
        }
        block = forward ? block.next() : block.previous();
    }
    // The text ran out with the depth above 0. The bracket's own position is still returned, so
    // UpdateMarks can show it as unmatched.
    return {position, -1};
}

// The character index in `line` of a column counted in characters from 1,
// as the reading counts them (a pair of surrogates is one).
int IndexOfColumn(const QString& line, int column)
{
    // With a character outside the basic plane first, column 2 is index 2, as that character takes
    // two QChars. A column below 2 gives 0, and one past the end gives the line's length.
    int index = 0;
    for (int c = 1; c < column && index < line.size(); ++c)
        index += line[index].isHighSurrogate() && index + 1 < line.size() ? 2 : 1;
    return std::min(index, static_cast<int>(line.size()));
}

} // namespace

LSystemTextEdit::LSystemTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("LSystemText"));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFont(font);
    lineNumbers_ = new LineNumbers(this);
    // The document becomes the highlighter's parent and deletes it, so no pointer is kept.
    new Highlighter(document());

    const auto margins = [this] { setViewportMargins(LineNumberWidth(), 0, 0, 0); };
    connect(this, &QPlainTextEdit::blockCountChanged, this, margins);
    // A non-zero dy means the text was scrolled by that many pixels, and the numbers are shifted
    // along with it; otherwise the same strip is painted again.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            lineNumbers_->scroll(0, dy);
        else
            lineNumbers_->update(0, rect.y(), lineNumbers_->width(), rect.height());
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdateMarks(); });
    // A new edit already has its one line, so no signal comes to set the first margin.
    margins();
}

int LSystemTextEdit::LineNumberWidth() const
{
    int digits = 1;
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2);
}

void LSystemTextEdit::PaintLineNumbers(QPaintEvent* event)
{
    QPainter painter(lineNumbers_);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // Starts at the first block on the screen and adds up heights from there, so the cost depends
    // on what is visible and not on the length of the text.
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        // Blocks above the strip to repaint are skipped but still add to `top`, or the numbers
        // below them would slide up.
        if (block.isVisible() && top + height >= event->rect().top())
            painter.drawText(0, top, lineNumbers_->width() - 4, fontMetrics().height(),
                             Qt::AlignRight, QString::number(block.blockNumber() + 1));
        block = block.next();
        top += height;
    }
}

void LSystemTextEdit::SetFaults(QList<Fault> faults)
{
    faults_ = std::move(faults);
    UpdateMarks();
}

void LSystemTextEdit::UpdateMarks()
{
    // setExtraSelections replaces the whole set, so faults and brackets are built together each
    // time. That is why faults_ is kept: a mere cursor move has to put the underlines back.
    QList<QTextEdit::ExtraSelection> marks;
    for (const Fault& fault : faults_) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document());
        mark.cursor.setPosition(fault.Position);
        mark.cursor.setPosition(fault.Position + fault.Length, QTextCursor::KeepAnchor);
        mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.format.setUnderlineColor(Qt::red);
        marks << mark;
    }
    // The bracket after the cursor, or else the one before it.
    const int at = textCursor().position();
    brackets_ = MatchBracket(*document(), at);
    // The second try is made only where no bracket stands after the cursor. An unmatched one there
    // has first set and second -1, and keeps the mark.
    if (brackets_.first < 0 && at > 0)
        brackets_ = MatchBracket(*document(), at - 1);
    for (const int position : {brackets_.first, brackets_.second}) {
        if (position < 0)
            continue;
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document());
        mark.cursor.setPosition(position);
        mark.cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        mark.format.setBackground(brackets_.second < 0 ? QColor(0xF4, 0xB6, 0xB6)
                                                       : QColor(0xB6, 0xE3, 0xF4));
        marks << mark;
    }
    setExtraSelections(marks);
}

bool LSystemTextEdit::event(QEvent* event)
{
    // These keys are the text's while it has the focus, whatever the window
    // gives them elsewhere.
    if (event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter ||
            key == Qt::Key_Backspace) {
            // Accepting the override makes Qt deliver the key as an ordinary press instead of
            // firing a shortcut; that is how Escape gets to keyPressEvent.
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

bool LSystemTextEdit::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int at = cursorForPosition(help->pos()).position();
        // The end is included, because the pointer over the right half of the last character gives
        // the position after it. Where faults overlap, the first in the list is told.
        for (const Fault& fault : faults_)
            if (at >= fault.Position && at <= fault.Position + fault.Length) {
                QToolTip::showText(help->globalPos(), fault.Message, viewport());
                return true;
            }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}

void LSystemTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape leaves the text; with a modifier it goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit escapePressed();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LSystemTextEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // The numbers lie in the left margin that setViewportMargins keeps free, so they take the full
    // height of the contents and the same width as that margin.
    lineNumbers_->setGeometry(area.left(), area.top(), LineNumberWidth(), area.height());
}

// ---- Editor ----------------------------------------------------------------------------

namespace {

bool SameCommands(const CommandString& a, const CommandString& b)
{
    // Where a command stands in the text isn't compared, so changing spaces or comments doesn't
    // make a system count as changed.
    return std::ranges::equal(a, b, [](const TurtleCommand& x, const TurtleCommand& y) {
        return x.Op == y.Op && x.Symbol == y.Symbol && x.Value == y.Value;
    });
}

// Whether the two draw the same (where they stand in the text aside).
bool SameSystem(const LSystem& a, const LSystem& b)
{
    // The rule counts are compared first, which lets the loop below index both lists with the same
    // i.
    if (a.Name != b.Name || a.AngleDivisor != b.AngleDivisor || a.RuleIndex != b.RuleIndex ||
        a.Rules.size() != b.Rules.size() || !SameCommands(a.Axiom, b.Axiom))
        return false;
    for (std::size_t i = 0; i < a.Rules.size(); ++i)
        if (!SameCommands(a.Rules[i], b.Rules[i]))
            return false;
    return true;
}

// One kind of line break, as the reading and the editor both count lines.
QString TextOf(const QByteArray& contents)
{
    QString text = QString::fromUtf8(contents);
    // The pair has to go first: replacing '\r' alone beforehand would turn one "\r\n" into two
    // line breaks and move every later line number.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

LSystemEditor::LSystemEditor(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LSystemEditor"));
    text_ = new LSystemTextEdit(this);
    strip_ = new QLabel(this);
    strip_->setObjectName(QStringLiteral("LSystemMessage"));
    strip_->setTextFormat(Qt::PlainText);
    strip_->setWordWrap(false);
    // A long message would otherwise hold the window wide; what is cut off can be read in the
    // tooltip. The minimum height keeps the line's place while the message is empty, so the text
    // doesn't jump.
    strip_->setMinimumWidth(1);
    strip_->setMinimumHeight(strip_->fontMetrics().height());
    strip_->setStyleSheet(QStringLiteral("color: #B00000"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(2);
    layout->addWidget(text_, 1);
    layout->addWidget(strip_);

    // Each change restarts this single-shot timer, so Reparse runs once, PauseMilliseconds after
    // the last one.
    pause_.setSingleShot(true);
    pause_.setInterval(PauseMilliseconds);
    connect(&pause_, &QTimer::timeout, this, [this] { Reparse(); });
    connect(text_, &QPlainTextEdit::textChanged, this, [this] { pause_.start(); });
    connect(text_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // While the text waits to be read again, the pause chooses.
        if (parsedRevision_ == text_->document()->revision() &&
            text_->textCursor().blockNumber() + 1 != chosenLine_)
            Choose();
    });
    connect(text_, &LSystemTextEdit::escapePressed, this, &LSystemEditor::focusToPicture);
    connect(text_->document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
        // This one place covers saving, loading and undoing back to the saved text: as soon as
        // nothing is unsaved, the recovery copy goes.
        if (!modified)
            RemoveRecovery();
        emit modificationChanged(modified);
    });
    connect(&file_, &WatchedFile::changed, this, [this] { ChangedOnDisk(); });
}

QString LSystemEditor::Title() { return tr("Редактор L-системы"); }

QString LSystemEditor::Text() const { return text_->toPlainText(); }

void LSystemEditor::SetText(const QString& text)
{
    // Put in through a cursor, the text counts as an edit: it can be undone, sets the modified
    // flag and starts the pause. setPlainText would drop the undo history and clear the flag.
    QTextCursor all(text_->document());
    all.select(QTextCursor::Document);
    all.insertText(text);
}

bool LSystemEditor::IsModified() const { return text_->document()->isModified(); }

QString LSystemEditor::Message() const { return strip_->text(); }

void LSystemEditor::Reparse()
{
    // New, Load, ShowSystem and Restore call this directly, and a pause still running would read
    // the same text a second time.
    pause_.stop();
    const QString text = Text();
    // Noted beside the result so that the cursor handler and ShowSystem can tell whether parsed_
    // still fits the text.
    parsedRevision_ = text_->document()->revision();
    parsed_ = ParseLSystems(text.toStdString(), QFileInfo(path_).fileName().toStdString());
    QList<LSystemTextEdit::Fault> faults;
    const QTextDocument& document = *text_->document();
    for (const LSystemError& error : parsed_.Errors) {
        // Enough to find them, few enough for every keystroke to redo them.
        if (faults.size() == MaxFaultsMarked)
            break;
        // Errors count lines from 1, blocks from 0. An error without a place, or past the last
        // line, gets no underline but stays in parsed_.Errors for the message strip.
        const QTextBlock block = document.findBlockByNumber(error.Where.Line - 1);
        if (error.Where.Line <= 0 || !block.isValid())
            continue;
        const QString line = block.text();
        const int start = IndexOfColumn(line, error.Where.Column);
        // The word from there on; a bracket alone.
        int end = start + 1;
        const bool bracket = start < line.size() && QStringLiteral("[]{}").contains(line[start]);
        // For column 3 of "  Agnle 6" start is 2, end stops at the space at 7, and five characters
        // are underlined. A semicolon or brace also ends the word.
        while (!bracket && end < line.size() && !IsSpace(line[end]) &&
               !QStringLiteral(";{}").contains(line[end]))
            ++end;
        end = std::min(end, static_cast<int>(line.size()));
        // A fault at the very end of a line has start equal to its length, so end - start is 0 and
        // is raised to 1.
        faults.append({block.position() + start, std::max(1, end - start),
                       QString::fromStdString(error.Message)});
    }
    text_->SetFaults(std::move(faults));
    Choose();
    // Every reading ends here, so while the text is unsaved the copy is as new as the last pause
    // in typing.
    WriteRecovery();
}

void LSystemEditor::Choose()
{
    // Remembered for the cursor handler, which calls again only when the cursor reaches another
    // line.
    chosenLine_ = text_->textCursor().blockNumber() + 1;
    const LSystemBlock* block = BlockAtLine(parsed_, chosenLine_);
    QString message;
    // Without a block to go by, the strip tells the first error; blank text gets no message, and
    // text with nothing but comments is told that it holds no system.
    if (!block) {
        message =
            parsed_.Errors.empty()
                ? (Text().trimmed().isEmpty() ? QString() : tr("В тексте нет ни одной L-системы."))
                : QString::fromStdString(parsed_.Errors.front().Message);
    } else if (block->System >= 0) {
        const LSystem& system = parsed_.Systems[static_cast<std::size_t>(block->System)];
        // Compared by what they draw, so moving about in one system or editing a comment emits
        // nothing. shown_ is left alone where the block is faulty, and so the last good system
        // stays.
        if (!shown_ || !SameSystem(*shown_, system)) {
            shown_ = std::make_shared<const LSystem>(system);
            emit systemChanged(shown_);
        }
    } else {
        // A block whose System is negative must carry a valid index in Error, as it is used here
        // unchecked.
        const LSystemError& error = parsed_.Errors[static_cast<std::size_t>(block->Error)];
        // The message is filled in last, so a "%1" inside it isn't taken for a place still to be
        // filled.
        message = error.Where.Line > 0 ? tr("строка %1, столбец %2: %3")
                                             .arg(error.Where.Line)
                                             .arg(error.Where.Column)
                                             .arg(QString::fromStdString(error.Message))
                                       : QString::fromStdString(error.Message);
    }
    strip_->setText(message);
    strip_->setToolTip(message);
}

void LSystemEditor::New()
{
    //: The text of a new L-system: the comments are translated, the rest is the
    //: .l form as it is (the name may be translated; letters, digits, & - _ . only).
    const QString text =
        tr("; Новая L-система. Картинка рисуется заново, когда вы перестаёте печатать.\n"
           ";\n"
           "; Имя { ... }    одна система; в файле их может быть много\n"
           ";   Angle N      повороты + и - на 360/N градусов\n"
           ";   Axiom ...    строка команд, с которой всё начинается\n"
           ";   F=...        правило: на каждой глубине F заменяется этой строкой\n"
           ";\n"
           "; F и D          шаг вперёд с линией; G и M — шаг без линии\n"
           "; + и -          поворот налево и направо; \\30 и /30 — на 30 градусов\n"
           "; |              разворот; ! меняет местами + и -\n"
           "; [ и ]          запомнить и вернуть место и направление (ветки)\n"
           "; @.5            шаг вдвое короче; C2, <1, >1 — цвет\n"
           "; Любая другая буква — переменная: она ничего не рисует, но у неё\n"
           "; может быть правило. Точка с запятой начинает комментарий.\n"
           "\n"
           "Snowflake {\n"
           "  Angle 6\n"
           "  Axiom F--F--F\n"
           "  F=F+F--F+F\n"
           "}\n");
    // The watch on the former file ends before the path is cleared, or its next change would be
    // loaded over the new text.
    file_.Stop();
    path_.clear();
    text_->setPlainText(text);
    // The comment lines begin with ';' and can't match, so this finds the line with the name.
    // Clearing the selection leaves the cursor on that line, and the reading below chooses its
    // system.
    QTextCursor cursor = text_->document()->find(QRegularExpression(QStringLiteral("^\\w+ \\{")));
    cursor.clearSelection();
    text_->setTextCursor(cursor);
    // The sample counts as saved until something is typed, so MayClose doesn't ask about it.
    text_->document()->setModified(false);
    emit filePathChanged(path_);
    // setPlainText has only started the pause; reading at once shows the system without the wait.
    Reparse();
}

bool LSystemEditor::ShowSystem(const QString& name)
{
    // The lines kept in Blocks have to belong to the present text, so a reading still due is made
    // first.
    if (parsedRevision_ != text_->document()->revision())
        Reparse();
    const std::string wanted = name.toStdString();
    // Blocks also has the systems with faults, so one that can't be drawn is still found and its
    // message shown.
    const auto it = std::ranges::find_if(
        parsed_.Blocks, [&](const LSystemBlock& b) { return SameName(b.Name, wanted); });
    if (it == parsed_.Blocks.end())
        return false;
    const QTextBlock line = text_->document()->findBlockByNumber(it->Where.Line - 1);
    QTextCursor cursor(line);
    cursor.setPosition(line.position() + IndexOfColumn(line.text(), it->Where.Column));
    text_->setTextCursor(cursor);
    text_->centerCursor();
    // Called outright because the cursor handler does nothing when the cursor was already on this
    // line.
    Choose();
    return true;
}

// ---- Files ----------------------------------------------------------------------------

bool LSystemEditor::IsReadOnly() const
{
    if (path_.isEmpty())
        return false;
    const QFileInfo info(path_);
    const QString collection = LSystemControls::InstalledCollection();
    // The collection counts as read-only even where the user may write to it. A file that is gone
    // doesn't, so Save can create it again.
    return (!collection.isEmpty() && info.canonicalFilePath() == collection) ||
           (info.exists() && !info.isWritable());
}

bool LSystemEditor::Open(const QString& path, const QString& name)
{
    QFile file(path);
    const QByteArray contents = WatchedFile::Read(path);
    QString fault;
    // All the checks come before the editor's text, path or watch is touched, so a refused file
    // leaves them alone. `file` is opened just to learn whether it can be read; a size of exactly
    // MaxLSystemFileBytes passes.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        fault = tr("Файл не открыт: его нельзя прочесть.");
    else if (contents.size() > static_cast<qsizetype>(MaxLSystemFileBytes))
        fault = tr("Файл не открыт: он больше 1 МиБ.");
    else if (contents.contains('\0'))
        fault = tr("Файл не открыт: это не текст.");
    if (!fault.isEmpty()) {
        QMessageBox::warning(this, tr("Узорград"),
                             fault + QStringLiteral("\n\n") + QDir::toNativeSeparators(path));
        return false;
    }
    // The path goes first, since Load reads the text at once and gives the parser the file name
    // from path_.
    SetPath(QFileInfo(path).absoluteFilePath(), contents);
    Load(contents);
    // Load keeps the former line number, which means nothing in another file, so without a system
    // to go to the cursor returns to the start. A name that isn't found still counts as opened.
    if (name.isEmpty() || !ShowSystem(name)) {
        text_->moveCursor(QTextCursor::Start);
        Choose();
    }
    return true;
}

void LSystemEditor::SetPath(const QString& path, const QByteArray& contents)
{
    const bool changed = path != path_;
    path_ = path;
    // Either way the watch is given the bytes the editor loaded or saved; for the same path it
    // goes on without being set up again.
    if (file_.Path() != path_)
        file_.Watch(path_, contents);
    else
        file_.Know(contents);
    if (changed)
        emit filePathChanged(path_);
}

void LSystemEditor::Load(const QByteArray& contents)
{
    // The cursor stays on its line where the text still has it.
    const QTextCursor before = text_->textCursor();
    // Taken before setPlainText, which sends the cursor to the start; it stays there if the new
    // text has fewer lines.
    const int line = before.blockNumber();
    const int column = before.positionInBlock();
    text_->setPlainText(TextOf(contents));
    const QTextBlock block = text_->document()->findBlockByNumber(line);
    if (block.isValid()) {
        QTextCursor cursor(block);
        // length() counts the line break too: a line of 5 characters has length 6, so an old
        // column 9 becomes 5, the end of the line.
        cursor.setPosition(block.position() + std::min(column, block.length() - 1));
        text_->setTextCursor(cursor);
    }
    // Cleared before Reparse, whose last step would otherwise write a recovery copy of text just
    // read from disk.
    text_->document()->setModified(false);
    Reparse();
}

bool LSystemEditor::SaveTo(const QString& path)
{
    const QByteArray contents = Text().toUtf8();
    QSaveFile file(path);
    // QSaveFile writes beside the target and puts the new file in its place only on commit, which
    // is reached once all bytes are written. A failure on the way leaves the old file whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() ||
        !file.commit()) {
        QMessageBox::warning(this, tr("Узорград"),
                             tr("L-система не сохранена: %1").arg(file.errorString()) +
                                 QStringLiteral("\n\n") + QDir::toNativeSeparators(path));
        return false;
    }
    // The path changes only after a successful write. Clearing the modified flag then also removes
    // the recovery copy, through modificationChanged.
    SetPath(QFileInfo(path).absoluteFilePath(), contents);
    text_->document()->setModified(false);
    return true;
}

bool LSystemEditor::Save()
{
    // New text has no path and the collection isn't to be overwritten, so both go to the dialog.
    if (path_.isEmpty() || IsReadOnly())
        return SaveAs();
    return SaveTo(path_);
}

bool LSystemEditor::SaveAs()
{
    QFileDialog dialog(this, tr("Сохранить L-систему"));
    dialog.setObjectName(QStringLiteral("SaveLSystemDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({tr("L-системы (*.l)"), tr("Все файлы (*)")});
    dialog.setDefaultSuffix(QStringLiteral("l"));
    // The suggested name is that of the last good system, such as "Snowflake.l"; before there was
    // one, the field stays empty.
    const QString fileName =
        shown_ ? QString::fromStdString(shown_->Name) + QStringLiteral(".l") : QString();
    // The folder of a read-only file may refuse new files, so the dialog starts in the home folder
    // instead.
    if (path_.isEmpty() || IsReadOnly()) {
        dialog.setDirectory(QDir::homePath());
        dialog.selectFile(fileName);
    } else {
        dialog.selectFile(path_);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    return SaveTo(dialog.selectedFiles().constFirst());
}

bool LSystemEditor::MayClose()
{
    if (!IsModified())
        return true;
    QMessageBox question(QMessageBox::Question, tr("Узорград"),
                         tr("Текст L-системы не сохранён. Сохранить его?"),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    question.setObjectName(QStringLiteral("UnsavedLSystem"));
    question.setDefaultButton(QMessageBox::Save);
    switch (question.exec()) {
    // Closing depends on the outcome: a cancelled save dialog or a failed write gives false, and
    // the editor stays open with its text.
    case QMessageBox::Save: return Save();
    // The copy is removed here because discarding doesn't change the modified flag, and the next
    // start would offer the text again.
    case QMessageBox::Discard: RemoveRecovery(); return true;
    default: return false;
    }
}

void LSystemEditor::ChangedOnDisk()
{
    // With nothing unsaved there is nothing to lose, so the new text is taken without a question.
    if (!IsModified()) {
        Load(file_.Contents());
        return;
    }
    if (changedOnDisk_)
        return; // already asked; the answer takes the newest text
    auto* question = new QMessageBox(
        QMessageBox::Question, tr("Узорград"),
        tr("Файл L-системы изменён на диске, а в редакторе есть несохранённый текст. Какой "
           "оставить?"),
        QMessageBox::NoButton, this);
    question->setObjectName(QStringLiteral("LSystemChangedOnDisk"));
    question->setInformativeText(QDir::toNativeSeparators(path_));
    question->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* mine = question->addButton(tr("Мой текст"), QMessageBox::RejectRole);
    mine->setObjectName(QStringLiteral("KeepMine"));
    QPushButton* disk = question->addButton(tr("Текст с диска"), QMessageBox::AcceptRole);
    disk->setObjectName(QStringLiteral("TakeFromDisk"));
    question->setDefaultButton(mine);
    // Any ending but the disk button keeps the editor's text, still marked as modified. Contents()
    // is called at the time of the answer, not when the question was put.
    connect(question, &QMessageBox::finished, this, [this, question, disk] {
        if (question->clickedButton() == disk)
            Load(file_.Contents());
    });
    changedOnDisk_ = question;
    // open() returns at once, so further changes can arrive while the question stands; the test
    // above stops them from adding a second one.
    question->open();
}

// ---- Recovery ----------------------------------------------------------------------------

namespace {

// Beside the copy: the file the text came from, if any.
QString OriginPath() { return LSystemEditor::RecoveryPath() + QStringLiteral(".origin"); }

} // namespace

QString LSystemEditor::RecoveryPath()
{
    // One fixed path for the application: a later copy replaces the earlier one, whichever file
    // its text came from.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/recovery.l");
}

bool LSystemEditor::HasRecovery() { return QFileInfo::exists(RecoveryPath()); }

void LSystemEditor::RemoveRecovery()
{
    // Both files go together, so an origin left behind can't be paired with a later copy.
    QFile::remove(RecoveryPath());
    QFile::remove(OriginPath());
}

void LSystemEditor::WriteRecovery() const
{
    if (!IsModified())
        return;
    QDir().mkpath(QFileInfo(RecoveryPath()).absolutePath());
    const auto write = [](const QString& path, const QByteArray& bytes) {
        // A failed write says nothing and isn't committed, so an earlier copy stays in place;
        // typing goes on undisturbed.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
            file.commit();
    };
    // The origin is written first: HasRecovery looks for the copy, so by the time one appears its
    // origin has been dealt with. Text without a path writes an empty origin, which the readers
    // take as none.
    write(OriginPath(), path_.toUtf8());
    write(RecoveryPath(), Text().toUtf8());
}

bool LSystemEditor::Restore()
{
    QFile copy(RecoveryPath());
    // The one case that gives false; a missing or empty origin merely brings the text back without
    // a path.
    if (!copy.open(QIODevice::ReadOnly))
        return false;
    const QString text = TextOf(copy.readAll());
    QFile origin(OriginPath());
    const QString path =
        origin.open(QIODevice::ReadOnly) ? QString::fromUtf8(origin.readAll()) : QString();
    // If the file still exists, the watch gets what is on disk now and not the restored text,
    // which may differ. If it is gone, the text becomes a new, unnamed one.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        SetPath(path, WatchedFile::Read(path));
    } else {
        file_.Stop();
        path_.clear();
        emit filePathChanged(path_);
    }
    text_->setPlainText(text);
    // Set after setPlainText, which clears the flag. The text isn't in its file yet, so closing
    // has to ask, and Reparse below writes the recovery copy anew.
    text_->document()->setModified(true);
    text_->moveCursor(QTextCursor::Start);
    Reparse();
    return true;
}

bool LSystemEditor::OfferRecovery()
{
    if (!HasRecovery())
        return false;
    QMessageBox question(QMessageBox::Question, tr("Узорград"),
                         tr("Узорград закрылся, не сохранив текст L-системы. Восстановить его в "
                            "редакторе?"),
                         QMessageBox::NoButton, this);
    question.setObjectName(QStringLiteral("LSystemRecovery"));
    QFile origin(OriginPath());
    if (origin.open(QIODevice::ReadOnly) && origin.size() > 0)
        question.setInformativeText(
            tr("Файл: %1").arg(QDir::toNativeSeparators(QString::fromUtf8(origin.readAll()))));
    QPushButton* restore = question.addButton(tr("Восстановить"), QMessageBox::AcceptRole);
    restore->setObjectName(QStringLiteral("Restore"));
    question.addButton(tr("Отбросить"), QMessageBox::DestructiveRole)
        ->setObjectName(QStringLiteral("Discard"));
    question.setDefaultButton(restore);
    question.exec();
    // Whatever ends the question other than this button drops the copy. True is returned only if
    // the text is back in the editor.
    if (question.clickedButton() == restore)
        return Restore();
    RemoveRecovery();
    return false;
}
