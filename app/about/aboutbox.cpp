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
constexpr QRect Panel1Rect(8, 8, 281, 161);
constexpr QRect ProgramIconRect(144, 8, 129, 65);
constexpr QRect Label1Rect(8, 18, 127, 47);
constexpr QRect Memo1Rect(8, 80, 169, 73);
constexpr QRect OKButtonRect(199, 108, 75, 25);
constexpr int FontPixels = 11;
constexpr int TitlePixels = 16;

const QStringList MemoLines{
    QStringLiteral("Управление:"),
    QStringLiteral("1. Мышка с колёсиком."),
    QStringLiteral("2. Клавиша Enter и BackSpace."),
    QStringLiteral("3. Ctrl+S, Ctrl+C, Ctrl+Shift+C."),
    QStringLiteral("https://uzorgrad.example.org"),
};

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

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    InitAboutResources();
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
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
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setGeometry(Panel1Rect);
    auto* innerBevel = new QFrame(Panel1);
    innerBevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    innerBevel->setLineWidth(1);
    innerBevel->setGeometry(1, 1, Panel1Rect.width() - 2, Panel1Rect.height() - 2);
    innerBevel->setAttribute(Qt::WA_TransparentForMouseEvents);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(ProgramIconRect);
    ProgramIcon->setScaledContents(true); // stretched, proportions not kept
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/about.jpg")));

    Label1 = new QLabel(QStringLiteral("Узорград"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Label1Rect);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setAutoFillBackground(false); // transparent: the panel shows through
    QFont title = font;
    title.setPixelSize(TitlePixels);
    title.setBold(true);
    Label1->setFont(title);
    QPalette hot = Label1->palette();
    hot.setColor(QPalette::WindowText, hot.color(QPalette::Link));
    Label1->setPalette(hot);

    Memo1 = new QPlainTextEdit(MemoLines.join(QLatin1Char('\n')), Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(Memo1Rect);
    // Read only, with no caret: the mouse selects (for copying), the keys do
    // not move anything. It still takes the focus first, as a memo does.
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    constexpr int MemoMargin = 2;
    Memo1->document()->setDocumentMargin(MemoMargin);
    const int textWidth =
        Memo1Rect.width() - 2 * Memo1->frameWidth() - 2 * MemoMargin - Memo1->cursorWidth();
    Memo1->setFont(FittingFont(font, MemoLines, textWidth));
    Memo1->setFocus();

    // The button sits on the dialog, over the lower right of the panel.
    OKButton = new QPushButton(QStringLiteral("Ясно"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(OKButtonRect);
    OKButton->setDefault(true);
    OKButton->raise();
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}
