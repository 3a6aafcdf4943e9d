/*
 * Draws saves and copies on two worker threads and reports their ends on the window's thread.
 * add() and addCopy() build a Job, and queue() puts it both in jobs_, the window's view, and in
 * the waiting list of its lane, starting that lane's worker if none is busy. work() takes the jobs
 * in order and marks each one ended under mutex_. No worker emits a signal: poll(), run by the
 * timer while jobs_ has entries, collects the ended jobs and tells of them. Stopping goes the
 * other way, through the stop flag of each job.
 */
#include "save_queue.h"

#include "export/export_progress.h"
#include "export/export_status.h"
#include "export/exporter.h"
#include "export/interrupt.h"
#include "render/drawing_context.h"

#include <QFile>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// How often the progress window hears of the running save.
constexpr int ProgressTickMs = 100;

// The exporter's progress, kept where the window's thread reads it.
class AtomicProgress final : public ExportProgress {
public:
    AtomicProgress(std::atomic<std::uint64_t>& done, std::atomic<std::uint64_t>& total)
        : done_(done), total_(total)
    {
    }
    void Begin(std::uint64_t total, const std::string&, std::function<std::string()>) override
    {
        // Relaxed order is enough, as these counts are only for display: the end of a job is told
        // by its ended flag under mutex_. A reader may therefore meet a new total beside an old
        // count.
        total_.store(total, std::memory_order_relaxed);
        done_.store(0, std::memory_order_relaxed);
    }
    void Advance(std::uint64_t done) override
    {
        done_.store(done, std::memory_order_relaxed);
        ThrowIfInterrupted(); // cancelled: stopped here too, between two steps
    }
    void Finish() override
    {
        done_.store(total_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }

private:
    std::atomic<std::uint64_t>& done_;
    std::atomic<std::uint64_t>& total_;
};

// The SVG for the clipboard, drawn into memory.
QByteArray SvgText(DrawingContext& drawing, const ExportOptions& options, ExportProgress& progress)
{
    ExportOutput output = ExportOutput::ToMemory();
    Export(drawing, options, output, progress);
    return output.Bytes();
}

} // namespace

SaveQueue::SaveQueue(QObject* parent)
    : QObject(parent), epoch_(std::chrono::steady_clock::now()), tick_(new QTimer(this))
{
    tick_->setInterval(ProgressTickMs);
    connect(tick_, &QTimer::timeout, this, &SaveQueue::poll);
}

SaveQueue::~SaveQueue()
{
    // Nobody to tell any more: the window is on its way out.
    blockSignals(true);
    abandon();
    // After abandon() both workers are done with their jobs, but their threads must still be
    // joined: destroying a joinable std::thread ends the program.
    for (Lane* lane : {&saveLane_, &copyLane_})
        if (lane->worker.joinable())
            lane->worker.join();
}

std::int64_t SaveQueue::nowMs() const
{
    // Counted from epoch_ on a clock that never goes back, so a start time is never negative and
    // -1 is free to mean "not started".
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 epoch_)
        .count();
}

int SaveQueue::add(const ExportOptions& options, const QString& path)
{
    auto job = std::make_shared<Job>();
    job->options = options;
    job->path = path;
    job->file = QFile::encodeName(path).toStdString();
    return queue(std::move(job));
}

int SaveQueue::addCopy(const ExportOptions& options, std::optional<ExportOptions> image)
{
    auto job = std::make_shared<Job>();
    job->copy = true;
    job->options = options;
    job->image = std::move(image);
    return queue(std::move(job));
}

bool SaveQueue::savesPending() const
{
    // A cancelled save still counts until poll() has taken it out of jobs_.
    return std::any_of(jobs_.begin(), jobs_.end(),
                       [](const std::shared_ptr<Job>& job) { return !job->copy; });
}

int SaveQueue::queue(std::shared_ptr<Job> job)
{
    job->id = nextId_++;
    jobs_.push_back(job);
    {
        const std::lock_guard lock(mutex_);
        Lane& lane = job->copy ? copyLane_ : saveLane_;
        lane.waiting.push_back(std::move(job));
        // The worker lives while there is work: started here, by the
        // window's thread, it has that thread's rights of the moment.
        if (!lane.busy) {
            // Joining with mutex_ held cannot deadlock: the worker cleared busy under this mutex
            // as its last act and does not lock it again. Without the join, assigning a new thread
            // over a joinable one would end the program.
            if (lane.worker.joinable())
                lane.worker.join(); // the last one, already on its way out
            lane.busy = true;
            lane.worker = std::thread([this, &lane] { work(lane); });
        }
    }
    tick_->start();
    emit changed();
    return jobs_.back()->id;
}

void SaveQueue::cancel(int id)
{
    for (const std::shared_ptr<Job>& job : jobs_)
        if (job->id == id)
            job->stop.store(true); // a queued one is dropped as the worker comes to it
}

void SaveQueue::abandon()
{
    for (const std::shared_ptr<Job>& job : jobs_)
        job->stop.store(true);
    std::unique_lock lock(mutex_);
    saveLane_.waiting.clear();
    copyLane_.waiting.clear();
    // The wait lets go of mutex_, which a worker needs to record the end of its job and to find
    // its lane empty. The flags were set and the lanes cleared before, so a worker has at most the
    // job in hand to leave.
    idleNow_.wait(lock, [this] { return !saveLane_.busy && !copyLane_.busy; });
    lock.unlock();
    // Their ends are not told.
    const bool any = !jobs_.empty();
    jobs_.clear();
    tick_->stop();
    if (any) {
        emit changed();
        emit allDone();
    }
}

std::vector<SaveQueue::Entry> SaveQueue::entries() const
{
    std::vector<Entry> list;
    const std::int64_t now = nowMs();
    for (const std::shared_ptr<Job>& job : jobs_) {
        // A cancelled job vanishes from the list at once, though it stays in jobs_ until its
        // worker has let it go and poll() has seen that.
        if (job->stop.load())
            continue; // going
        Entry e{.id = job->id, .path = job->path, .copy = job->copy};
        const std::int64_t started = job->startedMs.load();
        if (started >= 0) {
            e.running = true;
            e.runningMs = now - started;
            const std::uint64_t total = job->total.load(std::memory_order_relaxed);
            const std::uint64_t done = job->done.load(std::memory_order_relaxed);
            // The minimum covers a count read beside a total it does not belong to, and a total of
            // 0, before the export has begun, gives 0. So 250 of 1000 steps is 0.25.
            e.progress =
                total ? std::min(1.0, static_cast<double>(done) / static_cast<double>(total)) : 0.0;
        }
        list.push_back(std::move(e));
    }
    // Both lanes may be running: save 1 running, save 2 waiting and copy 3 running come out as 1,
    // 3, 2, each group in the order of queueing.
    std::stable_partition(list.begin(), list.end(), [](const Entry& e) { return e.running; });
    return list;
}

void SaveQueue::work(Lane& lane)
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            const std::lock_guard lock(mutex_);
            if (lane.waiting.empty()) {
                lane.busy = false;
                idleNow_.notify_all();
                return;
            }
            // The worker's own share in the job keeps it alive even if abandon() clears jobs_
            // meanwhile.
            job = std::move(lane.waiting.front());
            lane.waiting.pop_front();
        }
        Outcome outcome = Outcome::Saved;
        std::string reason;
        if (job->stop.load()) {
            outcome = Outcome::Cancelled;
        } else {
            job->startedMs.store(nowMs());
            try {
                if (job->copy)
                    copy(*job);
                else
                    run(*job);
            } catch (const ExportFailure& f) {
                outcome = f.status == ExitInterrupted ? Outcome::Cancelled : Outcome::Failed;
                reason = f.message;
            }
        }
        // By now run() or copy() has returned or thrown, so its output and drawing context are
        // already gone when the job counts as ended.
        const std::lock_guard lock(mutex_);
        job->ended = true;
        job->outcome = outcome;
        job->reason = std::move(reason);
    }
}

void SaveQueue::run(Job& job)
{
    const StopFlag stop(job.stop);
    AtomicProgress progress(job.done, job.total);
    DrawingContext drawing; // the worker's own, for this picture alone
    ExportOutput output = ExportOutput::ToFile(job.file);
    Export(drawing, job.options, output, progress);
}

void SaveQueue::copy(Job& job)
{
    const StopFlag stop(job.stop);
    AtomicProgress progress(job.done, job.total);
    if (job.options.format == OutputFormat::Svg) {
        DrawingContext drawing;
        job.copiedSvg = SvgText(drawing, job.options, progress);
    } else {
        DrawingContext drawing;
        job.copiedImage = DrawImage(drawing, job.options, progress);
    }
    // An SVG copy may ask for an image as well: the two are drawn in turn, each in a context of
    // its own, and share one progress, which a new Begin sets back to 0.
    if (job.image) {
        DrawingContext drawing;
        job.copiedImage = DrawImage(drawing, *job.image, progress);
    }
}

void SaveQueue::poll()
{
    struct Ended {
        QString path;
        bool animation;
        Outcome outcome;
        QString reason;
        bool copy;
        QImage image;
        QByteArray svg;
    };
    std::vector<Ended> ended;
    {
        const std::lock_guard lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            Job& job = **it;
            if (!job.ended) {
                ++it;
                continue;
            }
            // The results are moved out under the lock and told only after it is released: a
            // handler may queue another job, and queue() locks the same mutex_. Cancelled jobs are
            // collected too, but get no signal of their own.
            ended.push_back({job.path, IsAnimation(job.options.format), job.outcome,
                             QString::fromStdString(job.reason), job.copy,
                             std::move(job.copiedImage), std::move(job.copiedSvg)});
            it = jobs_.erase(it);
        }
    }
    if (jobs_.empty())
        tick_->stop();
    emit changed();
    for (const Ended& e : ended) {
        if (e.copy) {
            if (e.outcome == Outcome::Saved)
                emit copied(e.image, e.svg);
            else if (e.outcome == Outcome::Failed)
                emit copyFailed(e.reason);
        } else if (e.outcome == Outcome::Saved)
            emit saved(e.path);
        else if (e.outcome == Outcome::Failed)
            emit failed(e.path, e.reason, e.animation);
    }
    // Looked at after the handlers have run: if one of them queued a new job, allDone waits for
    // that one.
    if (!ended.empty() && jobs_.empty())
        emit allDone();
}
