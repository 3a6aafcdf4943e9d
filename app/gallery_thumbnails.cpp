#include "gallery_thumbnails.h"

#include "export/export_progress.h"
#include "export/export_status.h"
#include "export/interrupt.h"
#include "export/exporter.h"
#include "render/drawing_context.h"
#include "render/fractals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <exception>
#include <utility>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef UZORGRAD_VERSION
#error "UZORGRAD_VERSION names the program's version: a new one draws its thumbnails anew"
#endif

namespace {

// How often the window's thread looks for finished pictures while any is pending.
constexpr int PollMs = 15;
// The width of a thumbnail's lines, against the window's.
constexpr double ThumbnailLineScale = 0.5;
// The workers' niceness (0 is the window's, 19 the least).
constexpr int WorkerNiceness = 10;

// Stops the drawing at its next step once the maker is going.
class QuietProgress final : public ExportProgress {
public:
    void Begin(std::uint64_t, const std::string&, std::function<std::string()>) override {}
    void Advance(std::uint64_t) override { ThrowIfInterrupted(); }
    void Finish() override {}
};

} // namespace

ExportOptions ThumbnailOptions(const GalleryEntry& entry, QSize devicePixels,
                               double devicePixelRatio)
{
    ExportOptions o;
    if (entry.type == GalleryEntry::Type::LSystem) {
        o.fractal = &LSystemFractal;
        o.lsystem = entry.system;
    } else {
        o.fractal = FindFractal(entry.kind);
    }
    NamePicture(o);
    o.depth = entry.depth;
    o.left = entry.view.left;
    o.right = entry.view.right;
    o.top = entry.view.top;
    o.width = devicePixels.width();
    o.height = devicePixels.height();
    // Lines of one pixel of the window's, at any ratio: at this size the
    // window's two would fill a drawing of thousands of segments.
    o.lineScale = static_cast<float>(ThumbnailLineScale * devicePixelRatio);
    o.devicePixelRatio = devicePixelRatio;
    return o;
}

QImage DrawThumbnail(const ExportOptions& options, const std::atomic<bool>& stop)
{
    const StopFlag flag(stop);
    QuietProgress progress;
    DrawingContext drawing; // the worker's own, for this picture alone
    return DrawImage(drawing, options, progress);
}

ThumbnailMaker::ThumbnailMaker(const QString& cacheFolder, QObject* parent)
    : QObject(parent),
      folder_(cacheFolder.isEmpty()
                  ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                        QStringLiteral("/thumbnails")
                  : cacheFolder)
{
    tick_.setInterval(PollMs);
    connect(&tick_, &QTimer::timeout, this, &ThumbnailMaker::poll);
}

ThumbnailMaker::~ThumbnailMaker()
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

QString ThumbnailMaker::cacheFile(const GalleryEntry& entry, QSize devicePixels,
                                  double devicePixelRatio) const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayLiteral("uzorgrad " UZORGRAD_VERSION "\n"));
    hash.addData(entry.pictureKey);
    hash.addData("\nsize " + QByteArray::number(devicePixels.width()) + "x" +
                 QByteArray::number(devicePixels.height()) + " ratio " +
                 QByteArray::number(devicePixelRatio, 'g', 17));
    return folder_ + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex()) +
           QStringLiteral(".png");
}

void ThumbnailMaker::request(const std::vector<GalleryEntry>& entries, QSize devicePixels,
                             double devicePixelRatio)
{
    ++generation_;
    pending_ = 0;
    std::vector<Job> toDraw;
    QDir().mkpath(folder_);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const GalleryEntry& e = entries[i];
        if (!e.HasPicture())
            continue;
        const int row = static_cast<int>(i);
        const QString file = cacheFile(e, devicePixels, devicePixelRatio);
        QImage kept(file);
        if (kept.size() == devicePixels) {
            kept.setDevicePixelRatio(devicePixelRatio);
            emit ready(row, kept);
            continue;
        }
        toDraw.push_back({.generation = generation_,
                          .row = row,
                          .options = ThumbnailOptions(e, devicePixels, devicePixelRatio),
                          .file = file,
                          .devicePixelRatio = devicePixelRatio});
    }
    pending_ = static_cast<int>(toDraw.size());
    {
        const std::lock_guard lock(mutex_);
        jobs_.assign(std::make_move_iterator(toDraw.begin()),
                     std::make_move_iterator(toDraw.end()));
        std::erase_if(done_, [this](const Done& d) { return d.generation != generation_; });
        while (!jobs_.empty() && workers_.size() < static_cast<std::size_t>(ThreadCount))
            workers_.emplace_back([this] { work(); });
    }
    wake_.notify_all();
    if (pending_ == 0) {
        tick_.stop();
        emit allReady();
    } else {
        tick_.start();
    }
}

void ThumbnailMaker::drop()
{
    ++generation_;
    pending_ = 0;
    tick_.stop();
    const std::lock_guard lock(mutex_);
    jobs_.clear();
    done_.clear();
}

bool ThumbnailMaker::idle() const { return pending_ == 0; }

void ThumbnailMaker::work()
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
            drawings_.fetch_add(1);
            QSaveFile file(job.file);
            if (file.open(QIODevice::WriteOnly) && image.save(&file, "PNG"))
                file.commit();
            image.setDevicePixelRatio(job.devicePixelRatio);
        } catch (const ExportFailure&) {
            image = QImage(); // shown as an entry without a picture
        } catch (const std::exception&) {
            image = QImage();
        }
        const std::lock_guard lock(mutex_);
        if (quit_)
            return;
        done_.push_back({.generation = job.generation, .row = job.row, .image = std::move(image)});
    }
}

void ThumbnailMaker::poll()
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
        emit ready(d.row, d.image);
    }
    if (pending_ == 0) {
        tick_.stop();
        emit allReady();
    }
}
