// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MovableBlock.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::optional<std::size_t> g_limit;
std::size_t g_allocated = 0;

std::size_t PageSize()
{
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Every block maps at least one page, so even an empty one has a valid pointer.
std::size_t MappedLength(std::int32_t size)
{
    const std::size_t page = PageSize();
    return (std::max<std::size_t>(static_cast<std::size_t>(size), 1) + page - 1) / page * page;
}

// No huge pages: on first touch, fresh ones (compacted on demand) measured
// several times slower than small pages, whose faults a file read by several
// threads takes on every core.
std::uint8_t* Map(std::size_t length)
{
    void* data = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return data == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(data);
}

// Handing pages back costs about as much as taking them: for a big block
// every core takes a part. madvise, unlike munmap, runs side by side.
void Unmap(std::uint8_t* data, std::size_t length)
{
    constexpr std::size_t kSharedFrom = std::size_t{64} << 20;
    constexpr unsigned kMaxThreads = 8;
    if (length >= kSharedFrom) {
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
        const std::size_t part = (length / threads + PageSize() - 1) / PageSize() * PageSize();
        std::vector<std::thread> workers;
        for (std::size_t at = 0; at < length; at += part) {
            const auto release = [=] { madvise(data + at, std::min(part, length - at), MADV_DONTNEED); };
            try {
                workers.emplace_back(release);
            } catch (const std::exception&) {
                release();
            }
        }
        for (std::thread& worker : workers)
            worker.join();
    }
    munmap(data, length);
}

} // namespace

bool MovableBlock::Reserve(std::size_t oldBytes, std::size_t newBytes)
{
    const std::size_t others = g_allocated - oldBytes;
    if (g_limit && others + newBytes > *g_limit)
        return false;
    g_allocated = others + newBytes;
    return true;
}

void MovableBlock::SetAllocationLimit(std::optional<std::size_t> bytes) { g_limit = bytes; }

bool MovableBlock::WithinLimit(std::size_t bytes) { return !g_limit || g_allocated + bytes <= *g_limit; }

std::optional<MovableBlock> MovableBlock::Alloc(std::int32_t size, std::optional<std::int32_t> counted)
{
    const std::int32_t count = counted.value_or(size);
    if (size < 0 || count < 0 || count > size || !Reserve(0, static_cast<std::size_t>(count)))
        return std::nullopt;
    MovableBlock block;
    block.m_mapped = MappedLength(size);
    block.m_data = Map(block.m_mapped);
    if (!block.m_data) {
        g_allocated -= static_cast<std::size_t>(count);
        return std::nullopt;
    }
    block.m_size = size;
    block.m_counted = count;
    return block;
}

bool MovableBlock::Resize(std::int32_t newSize, std::optional<std::int32_t> counted)
{
    const std::int32_t count = counted.value_or(newSize);
    if (m_locks != 0 || newSize < 0 || count < 0 || count > newSize)
        return false;
    // Counting fewer bytes is never refused, whatever the limit.
    if (count < m_counted)
        g_allocated -= static_cast<std::size_t>(m_counted - count);
    else if (!Reserve(static_cast<std::size_t>(m_counted), static_cast<std::size_t>(count)))
        return false;
    const std::int32_t oldCounted = m_counted;
    m_counted = count;
    const std::size_t oldMapped = m_mapped;
    const std::size_t mapped = MappedLength(newSize);
    if (mapped != m_mapped) {
        void* data = mremap(m_data, m_mapped, mapped, MREMAP_MAYMOVE);
        if (data != MAP_FAILED) {
            m_data = static_cast<std::uint8_t*>(data);
            m_mapped = mapped;
        } else if (newSize > m_size) {
            g_allocated = g_allocated - static_cast<std::size_t>(count) + static_cast<std::size_t>(oldCounted);
            m_counted = oldCounted;
            return false;
        }
        // A shrink that cannot unmap keeps its pages, longer than needed.
    }
    // New pages come zeroed; the tail of the old last page may still hold
    // bytes cut off by an earlier shrink.
    if (newSize > m_size) {
        const std::size_t end = std::min(static_cast<std::size_t>(newSize), oldMapped);
        if (end > static_cast<std::size_t>(m_size))
            std::memset(m_data + m_size, 0, end - static_cast<std::size_t>(m_size));
    }
    m_size = newSize;
    return true;
}

void MovableBlock::Release()
{
    if (m_data) {
        Unmap(m_data, m_mapped);
        g_allocated -= static_cast<std::size_t>(m_counted);
    }
    m_data = nullptr;
    m_mapped = 0;
    m_size = 0;
    m_counted = 0;
    m_locks = 0;
}

MovableBlock::MovableBlock(MovableBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_mapped(std::exchange(other.m_mapped, 0)),
      m_size(std::exchange(other.m_size, 0)), m_counted(std::exchange(other.m_counted, 0)),
      m_locks(std::exchange(other.m_locks, 0))
{
}

MovableBlock& MovableBlock::operator=(MovableBlock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_mapped = std::exchange(other.m_mapped, 0);
        m_size = std::exchange(other.m_size, 0);
        m_counted = std::exchange(other.m_counted, 0);
        m_locks = std::exchange(other.m_locks, 0);
    }
    return *this;
}

MovableBlock::~MovableBlock() { Release(); }

MovableBlock::Lock::Lock(MovableBlock& block)
    : m_block(block), m_bytes(block.m_data, static_cast<std::size_t>(block.m_size))
{
    ++m_block.m_locks;
}

MovableBlock::Lock::~Lock() { --m_block.m_locks; }
