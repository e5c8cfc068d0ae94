// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/ByteStore.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Keeps the bytes in one of two forms and sends each access down the matching path. With a block,
// offsets are mapped around the gap between m_gapStart and m_gapEnd, and Insert and Erase move the
// gap, change its edges and tell the block how many bytes count. With a FileSource, reads go
// through ReadLarge, which lays m_changes over the file's bytes, and writes go to Change. Size()
// is worked out from m_capacity and the gap edges alone, so these must change in step with the
// block.
constexpr std::int64_t kLargestBlock = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kPage = 4096;
// Spare gives this 64 KiB for sizes up to 4 MiB; at 64 MiB it gives 1 MiB.
constexpr std::int64_t kLeastSpare = 64 * 1024;
// What painting, the values panel and a held arrow key touch stays in a few
// blocks of this size; longer reads go to the file directly.
constexpr std::int64_t kCacheBlock = 256 * 1024;
// At 256 KiB a block, the cache holds up to 2 MiB.
constexpr std::size_t kCacheBlocks = 8;

// Room in proportion to the size, so that filling it up, which moves the
// bytes after the gap, comes seldom whatever the size. Untouched, it costs
// address space only.
std::int64_t Spare(std::int64_t size) { return std::max(kLeastSpare, size / 64); }

} // namespace

// The gap starts out as [0, front). Resize keeps the block's length and sets its counted bytes to
// Size(), so the room in front is not counted.
ByteStore::ByteStore(MovableBlock block, std::int32_t front)
    : m_block(std::move(block)), m_capacity(m_block->Size()), m_gapEnd(front)
{
    m_block->Resize(m_block->Size(), static_cast<std::int32_t>(Size()));
}

// Both gap edges stay at 0, so Size() is the file's size.
ByteStore::ByteStore(std::shared_ptr<const FileSource> source) : m_source(std::move(source)), m_capacity(m_source->Size())
{
}

void ByteStore::ChangesSaved()
{
    // The file now holds them: what the cache read of it before is stale.
    m_changes.clear();
    m_cache.clear();
}

// A failed or short read gives the caller no error: the rest of out becomes zeros and m_gone is
// set, which Gone() shows afterwards. A negative result counts as 0 bytes read.
void ByteStore::ReadFile(std::int64_t offset, std::span<std::uint8_t> out) const
{
    const std::int64_t got = std::max<std::int64_t>(m_source->ReadAt(offset, out), 0);
    if (got < static_cast<std::int64_t>(out.size())) {
        m_gone = true;
        std::fill(out.begin() + got, out.end(), 0);
    }
}

// The file's bytes come first and the changes are laid over them last. The cache holds plain file
// bytes, so an overwrite need not touch it.
void ByteStore::ReadLarge(std::int64_t offset, std::span<std::uint8_t> out) const
{
    const std::int64_t end = offset + static_cast<std::int64_t>(out.size());
    if (static_cast<std::int64_t>(out.size()) >= kCacheBlock) {
        ReadFile(offset, out);
    } else {
        for (std::int64_t at = offset; at < end;) {
            // Rounds down to the start of a cache block: offset 300000 lies in the block that
            // starts at 262144.
            const std::int64_t start = at / kCacheBlock * kCacheBlock;
            auto block = std::find_if(m_cache.begin(), m_cache.end(), [&](const CacheBlock& b) { return b.start == start; });
            if (block == m_cache.end()) {
                // Once all 8 are taken, the block used longest ago gives up its place and its
                // buffer is filled anew.
                if (m_cache.size() < kCacheBlocks)
                    block = m_cache.insert(m_cache.end(), CacheBlock{});
                else
                    block = std::min_element(m_cache.begin(), m_cache.end(),
                                             [](const CacheBlock& a, const CacheBlock& b) { return a.used < b.used; });
                block->start = start;
                block->bytes.resize(static_cast<std::size_t>(std::min(kCacheBlock, Size() - start)));
                ReadFile(start, block->bytes);
            }
            block->used = ++m_cacheClock;
            const std::int64_t n = std::min(end, start + static_cast<std::int64_t>(block->bytes.size())) - at;
            if (n <= 0)
                break;  // past the end: the callers' mistake, not a hang
            std::copy_n(block->bytes.begin() + (at - start), n, out.begin() + (at - offset));
            at += n;
        }
    }
    // The changes over the range, from the last one that starts before it.
    auto change = m_changes.upper_bound(offset);
    if (change != m_changes.begin())
        --change;
    for (; change != m_changes.end() && change->first < end; ++change) {
        const std::int64_t from = std::max(offset, change->first);
        const std::int64_t to = std::min(end, change->first + static_cast<std::int64_t>(change->second.size()));
        if (from < to)
            std::copy(change->second.begin() + (from - change->first), change->second.begin() + (to - change->first),
                      out.begin() + (from - offset));
    }
}

// Keeps the ranges in m_changes disjoint, with no two touching. With [10, 14) and [20, 24)
// changed, a write of 6 bytes at 14 touches both, so [10, 24) replaces them. The old bytes are
// copied in before the new ones, which therefore win where they overlap. A null bytes means length
// copies of fill.
void ByteStore::Change(std::int64_t offset, std::int64_t length, const std::uint8_t* bytes, std::uint8_t fill)
{
    if (length == 0)
        return;
    // The ranges this one meets or touches become one with it.
    std::int64_t start = offset;
    std::int64_t end = offset + length;
    auto first = m_changes.upper_bound(offset);
    if (first != m_changes.begin() && std::prev(first)->first + static_cast<std::int64_t>(std::prev(first)->second.size()) >= offset)
        --first;
    auto last = m_changes.upper_bound(end);
    if (first != last) {
        start = std::min(start, first->first);
        const auto& tail = *std::prev(last);
        end = std::max(end, tail.first + static_cast<std::int64_t>(tail.second.size()));
    }
    std::vector<std::uint8_t> merged(static_cast<std::size_t>(end - start));
    for (auto it = first; it != last; ++it)
        std::copy(it->second.begin(), it->second.end(), merged.begin() + (it->first - start));
    if (bytes)
        std::copy_n(bytes, length, merged.begin() + (offset - start));
    else
        std::fill_n(merged.begin() + (offset - start), length, fill);
    m_changes.erase(first, last);
    m_changes.emplace(start, std::move(merged));
}

// A file of 100 MiB gets 1638400 bytes, which is 400 pages. Near the largest block the room
// shrinks to what is left, down to 0.
std::int32_t ByteStore::RoomInFront(std::int64_t size)
{
    // Whole pages, so the file's pages and the block's stay aligned for reading.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(kLargestBlock - size, 0, Spare(size)) / kPage * kPage);
}

std::uint8_t* ByteStore::Data() const
{
    // The block is ours alone and changes only in the members that resize
    // it, so its bytes stay where they are between them.
    return MovableBlock::Lock(const_cast<MovableBlock&>(*m_block)).Bytes().data();
}

// With the gap at [10, 15), 5 bytes from offset 8 give 2 bytes at block position 8 and 3 at
// position 15. A range on one side of the gap gives one empty piece.
std::array<std::span<std::uint8_t>, 2> ByteStore::Pieces(std::int64_t offset, std::int64_t length) const
{
    // Also covers a store without a block, where Data() has nothing to lock.
    if (length == 0)
        return {};
    std::uint8_t* data = Data();
    const std::int64_t end = offset + length;
    const std::int64_t gap = m_gapEnd - m_gapStart;
    const std::int64_t split = std::clamp(m_gapStart, offset, end);
    return {std::span<std::uint8_t>(data + offset, static_cast<std::size_t>(split - offset)),
            std::span<std::uint8_t>(data + split + gap, static_cast<std::size_t>(end - split))};
}

void ByteStore::Read(std::int64_t offset, std::span<std::uint8_t> out) const
{
    if (m_source) {
        ReadLarge(offset, out);
        return;
    }
    auto to = out.begin();
    ForEachPiece(offset, static_cast<std::int64_t>(out.size()),
                 [&](std::span<const std::uint8_t> piece) { to = std::copy(piece.begin(), piece.end(), to); });
}

std::uint8_t ByteStore::At(std::int64_t offset) const
{
    if (m_source) {
        std::uint8_t byte = 0;
        ReadLarge(offset, {&byte, 1});
        return byte;
    }
    return Data()[offset < m_gapStart ? offset : offset + (m_gapEnd - m_gapStart)];
}

void ByteStore::Overwrite(std::int64_t offset, std::span<const std::uint8_t> bytes)
{
    if (m_source) {
        Change(offset, static_cast<std::int64_t>(bytes.size()), bytes.data(), 0);
        return;
    }
    auto from = bytes.begin();
    for (const std::span<std::uint8_t> piece : Pieces(offset, static_cast<std::int64_t>(bytes.size()))) {
        std::copy_n(from, piece.size(), piece.begin());
        from += static_cast<std::ptrdiff_t>(piece.size());
    }
}

void ByteStore::Fill(std::int64_t offset, std::int64_t length, std::uint8_t value)
{
    if (m_source) {
        Change(offset, length, nullptr, value);
        return;
    }
    for (const std::span<std::uint8_t> piece : Pieces(offset, length))
        std::fill(piece.begin(), piece.end(), value);
}

// Only the bytes between the old and the new place cross the gap, which keeps its length. Source
// and target overlap when the gap is shorter than that distance, hence memmove.
void ByteStore::MoveGap(std::int64_t to)
{
    if (to == m_gapStart)
        return;
    std::uint8_t* data = Data();
    if (to < m_gapStart) {
        const std::int64_t n = m_gapStart - to;
        std::memmove(data + m_gapEnd - n, data + to, static_cast<std::size_t>(n));
        m_gapEnd -= n;
    } else {
        const std::int64_t n = to - m_gapStart;
        std::memmove(data + m_gapStart, data + m_gapEnd, static_cast<std::size_t>(n));
        m_gapEnd += n;
    }
    m_gapStart = to;
}

// Insert calls this when there is no block or when count exceeds the gap. In the second case the
// new size is already above m_capacity, so the block grows and added is positive.
bool ByteStore::Grow(std::int64_t count)
{
    const std::int64_t size = Size() + count;
    const std::int64_t capacity = std::min(kLargestBlock, size + Spare(size));
    const auto counted = static_cast<std::int32_t>(size);
    if (!m_block) {
        m_block = MovableBlock::Alloc(static_cast<std::int32_t>(capacity), counted);
        if (!m_block)
            return false;
        m_capacity = m_gapEnd = capacity;
        return true;
    }
    if (!m_block->Resize(static_cast<std::int32_t>(capacity), counted))
        return false;
    // The bytes after the gap go to the new end: the one move an insertion may cost.
    const std::int64_t added = capacity - m_capacity;
    std::memmove(Data() + m_gapEnd + added, Data() + m_gapEnd, static_cast<std::size_t>(m_capacity - m_gapEnd));
    m_gapEnd += added;
    m_capacity = capacity;
    return true;
}

bool ByteStore::Insert(std::int64_t offset, std::int64_t count, std::uint8_t fill)
{
    const std::int64_t size = Size();
    if (m_source || size + count > kLargestBlock)
        return false;
    if (m_block && m_gapStart == 0 && offset == size && offset > 0) {
        // The gap is in front: the bytes grow where the block ends, in place.
        if (!m_block->Resize(static_cast<std::int32_t>(m_capacity + count), static_cast<std::int32_t>(size + count)))
            return false;
        std::memset(Data() + m_capacity, fill, static_cast<std::size_t>(count));
        m_capacity += count;
        return true;
    }
    // When the gap is large enough the block keeps its length, and Resize only raises the number
    // of counted bytes, which can still be refused. MoveGap and the fill come after all that can
    // fail.
    if (!m_block || count > m_gapEnd - m_gapStart) {
        if (!Grow(count))
            return false;
    } else if (!m_block->Resize(static_cast<std::int32_t>(m_capacity), static_cast<std::int32_t>(size + count))) {
        return false;
    }
    MoveGap(offset);
    std::memset(Data() + m_gapStart, fill, static_cast<std::size_t>(count));
    m_gapStart += count;
    return true;
}

// The removed bytes are not cleared: they become part of the gap. With the gap in front and the
// range at the document's end, the block is cut shorter and no byte moves.
void ByteStore::Erase(std::int64_t offset, std::int64_t length)
{
    if (length == 0)
        return;
    const std::int64_t size = Size();
    if (m_gapStart == 0 && offset + length == size) {
        m_capacity -= length;
        m_block->Resize(static_cast<std::int32_t>(m_capacity), static_cast<std::int32_t>(size - length));
        return;
    }
    MoveGap(offset);
    m_gapEnd += length;
    m_block->Resize(static_cast<std::int32_t>(m_capacity), static_cast<std::int32_t>(size - length));
    Shrink();
}

// Acts once the gap is over twice the spare room and cuts it back to that room. For a document of
// 1 MiB, keep is 64 KiB: a gap of 200 KiB becomes 64 KiB, one of 128 KiB stays.
void ByteStore::Shrink()
{
    const std::int64_t size = Size();
    const std::int64_t keep = Spare(size);
    if (m_gapEnd - m_gapStart <= 2 * keep)
        return;
    const std::int64_t after = m_capacity - m_gapEnd;
    std::memmove(Data() + m_gapStart + keep, Data() + m_gapEnd, static_cast<std::size_t>(after));
    m_gapEnd = m_gapStart + keep;
    m_capacity = m_gapEnd + after;
    m_block->Resize(static_cast<std::int32_t>(m_capacity), static_cast<std::int32_t>(size));
}

// With the gap at 10 and the range [8, 20), 2 bytes lie before it and 10 after, so the gap moves
// to 8 and the run starts behind it.
std::span<std::uint8_t> ByteStore::Run(std::int64_t offset, std::int64_t length)
{
    if (!m_block)
        return {};
    const std::int64_t end = offset + length;
    if (offset < m_gapStart && m_gapStart < end)
        MoveGap(m_gapStart - offset < end - m_gapStart ? offset : end);
    const std::int64_t at = offset < m_gapStart ? offset : offset + m_gapEnd - m_gapStart;
    return {Data() + at, static_cast<std::size_t>(length)};
}
