// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ParallelRead.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Past this the threads only queue for memory bandwidth.
constexpr unsigned kMaxThreads = 8;

std::function<void()> g_pieceHook;

} // namespace

void ParallelRead::SetPieceHook(std::function<void()> hook) { g_pieceHook = std::move(hook); }

ParallelRead::ParallelRead(int fd, std::span<std::uint8_t> dest)
    : m_fd(fd), m_dest(dest), m_end(static_cast<std::int64_t>(dest.size()))
{
    const std::int64_t pieces = (Size() + kPiece - 1) / kPiece;
    const auto threads = static_cast<unsigned>(
        std::min<std::int64_t>(pieces, std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads)));
    for (unsigned i = 0; i < threads; ++i) {
        {
            const std::lock_guard lock(m_mutex);
            ++m_running;
        }
        try {
            m_threads.emplace_back(&ParallelRead::Work, this);
        } catch (const std::exception&) {
            // No more threads to be had: those running share the pieces.
            const std::lock_guard lock(m_mutex);
            --m_running;
            break;
        }
    }
    if (m_threads.empty() && pieces > 0) {
        // Not even one: this thread reads them all.
        ++m_running;
        Work();
    }
}

ParallelRead::~ParallelRead()
{
    Cancel();
    Finish();
}

void ParallelRead::Work()
{
    for (;;) {
        if (g_pieceHook)
            g_pieceHook();
        const std::int64_t start = m_next.fetch_add(kPiece);
        if (m_cancel.load() || m_error.load() != 0 || start >= m_end.load())
            break;
        const std::int64_t end = std::min(start + kPiece, Size());
        // Fresh pages taken in one go cost less than one fault each. Where the
        // kernel cannot (an old one, or memory not on a page boundary), the
        // read's own faults take them.
        madvise(m_dest.data() + start, static_cast<std::size_t>(end - start), MADV_POPULATE_WRITE);
        std::int64_t at = start;
        while (at < end) {
            const ssize_t got = pread(m_fd, m_dest.data() + at, static_cast<std::size_t>(end - at), at);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                int none = 0;
                m_error.compare_exchange_strong(none, errno);
                break;
            }
            if (got == 0) {
                // The file ended here: what lies beyond was never there.
                std::int64_t known = m_end.load();
                while (at < known && !m_end.compare_exchange_weak(known, at)) {
                }
                break;
            }
            at += got;
            m_done.fetch_add(got, std::memory_order_relaxed);
        }
    }
    const std::lock_guard lock(m_mutex);
    if (--m_running == 0)
        m_finished.notify_all();
}

bool ParallelRead::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_finished.wait_for(lock, timeout, [this] { return m_running == 0; });
}

ParallelRead::Outcome ParallelRead::Finish()
{
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
    return {m_end.load(), m_error.load(), m_cancel.load()};
}
