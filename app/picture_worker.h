// Pictures drawn by the exporter's library on worker threads, never on the
// window's: the gallery's thumbnails and the variants of the sheet. The owner
// hands over a batch of jobs, each with a key of its own (a row, a cell);
// the pictures come back on the owner's thread by `ready`, and a new batch
// or `drop` forgets every picture of the batches before it.
//
//   window's thread                         workers (the count given)
//    start(jobs): a new batch ────────────▶ DrawThumbnail: a DrawingContext and an
//    poll (a timer while any is pending)    OpenGL context of their own, then the
//    ◀── the pictures, under the mutex ──── job's afterDrawing (below the window's
//    └─ ready(key, image), this batch's     priority)
#pragma once

#include "export/options.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The exporter's picture: the one call into the exporter's library. Throws
// what the exporter throws; ExportFailure "interrupted" once `stop` is set.
QImage DrawThumbnail(const ExportOptions& options, const std::atomic<bool>& stop);

class PictureWorker final : public QObject {
    Q_OBJECT

public:
    struct Job {
        int key = 0;
        ExportOptions options;
        // Run on the worker's thread with the picture as drawn, before it is
        // handed over (not where the drawing failed): what the owner does
        // with it off the window's thread. What it throws makes the picture null.
        std::function<void(const QImage&)> afterDrawing;
    };

    // `threadCount` workers, started with the first batch that has a job.
    explicit PictureWorker(int threadCount, QObject* parent = nullptr);
    // Stops the drawings in progress and waits for the workers.
    ~PictureWorker() override;

    // A new batch instead of what is still to be drawn or handed over. Each
    // picture comes by `ready`, with the device pixel ratio of its options.
    void start(std::vector<Job> jobs);
    // Forgets what is still to be drawn or handed over. A drawing in progress
    // goes on to its end, and its picture is thrown away.
    void drop();

    // Nothing of the last batch left to draw or to hand over.
    bool idle() const { return pending_ == 0; }

signals:
    // A picture of the last batch; a null image where it could not be drawn.
    void ready(int key, const QImage& image);

private:
    struct Done {
        std::uint64_t batch = 0;
        int key = 0;
        QImage image;
    };
    struct Queued {
        std::uint64_t batch = 0;
        Job job;
    };
    void work();
    void poll();

    const int threadCount_;
    QTimer tick_;
    std::uint64_t batch_ = 0; // the last one's number, the window's thread's
    int pending_ = 0;         // pictures of the last batch still to come

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Queued> jobs_;
    std::vector<Done> done_;
    bool quit_ = false;
    std::atomic<bool> stop_{false}; // read by the exporter, through StopFlag
    std::vector<std::thread> workers_;
};
