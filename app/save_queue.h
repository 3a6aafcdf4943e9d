// The saves and copies of the viewer, drawn in the background: a queue of
// pictures (PNG, SVG, an animation, or a copy for the clipboard) that a
// worker thread draws, one after another, each in
// a drawing context and an OpenGL context of its own (the exporter's, made on
// the worker's thread: EGL with no display, or Qt's offscreen surface),
// never the window's. The window goes on drawing on its own thread meanwhile.
// The worker is started when a save is queued to an idle queue, and ends
// when it finds the queue empty.
//
// One save at a time: llvmpipe, the software OpenGL these pictures are drawn
// with, spreads one drawing over every core already, and two saves at once
// would only take turns on the same cores while both files stayed unfinished
// twice as long. The window's own drawing runs beside it, and so do the
// copies, one at a time on a worker of their own: they are the panel's size.
//
// Every save takes all it draws when it is queued (ExportOptions is a copy,
// the L-system shared and never changed), so that what the window does
// afterwards changes nothing of it. A cancelled or failed save leaves no file
// and no temporary file (OutputFile).
#pragma once

#include "export/options.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QTimer;

class SaveQueue final : public QObject {
    Q_OBJECT

public:
    explicit SaveQueue(QObject* parent = nullptr);
    // Abandons whatever is queued or running, and waits for the worker to
    // have removed its unfinished file.
    ~SaveQueue() override;
    SaveQueue(const SaveQueue&) = delete;
    SaveQueue& operator=(const SaveQueue&) = delete;

    // Queues the picture the options describe (their format: PNG, SVG, GIF
    // or WebP) for the file. Returns the save's number.
    int add(const ExportOptions& options, const QString& path);
    // Queues a copy: the picture the options describe, as an image (PNG
    // options) or as SVG text and, if `image` is given, the same picture as
    // an image too. Its end is told by copied or copyFailed.
    int addCopy(const ExportOptions& options, std::optional<ExportOptions> image = std::nullopt);
    // Stops the save (running or queued); it ends as a cancelled one.
    void cancel(int id);
    // Stops every save and waits until the worker has left the files as they
    // were: on return nothing is written any more.
    void abandon();

    // One save as the progress window shows it.
    struct Entry {
        int id = 0;
        QString path; // empty for a copy
        bool copy = false;
        bool running = false;
        double progress = 0.0; // 0 … 1, of the running one
        qint64 runningMs = 0;  // how long the running one has run
    };
    // The saves not yet ended, the running one first. Of the window's thread.
    std::vector<Entry> entries() const;
    bool idle() const { return jobs_.empty(); }
    // Whether a save (not a copy) has not yet ended.
    bool savesPending() const;

signals:
    // A save was queued, started, advanced or ended.
    void changed();
    void saved(const QString& path);
    void failed(const QString& path, const QString& reason, bool animation);
    // A copy's picture: the image, and the SVG text if it was one.
    void copied(const QImage& image, const QByteArray& svg);
    void copyFailed(const QString& reason);
    // The last save has ended, whichever way.
    void allDone();

private:
    enum class Outcome { Saved, Cancelled, Failed };
    // What the worker reads is set before the job is queued and never
    // changed; what it writes back is atomic, or under mutex_. Nothing of
    // Qt's is handed between the threads: Qt's own locks are out of the
    // thread sanitizer's sight, and the window's thread reads the ends as it
    // polls (tick_).
    struct Job {
        int id = 0;
        QString path; // the window's thread's
        bool copy = false;
        ExportOptions options;              // the worker's from here on
        std::optional<ExportOptions> image; // a copy's image beside its SVG
        std::string file;                   // the path, encoded for the system
        std::atomic<bool> stop{false};
        std::atomic<std::uint64_t> done{0};
        std::atomic<std::uint64_t> total{0};
        std::atomic<std::int64_t> startedMs{-1}; // on the queue's clock; -1 while queued
        // Under mutex_, once the worker is done with it.
        bool ended = false;
        Outcome outcome = Outcome::Saved;
        std::string reason;
        QImage copiedImage; // a copy's picture
        QByteArray copiedSvg;
    };

    // A worker and the jobs it draws, one after another: the saves have one,
    // the copies another, so that a copy, the panel's size, never waits for
    // a poster.
    struct Lane {
        std::deque<std::shared_ptr<Job>> waiting; // under mutex_
        bool busy = false;  // its worker runs, and has not yet found it empty; under mutex_
        std::thread worker; // while there is work; joined by the next add or at the end
    };

    void work(Lane& lane);      // a worker thread
    static void run(Job& job);  // throws ExportFailure
    static void copy(Job& job); // the same, into memory
    void poll();                // the window's thread: the saves ended since it last looked
    std::int64_t nowMs() const;
    int queue(std::shared_ptr<Job> job);

    // The window's thread's view: every save not yet reported ended.
    std::vector<std::shared_ptr<Job>> jobs_;
    int nextId_ = 1;

    // Shared with the worker, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable idleNow_;
    Lane saveLane_;
    Lane copyLane_;

    std::chrono::steady_clock::time_point epoch_;
    QTimer* tick_ = nullptr; // the running save's progress, while there is one
};
