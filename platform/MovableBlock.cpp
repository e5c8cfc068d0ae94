#include "platform/MovableBlock.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::optional<std::size_t> g_limit;
std::size_t g_allocated = 0;

constexpr std::size_t kHugePage = std::size_t{2} << 20;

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

void AskForHugePages(void* data, std::size_t length)
{
    if (length >= kHugePage)
        madvise(data, length, MADV_HUGEPAGE);
}

std::uint8_t* Map(std::size_t length)
{
    // Huge pages need a 2 MiB aligned start: map a little more and trim.
    const std::size_t slack = length >= kHugePage ? kHugePage : 0;
    void* data = mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        return nullptr;
    auto* start = static_cast<std::uint8_t*>(data);
    if (slack) {
        auto* aligned = reinterpret_cast<std::uint8_t*>(
            (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
        if (aligned > start)
            munmap(start, static_cast<std::size_t>(aligned - start));
        if (const std::size_t tail = slack - static_cast<std::size_t>(aligned - start))
            munmap(aligned + length, tail);
        start = aligned;
    }
    AskForHugePages(start, length);
    return start;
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

std::optional<MovableBlock> MovableBlock::Alloc(std::int32_t size)
{
    if (size < 0 || !Reserve(0, static_cast<std::size_t>(size)))
        return std::nullopt;
    MovableBlock block;
    block.m_mapped = MappedLength(size);
    block.m_data = Map(block.m_mapped);
    if (!block.m_data) {
        g_allocated -= static_cast<std::size_t>(size);
        return std::nullopt;
    }
    block.m_size = size;
    return block;
}

bool MovableBlock::Resize(std::int32_t newSize)
{
    if (m_locks != 0 || newSize < 0
        || !Reserve(static_cast<std::size_t>(m_size), static_cast<std::size_t>(newSize)))
        return false;
    const std::size_t mapped = MappedLength(newSize);
    if (mapped != m_mapped) {
        void* data = mremap(m_data, m_mapped, mapped, MREMAP_MAYMOVE);
        if (data == MAP_FAILED) {
            Reserve(static_cast<std::size_t>(newSize), static_cast<std::size_t>(m_size));
            return false;
        }
        m_data = static_cast<std::uint8_t*>(data);
        if (mapped > m_mapped)
            AskForHugePages(m_data, mapped);
    }
    // New pages come zeroed; the tail of the old last page may still hold
    // bytes cut off by an earlier shrink.
    if (newSize > m_size) {
        const std::size_t end = std::min(static_cast<std::size_t>(newSize), m_mapped);
        if (end > static_cast<std::size_t>(m_size))
            std::memset(m_data + m_size, 0, end - static_cast<std::size_t>(m_size));
    }
    m_mapped = mapped;
    m_size = newSize;
    return true;
}

void MovableBlock::Release()
{
    if (m_data) {
        munmap(m_data, m_mapped);
        g_allocated -= static_cast<std::size_t>(m_size);
    }
    m_data = nullptr;
    m_mapped = 0;
    m_size = 0;
    m_locks = 0;
}

MovableBlock::MovableBlock(MovableBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_mapped(std::exchange(other.m_mapped, 0)),
      m_size(std::exchange(other.m_size, 0)), m_locks(std::exchange(other.m_locks, 0))
{
}

MovableBlock& MovableBlock::operator=(MovableBlock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_data = std::exchange(other.m_data, nullptr);
        m_mapped = std::exchange(other.m_mapped, 0);
        m_size = std::exchange(other.m_size, 0);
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
