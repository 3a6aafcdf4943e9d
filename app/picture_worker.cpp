#include "picture_worker.h"

#include "export/export_progress.h"
#include "export/export_status.h"
#include "export/exporter.h"
#include "export/interrupt.h"
#include "render/drawing_context.h"

#include <exception>
#include <iterator>
#include <utility>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How often the window's thread looks for finished pictures while any is pending.
constexpr int PollMs = 15;
// The workers' niceness (0 is the window's, 19 the least).
constexpr int WorkerNiceness = 10;

// Stops the drawing at its next step once the worker is going.
class QuietProgress final : public ExportProgress {
public:
    void Begin(std::uint64_t, const std::string&, std::function<std::string()>) override {}
    void Advance(std::uint64_t) override { ThrowIfInterrupted(); }
    void Finish() override {}
};

} // namespace

QImage DrawThumbnail(const ExportOptions& options, const std::atomic<bool>& stop)
{
    const StopFlag flag(stop);
    QuietProgress progress;
    DrawingContext drawing; // the worker's own, for this picture alone
    return DrawImage(drawing, options, progress);
}

PictureWorker::PictureWorker(int threadCount, QObject* parent)
    : QObject(parent), threadCount_(threadCount)
{
    tick_.setInterval(PollMs);
    connect(&tick_, &QTimer::timeout, this, &PictureWorker::poll);
}

PictureWorker::~PictureWorker()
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

void PictureWorker::start(std::vector<Job> jobs)
{
    ++batch_;
    pending_ = static_cast<int>(jobs.size());
    {
        const std::lock_guard lock(mutex_);
        jobs_.clear();
        for (Job& job : jobs)
            jobs_.push_back({.batch = batch_, .job = std::move(job)});
        std::erase_if(done_, [this](const Done& d) { return d.batch != batch_; });
        while (!jobs_.empty() && workers_.size() < static_cast<std::size_t>(threadCount_))
            workers_.emplace_back([this] { work(); });
    }
    wake_.notify_all();
    if (pending_ == 0)
        tick_.stop();
    else
        tick_.start();
}

void PictureWorker::drop()
{
    ++batch_;
    pending_ = 0;
    tick_.stop();
    const std::lock_guard lock(mutex_);
    jobs_.clear();
    done_.clear();
}

void PictureWorker::work()
{
    // Below the window's thread, and so are the rasteriser's threads that
    // OpenGL starts from this one: the window stays live on a busy machine.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), WorkerNiceness);
    for (;;) {
        Queued queued;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
            if (quit_)
                return;
            queued = std::move(jobs_.front());
            jobs_.pop_front();
        }
        const Job& job = queued.job;
        QImage image;
        try {
            image = DrawThumbnail(job.options, stop_);
            if (job.afterDrawing)
                job.afterDrawing(image);
            image.setDevicePixelRatio(job.options.devicePixelRatio);
        } catch (const ExportFailure&) {
            image = QImage(); // the owner shows it as a picture that could not be drawn
        } catch (const std::exception&) {
            image = QImage();
        }
        const std::lock_guard lock(mutex_);
        if (quit_)
            return;
        done_.push_back({.batch = queued.batch, .key = job.key, .image = std::move(image)});
    }
}

void PictureWorker::poll()
{
    std::vector<Done> done;
    {
        const std::lock_guard lock(mutex_);
        done.swap(done_);
    }
    for (Done& d : done) {
        // A slot may have started a batch meanwhile: what came before it is gone.
        if (d.batch != batch_)
            continue;
        --pending_;
        if (pending_ == 0)
            tick_.stop();
        emit ready(d.key, d.image);
    }
}
