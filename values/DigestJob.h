// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "values/Digests.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

// Several digests side by side, one worker thread each, over the same bytes.
// The workers read only copies the job owns: the caller feeds the bytes in
// order from its own thread, so whatever the bytes came from can change or go
// away between two feeds without a worker ever seeing it.
class DigestJob {
public:
    static constexpr std::size_t kChunk = std::size_t{256} << 10;
    static constexpr std::size_t kChunks = 16;  // copies in flight

    // `total` bytes are to come. `wake` is called from a worker thread when a
    // Feed that was short can take half the copies again, and when the last
    // digest is done.
    // Throws std::bad_alloc or std::system_error when a digest or a thread
    // cannot be had.
    DigestJob(std::span<const DigestKind> kinds, std::int64_t total, std::function<void()> wake);
    // Stops the workers and waits for them: at most one chunk's digest.
    ~DigestJob();
    DigestJob(const DigestJob&) = delete;
    DigestJob& operator=(const DigestJob&) = delete;

    // Copies what there is room for from the next bytes; never waits.
    // Returns how many were taken (0 when every copy is still being read).
    std::size_t Feed(std::span<const std::uint8_t> bytes);

    std::int64_t Total() const { return m_total; }
    std::int64_t Fed() const { return m_fed; }
    // The bytes every digest has taken in.
    std::int64_t Digested() const;
    bool Finished() const;
    // In the order of the kinds given, lower-case hex. REQUIRES: Finished().
    std::vector<std::string> Results() const;

private:
    struct Slot {
        std::vector<std::uint8_t> bytes;
        std::size_t length = 0;
    };
    void Work(std::size_t worker);
    void Stop();
    std::size_t MinConsumed() const;  // REQUIRES: m_mutex held

    const std::int64_t m_total;
    const std::size_t m_count;         // workers
    const std::function<void()> m_wake;
    std::vector<std::unique_ptr<Digest>> m_digests;  // each its worker's alone
    std::vector<Slot> m_slots;
    std::int64_t m_fed = 0;            // feeder's thread only
    std::size_t m_filling = 0;         // bytes in the chunk being filled

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_published = 0;       // chunks ready for the workers
    std::vector<std::size_t> m_consumed;  // per worker, chunks done
    std::vector<std::string> m_results;
    std::size_t m_done = 0;
    bool m_starved = false;            // a feed was short; wake when a copy frees
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};
