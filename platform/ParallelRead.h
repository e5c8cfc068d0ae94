// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

// Reads the start of an open file into memory with several threads at once,
// each filling pieces of its own, so that the page faults and the zeroing of
// fresh memory are taken on every core instead of one. The read runs in the
// background from construction on; the threads touch nothing but `dest`.
class ParallelRead {
public:
    // The threads claim the file in pieces of this size, in order: small
    // enough that a cancel is felt at once and a slow thread holds up little at
    // the end, large enough that claiming them costs nothing.
    static constexpr std::int64_t kPiece = std::int64_t{8} << 20;

    // Reads bytes [0, dest.size()) of fd into dest. fd and dest must outlive
    // the object.
    ParallelRead(int fd, std::span<std::uint8_t> dest);
    // Cancels what is left and waits for the threads.
    ~ParallelRead();
    ParallelRead(const ParallelRead&) = delete;
    ParallelRead& operator=(const ParallelRead&) = delete;

    // Bytes read so far, for progress.
    std::int64_t BytesDone() const { return m_done.load(std::memory_order_relaxed); }
    std::int64_t Size() const { return static_cast<std::int64_t>(m_dest.size()); }

    // Asks the threads to stop after the piece each is reading.
    void Cancel() { m_cancel.store(true); }
    // True once every thread has finished, waiting at most `timeout`.
    bool WaitFor(std::chrono::milliseconds timeout);

    struct Outcome {
        // Bytes from the start read without a gap: less than the size when the
        // file ended early (it shrank since it was measured).
        std::int64_t length = 0;
        int error = 0;  // errno of a failed read, else 0
        bool cancelled = false;
    };
    // Waits for every thread and tells how the read went.
    Outcome Finish();

    // Test seam: called by each thread before each piece it reads; it may block
    // to hold the read up. Empty by default.
    static void SetPieceHook(std::function<void()> hook);

private:
    void Work();

    const int m_fd;
    const std::span<std::uint8_t> m_dest;
    std::atomic<std::int64_t> m_next{0};
    std::atomic<std::int64_t> m_done{0};
    std::atomic<std::int64_t> m_end;  // where the file was found to end, else the size
    std::atomic<int> m_error{0};
    std::atomic<bool> m_cancel{false};

    std::mutex m_mutex;
    std::condition_variable m_finished;
    int m_running = 0;
    std::vector<std::thread> m_threads;
};
