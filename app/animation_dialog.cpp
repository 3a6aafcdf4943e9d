/*
 * Asks for the file, frame size and frame count of an animation, and turns the accepted answer
 * into the caller's AnimationChoice. Qt's own widget dialog is set up from the shown picture, and
 * a row of number boxes is added to its grid. After exec() the path, format, size and count are
 * read back. The choice is written only on acceptance, so a cancelled dialog leaves it as it was.
 */
#include "animation_dialog.h"

#include "picture.h"
#include "render/fractals.h"
#include "savedialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

// Never instantiated: it gives the free function below a tr(), with the struct's name as the
// translation context. Renaming it would detach the existing translations.
struct AnimationDialog {
    Q_DECLARE_TR_FUNCTIONS(AnimationDialog)
};

namespace {

// The dialog reports the chosen filter as text, which is compared with these constants, so setting
// and comparing must use the same strings.
const QString GifFilter = QStringLiteral("GIF (*.gif)");
const QString WebpFilter = QStringLiteral("WebP (*.webp)");

QSpinBox* NumberBox(QWidget& dialog, const QString& name, int low, int high, int value)
{
    auto* box = new QSpinBox(&dialog);
    box->setObjectName(name);
    box->setRange(low, high);
    // A starting value outside the range is pulled to its nearest end: a panel 0 pixels wide
    // starts at 1.
    box->setValue(std::clamp(value, low, high));
    return box;
}

} // namespace

bool AskWhereToSaveAnimation(QWidget* parent, const ShownPicture& shown, int frames,
                             AnimationChoice& choice)
{
    QFileDialog dialog(parent, AnimationDialog::tr("Сохранить анимацию"), SaveFolder());
    dialog.setObjectName(QStringLiteral("SaveAnimationDialog"));
    // Needed for the extra row: only the widget dialog has a Qt layout to add to.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({GifFilter, WebpFilter});
    dialog.selectNameFilter(GifFilter);
    dialog.setDefaultSuffix(QStringLiteral("gif"));
    const QString what = shown.lsystem   ? QString::fromStdString(shown.lsystem->Name)
                         : shown.fractal ? QString::fromLatin1(shown.fractal->Slug)
                                         : QStringLiteral("animation");
    dialog.selectFile(QStringLiteral("%1-%2.gif").arg(what).arg(shown.depth));
    // The default suffix is added to a name typed without one, so it has to follow the filter.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        dialog.setDefaultSuffix(filter == WebpFilter ? QStringLiteral("webp")
                                                     : QStringLiteral("gif"));
    });

    // The frames' size, the panel's device pixels to begin with, and their number.
    QSpinBox* width = NumberBox(dialog, QStringLiteral("AnimationWidth"), 1, MaxAnimationSide,
                                shown.deviceSize.width());
    QSpinBox* height = NumberBox(dialog, QStringLiteral("AnimationHeight"), 1, MaxAnimationSide,
                                 shown.deviceSize.height());
    QSpinBox* count =
        NumberBox(dialog, QStringLiteral("AnimationFrames"), 2, MaxAnimationFrames, frames);
    // If the layout is no grid, the row is left out; the boxes still exist, owned by the dialog,
    // and are still read below.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* row = new QHBoxLayout;
        row->addWidget(width);
        row->addWidget(new QLabel(QStringLiteral("×"), &dialog));
        row->addWidget(height);
        row->addSpacing(12);
        row->addWidget(new QLabel(AnimationDialog::tr("Кадров:"), &dialog));
        row->addWidget(count);
        row->addStretch(1);
        // Taken before anything is added, so that the label and the boxes land on the same new
        // line.
        const int line = grid->rowCount();
        grid->addWidget(new QLabel(AnimationDialog::tr("Размер кадра:"), &dialog), line, 0);
        grid->addLayout(row, line, 1);
    }

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().size() != 1)
        return false;
    choice.path = dialog.selectedFiles().first();
    // The name wins over the filter: "a.WEBP" is WebP even under the GIF filter, while "a.png"
    // falls through to the filter and keeps its path unchanged.
    const QString suffix = QFileInfo(choice.path).suffix().toLower();
    if (suffix == QLatin1String("webp"))
        choice.format = OutputFormat::Webp;
    else if (suffix == QLatin1String("gif"))
        choice.format = OutputFormat::Gif;
    else
        choice.format =
            dialog.selectedNameFilter() == WebpFilter ? OutputFormat::Webp : OutputFormat::Gif;
    choice.size = QSize(width->value(), height->value());
    choice.frames = count->value();
    return true;
}
