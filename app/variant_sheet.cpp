/*
 * Shows twelve consecutive variation codes of one L-system as clickable pictures. showVariants
 * works out the codes and, if anything differs from what is shown, request blanks the cells and
 * hands the worker one job per cell; a finished picture comes back to showPicture under its cell's
 * index. That index ties codes_, pictures_, cells_ and the job keys together, so they must keep
 * the same order.
 */
#include "variant_sheet.h"

#include "core/variation.h"
#include "render/fractals.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// The width of a variant's lines, against the window's.
constexpr double VariantLineScale = 0.5;

} // namespace

ExportOptions VariantOptions(std::shared_ptr<const LSystem> system, const std::string& code,
                             int depth, double angle, QSize devicePixels, double devicePixelRatio)
{
    ExportOptions o;
    o.fractal = &LSystemFractal;
    o.lsystem = std::move(system);
    NamePicture(o);
    o.variation = code;
    o.depth = depth;
    o.angle = angle;
    o.width = devicePixels.width();
    o.height = devicePixels.height();
    // The picture's pixels grow with the ratio, so the lines must too: 0.5 at ratio 1, 1.0 at
    // ratio 2.
    o.lineScale = static_cast<float>(VariantLineScale * devicePixelRatio);
    o.devicePixelRatio = devicePixelRatio;
    return o;
}

VariantSheet::VariantSheet(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("variantSheet"));
    setWindowTitle(tr("Варианты"));
    auto* layout = new QVBoxLayout(this);
    heading_ = new QLabel(this);
    heading_->setTextFormat(Qt::PlainText); // a system's name is the file's, never markup
    layout->addWidget(heading_);
    auto* grid = new QGridLayout;
    for (int i = 0; i < Count; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("variant%1").arg(i));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(PictureSide, PictureSide));
        button->setAutoRaise(true);
        //: A cell of the sheet of variants: a click draws this variant in the window
        button->setToolTip(tr("Нарисовать этот вариант в окне"));
        // The cell's index is captured, not its code, so a click sends the code the cell holds at
        // that moment.
        connect(button, &QToolButton::clicked, this, [this, i] {
            emit variantChosen(QString::fromStdString(codes_[static_cast<std::size_t>(i)]));
        });
        // Filled row by row: cell 5 goes to row 1, column 1.
        grid->addWidget(button, i / Columns, i % Columns);
        cells_[static_cast<std::size_t>(i)] = button;
    }
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    row->addStretch();
    //: The sheet of variants' button: the twelve variants after those shown
    next_ = new QPushButton(tr("Следующие двенадцать"), this);
    next_->setObjectName(QStringLiteral("nextVariants"));
    connect(next_, &QPushButton::clicked, this, &VariantSheet::showNext);
    row->addWidget(next_);
    layout->addLayout(row);

    connect(&worker_, &PictureWorker::ready, this, &VariantSheet::showPicture);
}

void VariantSheet::showVariants(std::shared_ptr<const LSystem> system, const std::string& first,
                                int depth, double angle)
{
    std::array<std::string, Count> codes;
    // A first code that is not valid gives way to the default one, so the sheet still fills.
    std::string code = IsVariationCode(first) ? first : std::string(DefaultVariation);
    // The first cell gets the starting code itself, each later one the successor of the cell
    // before.
    for (std::string& c : codes) {
        c = code;
        code = NextVariation(code);
    }
    // Compared before the members are overwritten. Systems are compared by pointer, so an equal
    // system in another object is drawn anew.
    const bool same = system == system_ && depth == depth_ && angle == angle_ && codes == codes_;
    system_ = std::move(system);
    depth_ = depth;
    angle_ = angle;
    codes_ = std::move(codes);
    if (!same)
        request();
}

void VariantSheet::showNext()
{
    if (!system_)
        return;
    showVariants(system_, NextVariation(codes_.back()), depth_, angle_);
}

void VariantSheet::request()
{
    const QString name = system_ ? QString::fromStdString(system_->Name) : QString();
    //: The heading of the sheet of variants: the L-system's name, the depth drawn
    heading_->setText(tr("%1, глубина %2").arg(name).arg(depth_));
    const double ratio = devicePixelRatioF();
    // Device pixels, rounded by QSize: 96 at ratio 1.25 gives 120.
    const QSize pixels = QSize(PictureSide, PictureSide) * ratio;
    // The transparent icon takes the old picture away at once and holds its place until the new
    // one arrives.
    QPixmap blank(pixels);
    blank.setDevicePixelRatio(ratio);
    blank.fill(Qt::transparent);
    std::vector<PictureWorker::Job> jobs;
    for (int i = 0; i < Count; ++i) {
        const std::string& code = codes_[static_cast<std::size_t>(i)];
        pictures_[static_cast<std::size_t>(i)] = QImage();
        QToolButton* button = cells_[static_cast<std::size_t>(i)];
        button->setText(QString::fromStdString(code));
        button->setIcon(QIcon(blank));
        jobs.push_back({.key = i,
                        .options = VariantOptions(system_, code, depth_, angle_, pixels, ratio),
                        .afterDrawing = {}}); // the picture is all the sheet keeps
    }
    worker_.start(std::move(jobs));
}

void VariantSheet::showPicture(int cell, const QImage& image)
{
    // A drawing that failed arrives as a null image and leaves the blank icon in place.
    if (!image.isNull())
        cells_[static_cast<std::size_t>(cell)]->setIcon(QIcon(QPixmap::fromImage(image)));
    pictures_[static_cast<std::size_t>(cell)] = image;
    // Tested after the picture is stored, so a listener of allDrawn finds the last one in
    // pictures_ too.
    if (worker_.idle())
        emit allDrawn();
}
