/*
 * Writes bands of PNG rows on a thread of its own, so that the caller can fill one buffer while
 * the other is written. The caller repeats NextBuffer, fill, Submit, and ends with
 * WaitUntilWritten. The mutex guards the queue, the busy flags and the failure, which is rethrown
 * on the caller's side.
 */
#include "band_writer.h"

#include "interrupt.h"
#include "png_writer.h"

#include <algorithm>
#include <chrono>

namespace {

// Rows handed to libpng at once; between them the thread looks for a stop.
constexpr int RowsAtOnce = 32;

} // namespace

// Run may start before the constructor returns, so the members it uses must be initialised before
// thread_.
BandWriter::BandWriter(PngWriter& png, std::size_t rowBytes, int bandRows)
    : png_(png), rowBytes_(rowBytes), bandBytes_(rowBytes * static_cast<std::size_t>(bandRows)),
      thread_([this] { Run(); })
{
}

BandWriter::~BandWriter()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the thread cannot miss the wake-up between its test and its
        // sleep. Bands still queued are dropped.
        stop_.store(true);
    }
    changed_.notify_all();
    thread_.join();
}

// Call with the mutex held, as the thread sets failure_ under it.
void BandWriter::ThrowIfFailed()
{
    if (failure_)
        std::rethrow_exception(failure_);
}

std::uint8_t* BandWriter::NextBuffer()
{
    std::unique_lock lock(mutex_);
    // A failed thread leaves its buffer busy for good, so failure_ must end the wait too.
    changed_.wait(lock, [this] { return failure_ || !busy_[next_]; });
    ThrowIfFailed();
    // The second buffer only once the first is being written.
    std::vector<std::uint8_t>& buffer = buffers_[next_];
    if (buffer.empty())
        buffer.resize(bandBytes_);
    return buffer.data();
}

void BandWriter::Submit(int rows)
{
    {
        std::lock_guard lock(mutex_);
        busy_[next_] = true;
        pending_.push_back({next_, rows});
        next_ ^= 1;
    }
    changed_.notify_all();
}

void BandWriter::WaitUntilWritten(const std::function<void()>& waiting)
{
    std::unique_lock lock(mutex_);
    while (!failure_ && (busy_[0] || busy_[1])) {
        changed_.wait_for(lock, std::chrono::milliseconds(100));
        lock.unlock();
        // Called unlocked, so the thread can go on meanwhile; the timeout brings it round even
        // when nothing changes.
        waiting();
        lock.lock();
    }
    ThrowIfFailed();
}

void BandWriter::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_.load() || !pending_.empty(); });
        if (stop_.load())
            return;
        const Band band = pending_.front();
        pending_.pop_front();
        // Read without the lock: the busy flag keeps NextBuffer from giving this buffer out until
        // it is cleared below.
        const std::uint8_t* rows = buffers_[band.buffer].data();
        lock.unlock();
        try {
            for (int row = 0; row < band.rows; row += RowsAtOnce) {
                ThrowIfInterrupted();
                if (stop_.load())
                    break;
                // 100 rows go as 32, 32, 32 and 4.
                const int count = std::min(RowsAtOnce, band.rows - row);
                png_.WriteRows(rows + static_cast<std::size_t>(row) * rowBytes_, count, rowBytes_);
                rowsWritten_.fetch_add(static_cast<std::uint64_t>(count),
                                       std::memory_order_relaxed);
            }
        } catch (...) {
            lock.lock();
            // An exception leaving the thread would end the program, so it is kept for the caller.
            failure_ = std::current_exception();
            changed_.notify_all();
            return;
        }
        lock.lock();
        busy_[band.buffer] = false;
        changed_.notify_all();
    }
}
