// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/JournalReplay.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Pieces per chunk: finding an offset descends the tree of chunk lengths,
// then walks one chunk.
constexpr std::size_t kChunkPieces = 64;

} // namespace

// Cuts the run of count bytes that starts skip bytes into this piece. A Base run of 50 bytes from
// 100 gives, for Part(20, 30), 30 bytes from 120. A Fill has no position to move, since its bytes
// are all alike.
JournalReplay::Piece JournalReplay::Piece::Part(std::int64_t skip, std::int64_t count) const
{
    Piece p = *this;
    p.length = count;
    if (kind == Base)
        p.from += skip;
    else if (kind == Bytes)
        p.bytes += skip;
    return p;
}

// A base of no bytes leaves the table without a chunk; the first Insert then makes one.
JournalReplay::JournalReplay(std::int32_t baseSize)
{
    if (baseSize > 0)
        Insert(0, Piece{Piece::Base, 0, baseSize, 0, nullptr});
}

// Builds the tree anew in one pass over the chunks, for when their number or order changes. Entry
// 0 is unused. Each entry is complete when the loop reaches it and is then added to its parent:
// chunk lengths 3, 5, 2, 4 give entries 3, 8, 2, 14.
void JournalReplay::Rebuild()
{
    const std::size_t n = m_chunks.size();
    m_tree.assign(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        m_tree[i] += m_chunks[i - 1].length;
        // i & (~i + 1) is the lowest set bit of i, so the parent of 6 (binary 110) is 6 + 2 = 8.
        if (const std::size_t up = i + (i & (~i + 1)); up <= n)
            m_tree[up] += m_tree[i];
    }
}

// Changes one chunk's length and every tree entry that covers it. The tree must already match the
// list of chunks, so this does not serve after one is added or removed.
void JournalReplay::Grow(std::size_t chunk, std::int64_t delta)
{
    m_chunks[chunk].length += delta;
    for (std::size_t i = chunk + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
}

JournalReplay::Pos JournalReplay::Split(std::int64_t offset)
{
    // The chunks wholly before offset, and their length.
    std::size_t c = 0;
    // Goes down the tree in halving steps, skipping chunks while they fit in rest. An equal length
    // is skipped too, so an offset on a boundary finds the start of the later chunk: with lengths
    // 3, 5, 2, 4, offset 8 skips two chunks and leaves rest 0.
    std::int64_t rest = offset;
    for (std::size_t step = std::bit_floor(m_chunks.size()); step > 0; step >>= 1)
        if (c + step < m_tree.size() && m_tree[c + step] <= rest)
            rest -= m_tree[c += step];
    std::int64_t at = offset - rest;
    // At the very end of the bytes, or in an empty table, no piece starts at offset. The position
    // is then one past the last chunk, which a caller must check before using it.
    if (c == m_chunks.size())
        return {c, 0};
    auto& pieces = m_chunks[c].pieces;
    std::size_t i = 0;
    // Needs no bound on i: the descent left offset short of this chunk's end, so a piece that
    // reaches past it is found first.
    while (at + pieces[i].length <= offset)
        at += pieces[i++].length;
    if (at == offset)
        return {c, i};
    // A copy, because the slot is overwritten before the second part is cut from it. A piece of 10
    // bytes at 20, split at 26, becomes 6 and 4. The chunk's length stays the same, so the tree
    // needs no change.
    const Piece whole = pieces[i];
    const std::int64_t skip = offset - at;
    pieces[i] = whole.Part(0, skip);
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i + 1), whole.Part(skip, whole.length - skip));
    return {c, i + 1};
}

void JournalReplay::Insert(std::int64_t offset, const Piece& piece)
{
    // A Replace that inserts nothing ends here, so no empty piece enters the table.
    if (piece.length == 0)
        return;
    Pos pos = Split(offset);
    // Appending goes behind the last piece of the last chunk, and into a new chunk only when there
    // is none.
    if (pos.chunk == m_chunks.size()) {
        if (m_chunks.empty())
            m_chunks.emplace_back();
        pos = {m_chunks.size() - 1, m_chunks.back().pieces.size()};
    }
    Chunk& chunk = m_chunks[pos.chunk];
    chunk.pieces.insert(chunk.pieces.begin() + static_cast<std::ptrdiff_t>(pos.piece), piece);
    m_size += piece.length;
    // The sizes differ only when the first chunk was just made above. Grow cannot add an entry to
    // the tree, so it is built anew.
    if (m_tree.size() != m_chunks.size() + 1) {
        chunk.length += piece.length;
        Rebuild();
    } else {
        Grow(pos.chunk, piece.length);
    }
    // A full chunk is divided to keep the walk in Split short. Split adds pieces without looking
    // at this limit, so there may be more than 128 here: the lower chunk keeps 64 and the upper
    // takes the rest.
    if (chunk.pieces.size() < 2 * kChunkPieces)
        return;
    Chunk upper;
    upper.pieces.assign(chunk.pieces.begin() + kChunkPieces, chunk.pieces.end());
    chunk.pieces.resize(kChunkPieces);
    for (const Piece& p : upper.pieces)
        upper.length += p.length;
    // Both lengths must be settled before the insertion below, which may move the chunks and leave
    // the reference `chunk` dangling.
    chunk.length -= upper.length;
    m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(pos.chunk + 1), std::move(upper));
    Rebuild();
}

// The range must lie within the bytes, which Apply checks before it calls.
void JournalReplay::Erase(std::int64_t offset, std::int64_t count)
{
    if (count == 0)
        return;
    // The end first: splitting at the start then leaves that boundary in place.
    Split(offset + count);
    Pos pos = Split(offset);
    std::int64_t left = count;
    // The range may span several chunks, so each turn removes what it can from one. Both ends are
    // piece boundaries by now, so whole pieces add up to exactly count and left ends at 0.
    while (left > 0) {
        Chunk& chunk = m_chunks[pos.chunk];
        std::size_t end = pos.piece;
        std::int64_t removed = 0;
        while (end < chunk.pieces.size() && removed < left)
            removed += chunk.pieces[end++].length;
        chunk.pieces.erase(chunk.pieces.begin() + static_cast<std::ptrdiff_t>(pos.piece),
                           chunk.pieces.begin() + static_cast<std::ptrdiff_t>(end));
        // Must come while the chunk still exists and the tree still matches the list.
        Grow(pos.chunk, -removed);
        left -= removed;
        m_size -= removed;
        if (chunk.pieces.empty()) {
            // The next chunk moves into this index, so pos.chunk stays. pos.piece is 0 already, as
            // a chunk is only emptied when the removal began at its first piece.
            m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(pos.chunk));
            Rebuild();
        } else {
            ++pos.chunk;
            pos.piece = 0;
        }
    }
}

// Each case checks the whole record before its first edit, which is what leaves the table
// unchanged on a refusal. The pieces point into the record's bytes rather than copying them.
bool JournalReplay::Apply(const JournalRecord& record)
{
    const std::int64_t offset = record.offset;
    const std::int64_t count = record.count;
    switch (record.type) {
    case RecordType::Overwrite:
    case RecordType::OverwriteLarge:
        if (offset + count > m_size)
            return false;
        Erase(offset, count);
        Insert(offset, Piece{Piece::Bytes, 0, count, 0, record.bytes.data()});
        return true;
    case RecordType::Insert:
    case RecordType::InsertFill:
        // An offset equal to the size appends. The size may not pass INT32_MAX, because
        // Materialize and Build narrow it to 32 bits.
        if (offset > m_size || m_size + count > std::numeric_limits<std::int32_t>::max())
            return false;
        if (record.type == RecordType::Insert)
            Insert(offset, Piece{Piece::Bytes, 0, count, 0, record.bytes.data()});
        else
            Insert(offset, Piece{Piece::Fill, record.fill, count, 0, nullptr});
        return true;
    case RecordType::Delete:
        if (offset + count > m_size)
            return false;
        Erase(offset, count);
        return true;
    case RecordType::Replace: {
        const auto inserted = static_cast<std::int64_t>(record.bytes.size());
        // The deleted bytes are taken off before the limit is checked, so replacing 10 bytes by 10
        // still fits a document of the greatest size.
        if (offset + count > m_size || m_size - count + inserted > std::numeric_limits<std::int32_t>::max())
            return false;
        Erase(offset, count);
        Insert(offset, Piece{Piece::Bytes, 0, inserted, 0, record.bytes.data()});
        return true;
    }
    case RecordType::ReplaceEach: {
        const auto inserted = static_cast<std::int64_t>(record.bytes.size());
        const std::vector<std::int32_t> offsets = ReplaceEachOffsets(record);
        // All or nothing: each must fit the bytes as the ones before leave them.
        std::int64_t size = m_size;
        // Follows only the size through the replacements. With 10 bytes, count 3 and 1 byte
        // inserted, offsets 0 and 4 fit and leave 8 and then 6 bytes; a third at 6 would need 9
        // and refuses the whole record.
        for (const std::int32_t at : offsets) {
            if (at + count > size)
                return false;
            size += inserted - count;
            if (size > std::numeric_limits<std::int32_t>::max())
                return false;
        }
        for (const std::int32_t at : offsets) {
            Erase(at, count);
            Insert(at, Piece{Piece::Bytes, 0, inserted, 0, record.bytes.data()});
        }
        return true;
    }
    }
    return false;
}

JournalReplay ReplayRecords(std::span<const std::uint8_t> records, std::int32_t baseSize, std::size_t& applied,
                            bool& damaged)
{
    JournalReplay replay(baseSize);
    ApplyRecords(replay, records, applied, damaged);
    return replay;
}

bool JournalReplay::Materialize(ByteBuffer buffer) const
{
    const std::int64_t base = buffer.size;
    const std::int64_t size = m_size;
    // Room is added behind the base, so its runs still lie at their `from` when they are moved,
    // and every destination is inside the block.
    if (size > base && !buffer.bytes.Insert(base, size - base, 0))
        return false;
    if (buffer.bytes.HasBlock()) {
        std::uint8_t* data = buffer.bytes.Whole().data();
        // The base's runs keep their order, so those going towards the start
        // can move first to last, and those going towards the end last to
        // first, without one overwriting another before it has moved.
        std::int64_t dest = 0;
        // dest runs on through the three passes: the first leaves it at the full size, the second
        // counts it back to 0 for the third. With 4 bytes inserted at 2 in a base of 10, the run
        // from 2 moves to 6 in the second pass; it overlaps its own destination, hence memmove.
        for (const Chunk& chunk : m_chunks)
            for (const Piece& p : chunk.pieces) {
                if (p.kind == Piece::Base && dest < p.from)
                    std::memmove(data + dest, data + p.from, static_cast<std::size_t>(p.length));
                dest += p.length;
            }
        for (auto chunk = m_chunks.rbegin(); chunk != m_chunks.rend(); ++chunk)
            for (auto p = chunk->pieces.rbegin(); p != chunk->pieces.rend(); ++p) {
                dest -= p->length;
                if (p->kind == Piece::Base && dest > p->from)
                    std::memmove(data + dest, data + p->from, static_cast<std::size_t>(p->length));
            }
        // The records' bytes and fills go in last, since their places may have held base bytes
        // that were yet to be moved.
        for (const Chunk& chunk : m_chunks)
            for (const Piece& p : chunk.pieces) {
                if (p.kind == Piece::Bytes)
                    std::memcpy(data + dest, p.bytes, static_cast<std::size_t>(p.length));
                else if (p.kind == Piece::Fill)
                    std::memset(data + dest, p.fill, static_cast<std::size_t>(p.length));
                dest += p.length;
            }
    }
    // The tail is cut only now, as it may have been the source of a run moved above.
    if (size < base)
        buffer.bytes.Erase(size, base - size);
    buffer.size = static_cast<std::int32_t>(size);
    return true;
}

std::optional<MovableBlock> JournalReplay::Build(const BaseReader& readBase) const
{
    auto block = MovableBlock::Alloc(static_cast<std::int32_t>(m_size));
    if (!block)
        return std::nullopt;
    // A flat list with each piece's destination, so that a thread can start at any piece without
    // adding up the lengths before it.
    struct Placed {
        const Piece* piece;
        std::int64_t dest;
    };
    std::vector<Placed> placed;
    std::int64_t dest = 0;
    for (const Chunk& chunk : m_chunks)
        for (const Piece& p : chunk.pieces) {
            placed.push_back({&p, dest});
            dest += p.length;
        }
    // Reading is most of the work, and the runs land in places of their
    // own: a few threads share it, each taking an equal share of the bytes.
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::atomic<bool> failed = false;
    {
        MovableBlock::Lock lock(*block);
        std::uint8_t* data = lock.Bytes().data();
        const auto fill = [&](std::size_t from, std::size_t to) {
            // A thread's share can be empty, and from may then be one past the last piece.
            if (from < to) {
                // The fresh pages in one go, as a load takes them, not one fault at a time.
                const auto page = static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
                // Rounded down to a page: with pages of 4096, destination 10000 starts at 8192.
                // The result of madvise is not looked at, because without it the pages are faulted
                // in as they are written.
                const std::int64_t first = placed[from].dest / page * page;
                const std::int64_t last = to < placed.size() ? placed[to].dest : m_size;
                if (last > first)
                    madvise(data + first, static_cast<std::size_t>(last - first), MADV_POPULATE_WRITE);
            }
            // After a failed read the other threads stop before their next piece; a read under way
            // is not interrupted.
            for (std::size_t i = from; i < to && !failed; ++i) {
                const Piece& p = *placed[i].piece;
                const auto length = static_cast<std::size_t>(p.length);
                std::uint8_t* at = data + placed[i].dest;
                if (p.kind == Piece::Base && !readBase(p.from, {at, length}))
                    failed = true;
                else if (p.kind == Piece::Bytes)
                    std::memcpy(at, p.bytes, length);
                else if (p.kind == Piece::Fill && p.fill != 0)
                    std::memset(at, p.fill, length);
            }
        };
        std::vector<std::thread> workers;
        std::size_t start = 0;
        for (std::size_t t = 1; t <= threads; ++t) {
            // Pieces are not split: each goes to the thread in whose share it starts. Of 1000
            // bytes and four threads the shares end at 250, 500, 750 and 1000, so a piece of 400
            // at 240 is wholly the first thread's. The last share runs on the calling thread.
            const std::int64_t share = m_size * static_cast<std::int64_t>(t) / static_cast<std::int64_t>(threads);
            std::size_t end = start;
            while (end < placed.size() && placed[end].dest < share)
                ++end;
            if (t == threads)
                end = placed.size();
            if (t == threads)
                fill(start, end);
            else
                workers.emplace_back(fill, start, end);
            start = end;
        }
        // The threads use locals of this function and the locked bytes by reference, so they must
        // end before the lock does.
        for (std::thread& worker : workers)
            worker.join();
    }
    if (failed)
        return std::nullopt;
    return block;
}
