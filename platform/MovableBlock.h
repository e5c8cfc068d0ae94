// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// A resizable block of bytes that is only addressable while locked. Every
// allocation can fail; a test can impose a limit to reach those paths.
//
// `counted`: how many of the block's bytes count against that limit. All of
// them, unless the holder keeps part of the block as spare room that it
// claims (by a Resize to the same size) before it fills it.
// REQUIRES: 0 <= counted <= size.
class MovableBlock {
public:
    // A zero-filled block of `size` bytes, or nullopt when it cannot be had.
    static std::optional<MovableBlock> Alloc(std::int32_t size, std::optional<std::int32_t> counted = {});

    // Keeps the first min(old, new) bytes and zero-fills the rest, without
    // copying the bytes kept. On failure returns false and leaves the block as
    // it was. A locked block is never resized (a live span would dangle):
    // that fails too. A resize that counts no more bytes than before always
    // succeeds on an unlocked block.
    bool Resize(std::int32_t newSize, std::optional<std::int32_t> counted = {});

    std::int32_t Size() const { return m_size; }
    bool Locked() const { return m_locks > 0; }

    // While a Lock object lives the bytes stay where its span points.
    class Lock {
    public:
        explicit Lock(MovableBlock& block);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        std::span<std::uint8_t> Bytes() const { return m_bytes; }

    private:
        MovableBlock& m_block;
        std::span<std::uint8_t> m_bytes;
    };

    // Test seam: total bytes that live blocks may hold; nullopt lifts the limit.
    static void SetAllocationLimit(std::optional<std::size_t> bytes);
    // Whether `bytes` more would stay within that limit; memory held for the
    // blocks' contents elsewhere (the clipboard's) asks it too.
    static bool WithinLimit(std::size_t bytes);

    MovableBlock(MovableBlock&&) noexcept;
    MovableBlock& operator=(MovableBlock&&) noexcept;
    ~MovableBlock();

private:
    MovableBlock() = default;
    static bool Reserve(std::size_t oldBytes, std::size_t newBytes);
    void Release();

    // Anonymous pages of their own, so a big block costs no zero-filling pass
    // and grows or shrinks by remapping instead of copying.
    std::uint8_t* m_data = nullptr;
    std::size_t m_mapped = 0;
    std::int32_t m_size = 0;
    std::int32_t m_counted = 0;
    int m_locks = 0;
};
