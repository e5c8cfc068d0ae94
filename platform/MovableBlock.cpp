#include "platform/MovableBlock.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
std::optional<std::size_t> g_limit;
std::size_t g_allocated = 0;
}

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
    // Keep a real allocation even for 0 bytes so a locked empty block has a valid pointer.
    block.m_data.reset(new (std::nothrow) std::uint8_t[std::max<std::int32_t>(size, 1)]());
    if (!block.m_data) {
        g_allocated -= static_cast<std::size_t>(size);
        return std::nullopt;
    }
    block.m_size = size;
    return block;
}

bool MovableBlock::Resize(std::int32_t newSize)
{
    // Checked in every build: a resize under a live Lock would leave its span dangling.
    if (m_locks != 0 || newSize < 0)
        return false;
    if (newSize <= m_size) {
        g_allocated -= static_cast<std::size_t>(m_size - newSize);
        std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[std::max<std::int32_t>(newSize, 1)]);
        // Without memory for an exact copy the old allocation simply stays, longer than needed.
        if (data) {
            std::memcpy(data.get(), m_data.get(), static_cast<std::size_t>(newSize));
            m_data = std::move(data);
        }
        m_size = newSize;
        return true;
    }
    if (!Reserve(static_cast<std::size_t>(m_size), static_cast<std::size_t>(newSize)))
        return false;
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[std::max<std::int32_t>(newSize, 1)]());
    if (!data) {
        Reserve(static_cast<std::size_t>(newSize), static_cast<std::size_t>(m_size));
        return false;
    }
    std::memcpy(data.get(), m_data.get(), static_cast<std::size_t>(std::min(m_size, newSize)));
    m_data = std::move(data);
    m_size = newSize;
    return true;
}

MovableBlock::MovableBlock(MovableBlock&& other) noexcept
    : m_data(std::move(other.m_data)), m_size(other.m_size), m_locks(other.m_locks)
{
    other.m_size = 0;
    other.m_locks = 0;
}

MovableBlock& MovableBlock::operator=(MovableBlock&& other) noexcept
{
    if (this != &other) {
        g_allocated -= m_data ? static_cast<std::size_t>(m_size) : 0;
        m_data = std::move(other.m_data);
        m_size = other.m_size;
        m_locks = other.m_locks;
        other.m_size = 0;
        other.m_locks = 0;
    }
    return *this;
}

MovableBlock::~MovableBlock()
{
    if (m_data)
        g_allocated -= static_cast<std::size_t>(m_size);
}

MovableBlock::Lock::Lock(MovableBlock& block)
    : m_block(block), m_bytes(block.m_data.get(), static_cast<std::size_t>(block.m_size))
{
    ++m_block.m_locks;
}

MovableBlock::Lock::~Lock() { --m_block.m_locks; }
