// SPDX-License-Identifier: GPL-3.0-or-later
#include "values/DigestJob.h"

#include <algorithm>
#include <cstring>

// Passes bytes from one feeder to several digest workers through a ring of kChunks copies, where
// chunk i lives in slot i % kChunks. Feed fills a slot and publishes it by raising m_published;
// each worker digests the chunks in order and records its progress in m_consumed. A slot is
// refilled only after the slowest worker has finished with it. The mutex guards the counters,
// while the bytes are copied and digested outside it.
DigestJob::DigestJob(std::span<const DigestKind> kinds, std::int64_t total, std::function<void()> wake)
    : m_total(total), m_count(kinds.size()), m_wake(std::move(wake)), m_slots(kChunks),
      m_consumed(kinds.size(), 0), m_results(kinds.size())
{
    for (DigestKind kind : kinds)
        m_digests.push_back(std::make_unique<Digest>(kind));
    // The destructor does not run when a constructor throws, and destroying a joinable std::thread
    // ends the program, so threads already started are joined here.
    try {
        for (std::size_t i = 0; i < kinds.size(); ++i)
            m_workers.emplace_back(&DigestJob::Work, this, i);
    } catch (...) {
        Stop();
        throw;
    }
}

DigestJob::~DigestJob() { Stop(); }

void DigestJob::Stop()
{
    {
        // Set under the mutex, so a worker about to wait cannot miss both the flag and the
        // notification.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers)
        if (worker.joinable())
            worker.join();
}

std::size_t DigestJob::MinConsumed() const
{
    // With no workers, everything published counts as consumed.
    return m_consumed.empty() ? m_published : *std::min_element(m_consumed.begin(), m_consumed.end());
}

std::size_t DigestJob::Feed(std::span<const std::uint8_t> bytes)
{
    std::size_t taken = 0;
    while (m_fed < m_total && taken < bytes.size()) {
        std::unique_lock lock(m_mutex);
        if (m_published - MinConsumed() >= kChunks) {
            m_starved = true;
            break;
        }
        Slot& slot = m_slots[m_published % kChunks];
        lock.unlock();
        // The slot is the feeder's alone until it is published.
        const auto left = static_cast<std::size_t>(std::min<std::int64_t>(m_total - m_fed, kChunk - m_filling));
        // Sized to what is still to come: for 600,000 bytes the third slot gets 75,712 bytes, not
        // 262,144.
        if (slot.bytes.size() < m_filling + left)
            slot.bytes.resize(std::min<std::size_t>(kChunk, m_filling + static_cast<std::size_t>(m_total - m_fed)));
        const std::size_t n = std::min(left, bytes.size() - taken);
        std::memcpy(slot.bytes.data() + m_filling, bytes.data() + taken, n);
        m_filling += n;
        taken += n;
        m_fed += n;
        if (m_filling == kChunk || m_fed == m_total) {
            slot.length = m_filling;
            m_filling = 0;
            // Publishing under the mutex makes the slot's bytes and length visible to workers,
            // which then read them unlocked.
            lock.lock();
            ++m_published;
            lock.unlock();
            m_changed.notify_all();
        }
    }
    return taken;
}

void DigestJob::Work(std::size_t worker)
{
    Digest& digest = *m_digests[worker];
    // Rounds up: 600,000 bytes make 3 chunks, and 0 bytes make none, which leaves the digest of
    // empty input.
    const std::size_t chunks = static_cast<std::size_t>((m_total + kChunk - 1) / kChunk);
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        const Slot* slot = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || chunk < m_published; });
            if (m_stop)
                return;
            slot = &m_slots[chunk % kChunks];
        }
        digest.Update({slot->bytes.data(), slot->length});
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            m_consumed[worker] = chunk + 1;
            // Half the copies free before the feeder goes on: fewer, longer feeds.
            if (m_starved && m_published - MinConsumed() <= kChunks / 2) {
                m_starved = false;
                wake = true;
            }
        }
        if (wake && m_wake)
            m_wake();
    }
    std::string result = digest.HexResult();
    bool last = false;
    {
        std::lock_guard lock(m_mutex);
        // Stored together with the count, so Finished() implies that all results are in place.
        m_results[worker] = std::move(result);
        last = ++m_done == m_count;
    }
    if (last && m_wake)
        m_wake();
}

std::int64_t DigestJob::Digested() const
{
    std::lock_guard lock(m_mutex);
    // The last chunk may be short: 3 chunks would count as 786,432 bytes of a 600,000-byte total.
    return std::min<std::int64_t>(m_total, static_cast<std::int64_t>(MinConsumed() * kChunk));
}

bool DigestJob::Finished() const
{
    std::lock_guard lock(m_mutex);
    return m_done == m_count;
}

std::vector<std::string> DigestJob::Results() const
{
    std::lock_guard lock(m_mutex);
    return m_results;
}
