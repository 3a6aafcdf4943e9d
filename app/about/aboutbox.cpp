#include "aboutbox.h"

#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStringList>
#include <QTextDocument>

#include <algorithm>

// The resource file is compiled into the static app library; a static
// library's resources have to be registered by hand.
static void InitAboutResources() { Q_INIT_RESOURCE(assets); }

namespace {

// Sizes in logical pixels.
constexpr QSize ClientSize(298, 174);
constexpr QRect PanelRect(8, 8, 281, 161);
constexpr QRect PictureRect(144, 8, 129, 65);
constexpr QRect TitleRect(8, 18, 127, 47);
constexpr QRect NoteRect(8, 80, 169, 73);
constexpr QRect OkButtonRect(199, 108, 75, 25);
constexpr int FontPixels = 11;
constexpr int TitlePixels = 16;

// The note, in the window's language.
QStringList NoteLines()
{
    return {AboutBox::tr("Управление:"), AboutBox::tr("1. Мышка с колёсиком."),
            AboutBox::tr("2. Клавиша Enter и BackSpace."),
            AboutBox::tr("3. Ctrl+S/C/E/G/L, A, Z, V, Пробел."),
            QStringLiteral("https://uzorgrad.example.org")};
}

// Each line of the memo should stand on one line of the box. Where the font
// is too wide for that, as common desktop sans fonts are at this size, a
// narrower cut of the same family is taken.
QFont FittingFont(QFont font, const QStringList& lines, int width)
{
    for (const int stretch : {QFont::Unstretched, QFont::SemiCondensed, QFont::Condensed}) {
        font.setStretch(stretch);
        const QFontMetrics metrics(font);
        if (std::ranges::all_of(lines, [&](const QString& line) {
                return metrics.horizontalAdvance(line) <= width;
            }))
            break;
    }
    return font;
}

} // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    InitAboutResources();
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(tr("About"));
    setModal(true);
    setFixedSize(ClientSize);
    setSizeGripEnabled(false);

    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    QFont font = this->font();
    font.setPixelSize(FontPixels);
    setFont(font);

    // The panel: a lowered outer bevel with a raised one inside it, one pixel
    // each. The inner bevel is a bare frame beneath the panel's other parts.
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("panel"));
    panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_->setLineWidth(1);
    panel_->setGeometry(PanelRect);
    auto* innerBevel = new QFrame(panel_);
    innerBevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    innerBevel->setLineWidth(1);
    innerBevel->setGeometry(1, 1, PanelRect.width() - 2, PanelRect.height() - 2);
    innerBevel->setAttribute(Qt::WA_TransparentForMouseEvents);

    picture_ = new QLabel(panel_);
    picture_->setObjectName(QStringLiteral("picture"));
    picture_->setGeometry(PictureRect);
    picture_->setScaledContents(true); // stretched, proportions not kept
    picture_->setPixmap(QPixmap(QStringLiteral(":/about.jpg")));

    title_ = new QLabel(tr("Узорград"), panel_);
    title_->setObjectName(QStringLiteral("title"));
    title_->setGeometry(TitleRect);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setAutoFillBackground(false); // transparent: the panel shows through
    QFont title = font;
    title.setPixelSize(TitlePixels);
    title.setBold(true);
    title_->setFont(title);
    QPalette hot = title_->palette();
    hot.setColor(QPalette::WindowText, hot.color(QPalette::Link));
    title_->setPalette(hot);

    const QStringList noteLines = NoteLines();
    note_ = new QPlainTextEdit(noteLines.join(QLatin1Char('\n')), panel_);
    note_->setObjectName(QStringLiteral("note"));
    note_->setGeometry(NoteRect);
    // Read only, with no caret: the mouse selects (for copying), the keys do
    // not move anything. It still takes the focus first, as a memo does.
    note_->setReadOnly(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    note_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    note_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    constexpr int NoteMargin = 2;
    note_->document()->setDocumentMargin(NoteMargin);
    const int textWidth =
        NoteRect.width() - 2 * note_->frameWidth() - 2 * NoteMargin - note_->cursorWidth();
    note_->setFont(FittingFont(font, noteLines, textWidth));
    note_->setFocus();

    // The button sits on the dialog, over the lower right of the panel.
    okButton_ = new QPushButton(tr("Ясно"), this);
    okButton_->setObjectName(QStringLiteral("okButton"));
    okButton_->setGeometry(OkButtonRect);
    okButton_->setDefault(true);
    okButton_->raise();
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}
