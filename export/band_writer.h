// The PNG's bands compressed and written on a thread of their own while the
// drawing thread draws the next band: two band buffers, one being filled,
// one being written.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class PngWriter;

class BandWriter {
public:
    // Bands of at most `bandRows` rows of `rowBytes` bytes each.
    BandWriter(PngWriter& png, std::size_t rowBytes, int bandRows);
    ~BandWriter(); // stops the thread, whatever it was doing
    BandWriter(const BandWriter&) = delete;
    BandWriter& operator=(const BandWriter&) = delete;

    // The buffer for the next band, once the thread is done with it. Throws
    // what ended the thread's writing (a full disk, an interruption).
    std::uint8_t* NextBuffer();
    // The buffer NextBuffer gave now holds `rows` rows: write them next.
    void Submit(int rows);
    // Waits until every band submitted is written, calling `waiting` a few
    // times a second meanwhile. Throws as NextBuffer does.
    void WaitUntilWritten(const std::function<void()>& waiting);

    std::uint64_t RowsWritten() const { return rowsWritten_.load(std::memory_order_relaxed); }

private:
    struct Band {
        int buffer;
        int rows;
    };
    void Run();
    void ThrowIfFailed(); // with the lock held

    PngWriter& png_;
    std::size_t rowBytes_;
    std::size_t bandBytes_;
    std::vector<std::uint8_t> buffers_[2];
    bool busy_[2] = {false, false};
    int next_ = 0;
    std::deque<Band> pending_;
    std::atomic<bool> stop_{false};
    std::exception_ptr failure_;
    std::atomic<std::uint64_t> rowsWritten_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_; // last: it starts once the rest is ready
};
