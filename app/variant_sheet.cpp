#include "variant_sheet.h"

#include "core/variation.h"
#include "export/export_status.h"
#include "gallery_thumbnails.h"
#include "render/fractals.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How often the window's thread looks for finished pictures while any is pending.
constexpr int PollMs = 15;
// The width of a variant's lines, against the window's.
constexpr double VariantLineScale = 0.5;
// The workers' niceness (0 is the window's, 19 the least).
constexpr int WorkerNiceness = 10;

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
        connect(button, &QToolButton::clicked, this, [this, i] {
            emit variantChosen(QString::fromStdString(codes_[static_cast<std::size_t>(i)]));
        });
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

    tick_.setInterval(PollMs);
    connect(&tick_, &QTimer::timeout, this, &VariantSheet::poll);
}

VariantSheet::~VariantSheet()
{
    stop_.store(true);
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void VariantSheet::showVariants(std::shared_ptr<const LSystem> system, const std::string& first,
                                int depth, double angle)
{
    std::array<std::string, Count> codes;
    std::string code = IsVariationCode(first) ? first : std::string(DefaultVariation);
    for (std::string& c : codes) {
        c = code;
        code = NextVariation(code);
    }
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
    ++generation_;
    const QString name = system_ ? QString::fromStdString(system_->Name) : QString();
    //: The heading of the sheet of variants: the L-system's name, the depth drawn
    heading_->setText(tr("%1, глубина %2").arg(name).arg(depth_));
    const double ratio = devicePixelRatioF();
    const QSize pixels = QSize(PictureSide, PictureSide) * ratio;
    QPixmap blank(pixels);
    blank.setDevicePixelRatio(ratio);
    blank.fill(Qt::transparent);
    std::vector<Job> jobs;
    for (int i = 0; i < Count; ++i) {
        const std::string& code = codes_[static_cast<std::size_t>(i)];
        pictures_[static_cast<std::size_t>(i)] = QImage();
        QToolButton* button = cells_[static_cast<std::size_t>(i)];
        button->setText(QString::fromStdString(code));
        button->setIcon(QIcon(blank));
        jobs.push_back({.generation = generation_,
                        .cell = i,
                        .options = VariantOptions(system_, code, depth_, angle_, pixels, ratio)});
    }
    pending_ = Count;
    {
        const std::lock_guard lock(mutex_);
        jobs_.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
        std::erase_if(done_, [this](const Done& d) { return d.generation != generation_; });
        while (workers_.size() < static_cast<std::size_t>(ThreadCount))
            workers_.emplace_back([this] { work(); });
    }
    wake_.notify_all();
    tick_.start();
}

void VariantSheet::work()
{
    // Below the window's thread, and so are the rasteriser's threads that
    // OpenGL starts from this one: the window stays live on a busy machine.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), WorkerNiceness);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
            if (quit_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        QImage image;
        try {
            image = DrawThumbnail(job.options, stop_);
            image.setDevicePixelRatio(job.options.devicePixelRatio);
        } catch (const ExportFailure&) {
            image = QImage(); // the cell stays blank
        } catch (const std::exception&) {
            image = QImage();
        }
        const std::lock_guard lock(mutex_);
        if (quit_)
            return;
        done_.push_back(
            {.generation = job.generation, .cell = job.cell, .image = std::move(image)});
    }
}

void VariantSheet::poll()
{
    std::vector<Done> done;
    {
        const std::lock_guard lock(mutex_);
        done.swap(done_);
    }
    for (Done& d : done) {
        if (d.generation != generation_)
            continue;
        --pending_;
        if (!d.image.isNull())
            cells_[static_cast<std::size_t>(d.cell)]->setIcon(QIcon(QPixmap::fromImage(d.image)));
        pictures_[static_cast<std::size_t>(d.cell)] = std::move(d.image);
    }
    if (pending_ == 0) {
        tick_.stop();
        emit allDrawn();
    }
}
