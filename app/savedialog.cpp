/*
 * Asks for a file, a format and a PNG size in Qt's own file dialog, widened by a row of size
 * controls. AskWhereToSave() opens it in the folder SaveFolder() finds, suggests a name made from
 * the picture, and fills in the choice only when the user accepts. SizeChoice adds the row to the
 * dialog's grid and is read after the dialog closes, while its widgets still exist. The dialog
 * itself does not store the folder: that is left to RememberSaveFolder().
 */
#include "savedialog.h"

#include "picture.h"
#include "render/fractals.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>

namespace {

// The filters are also compared with what the dialog reports, to tell SVG from PNG, so the lists
// and the comparisons must use these same strings.
const QString PngFilter = QStringLiteral("PNG (*.png)");
const QString SvgFilter = QStringLiteral("SVG (*.svg)");
const QString FolderKey = QStringLiteral("save/folder");

// The texts of the dialog, for the translation.
struct SaveDialog {
    // The name of this struct is the translation context, and the QT_TRANSLATE_NOOP calls below
    // must name the same one for their texts to be found.
    Q_DECLARE_TR_FUNCTIONS(SaveDialog)
};

QString SizeText(QSize size)
{
    return QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
}

// The size row below the filters: a list of sizes, and a width and height
// for a size of one's own.
class SizeChoice {
public:
    SizeChoice(QFileDialog& dialog, QSize panel) : panel_(panel)
    {
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        if (!grid)
            return; // a dialog laid out otherwise: the panel's size
        label_ = new QLabel(SaveDialog::tr("Размер PNG:"), &dialog);
        list_ = new QComboBox(&dialog);
        list_->setObjectName(QStringLiteral("PictureSize"));
        const struct {
            int factor;
            const char* text;
        } sizes[] = {{1, QT_TRANSLATE_NOOP("SaveDialog", "как на экране")},
                     {2, QT_TRANSLATE_NOOP("SaveDialog", "вдвое больше")},
                     {4, QT_TRANSLATE_NOOP("SaveDialog", "вчетверо больше")}};
        for (const auto& s : sizes) {
            const QSize size = panel * s.factor;
            // A panel of 1000 × 700 offers 1000 × 700, 2000 × 1400 and 4000 × 2800, less those
            // with a side beyond MaxImageSide.
            if (size.width() <= MaxImageSide && size.height() <= MaxImageSide)
                list_->addItem(SizeText(size) + QStringLiteral(" — ") + SaveDialog::tr(s.text),
                               size);
        }
        // An invalid QSize marks the entry for a size of one's own. It is added whatever the
        // panel's size, so the list is never empty.
        list_->addItem(SaveDialog::tr("другой:"), QSize());
        width_ = Side(dialog, QStringLiteral("PictureWidth"), panel.width());
        height_ = Side(dialog, QStringLiteral("PictureHeight"), panel.height());

        auto* row = new QHBoxLayout;
        row->addWidget(list_, 1);
        row->addWidget(width_);
        row->addWidget(new QLabel(QStringLiteral("×"), &dialog));
        row->addWidget(height_);
        const int line = grid->rowCount();
        grid->addWidget(label_, line, 0);
        grid->addLayout(row, line, 1);

        // Connected only now: the first item added to an empty list already changes the current
        // index, and EnableSides() needs both spin boxes. For the same reason it is called once by
        // hand below. The handler keeps this pointer, so the object must not be moved.
        QObject::connect(list_, &QComboBox::currentIndexChanged, &dialog,
                         [this] { EnableSides(); });
        EnableSides();
    }

    void SetEnabled(bool enabled)
    {
        if (!list_)
            return;
        label_->setEnabled(enabled);
        list_->setEnabled(enabled);
        enabled_ = enabled;
        EnableSides();
    }

    QSize Size() const
    {
        if (!list_)
            return panel_;
        const QSize listed = list_->currentData().toSize();
        return listed.isValid() ? listed : QSize(width_->value(), height_->value());
    }

private:
    static QSpinBox* Side(QFileDialog& dialog, const QString& name, int value)
    {
        auto* box = new QSpinBox(&dialog);
        box->setObjectName(name);
        // The range comes before the value: a new spin box ends at 99 and would cut a larger value
        // down to that.
        box->setRange(1, MaxImageSide);
        box->setValue(value);
        return box;
    }

    void EnableSides()
    {
        // The sides can be edited only if the row is enabled and the listed entry has no size;
        // enabled_ remembers the first condition when the list changes.
        const bool own = !list_->currentData().toSize().isValid();
        width_->setEnabled(enabled_ && own);
        height_->setEnabled(enabled_ && own);
    }

    QSize panel_;
    bool enabled_ = true;
    QLabel* label_ = nullptr; // owned by the dialog, as the others
    QComboBox* list_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
};

QString Extension(OutputFormat format)
{
    return format == OutputFormat::Svg ? QStringLiteral("svg") : QStringLiteral("png");
}

} // namespace

QString SaveFolder()
{
    // The remembered folder may have been deleted or unmounted since, so it is checked each time,
    // and the pictures folder and then the home folder stand in for it.
    const QString last = QSettings().value(FolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

void RememberSaveFolder(const QString& folder) { QSettings().setValue(FolderKey, folder); }

bool AskWhereToSave(QWidget* parent, const ShownPicture& shown, SaveChoice& choice)
{
    QFileDialog dialog(parent, SaveDialog::tr("Сохранить рисунок"), SaveFolder());
    dialog.setObjectName(QStringLiteral("SavePictureDialog"));
    // SizeChoice needs the widgets and the grid layout of Qt's own dialog; a native one would not
    // show the added row.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({PngFilter, SvgFilter});
    dialog.selectNameFilter(PngFilter);
    dialog.setDefaultSuffix(Extension(OutputFormat::Png));
    // The L-system's name goes first, then the fractal's Slug, then a plain word; with neither of
    // the two and a depth of 5 the suggestion is picture-5.png.
    const QString what = shown.lsystem   ? QString::fromStdString(shown.lsystem->Name)
                         : shown.fractal ? QString::fromLatin1(shown.fractal->Slug)
                                         : QStringLiteral("picture");
    dialog.selectFile(QStringLiteral("%1-%2.png").arg(what).arg(shown.depth));
    SizeChoice size(dialog, shown.deviceSize);

    // Another filter: the dialog gives the name typed its extension, and
    // the size applies to PNG only.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        const OutputFormat format = filter == SvgFilter ? OutputFormat::Svg : OutputFormat::Png;
        dialog.setDefaultSuffix(Extension(format));
        size.SetEnabled(format == OutputFormat::Png);
    });

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().size() != 1)
        return false;
    choice.path = dialog.selectedFiles().first();
    // A format recognised from the file name goes before the selected filter, which decides only
    // when FormatOfFile finds none.
    if (const auto format = FormatOfFile(QFile::encodeName(choice.path).toStdString()))
        choice.format = *format;
    else
        choice.format =
            dialog.selectedNameFilter() == SvgFilter ? OutputFormat::Svg : OutputFormat::Png;
    // Filled in for SVG too, where the size controls were disabled and the value has no bearing on
    // the format.
    choice.size = size.Size();
    return true;
}
