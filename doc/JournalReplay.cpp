#include "doc/JournalReplay.h"

#include <cstring>
#include <limits>

namespace {

// Pieces per chunk: finding an offset walks the chunks, then one chunk.
constexpr std::size_t kChunkPieces = 512;

} // namespace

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

JournalReplay::JournalReplay(std::int32_t baseSize)
{
    if (baseSize > 0)
        Insert(0, Piece{Piece::Base, 0, baseSize, 0, nullptr});
}

JournalReplay::Pos JournalReplay::Split(std::int64_t offset)
{
    std::size_t c = 0;
    std::int64_t at = 0;
    while (c < m_chunks.size() && at + m_chunks[c].length <= offset)
        at += m_chunks[c++].length;
    if (c == m_chunks.size())
        return {c, 0};
    auto& pieces = m_chunks[c].pieces;
    std::size_t i = 0;
    while (at + pieces[i].length <= offset)
        at += pieces[i++].length;
    if (at == offset)
        return {c, i};
    const Piece whole = pieces[i];
    const std::int64_t skip = offset - at;
    pieces[i] = whole.Part(0, skip);
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(i + 1), whole.Part(skip, whole.length - skip));
    return {c, i + 1};
}

void JournalReplay::Insert(std::int64_t offset, const Piece& piece)
{
    if (piece.length == 0)
        return;
    Pos pos = Split(offset);
    if (pos.chunk == m_chunks.size()) {
        if (m_chunks.empty())
            m_chunks.emplace_back();
        pos = {m_chunks.size() - 1, m_chunks.back().pieces.size()};
    }
    Chunk& chunk = m_chunks[pos.chunk];
    chunk.pieces.insert(chunk.pieces.begin() + static_cast<std::ptrdiff_t>(pos.piece), piece);
    chunk.length += piece.length;
    m_size += piece.length;
    if (chunk.pieces.size() < 2 * kChunkPieces)
        return;
    Chunk upper;
    upper.pieces.assign(chunk.pieces.begin() + kChunkPieces, chunk.pieces.end());
    chunk.pieces.resize(kChunkPieces);
    for (const Piece& p : upper.pieces)
        upper.length += p.length;
    chunk.length -= upper.length;
    m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(pos.chunk + 1), std::move(upper));
}

void JournalReplay::Erase(std::int64_t offset, std::int64_t count)
{
    if (count == 0)
        return;
    // The end first: splitting at the start then leaves that boundary in place.
    Split(offset + count);
    Pos pos = Split(offset);
    std::int64_t left = count;
    while (left > 0) {
        Chunk& chunk = m_chunks[pos.chunk];
        std::size_t end = pos.piece;
        std::int64_t removed = 0;
        while (end < chunk.pieces.size() && removed < left)
            removed += chunk.pieces[end++].length;
        chunk.pieces.erase(chunk.pieces.begin() + static_cast<std::ptrdiff_t>(pos.piece),
                           chunk.pieces.begin() + static_cast<std::ptrdiff_t>(end));
        chunk.length -= removed;
        left -= removed;
        m_size -= removed;
        if (chunk.pieces.empty()) {
            m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(pos.chunk));
        } else {
            ++pos.chunk;
            pos.piece = 0;
        }
    }
}

bool JournalReplay::Apply(const JournalRecord& record)
{
    const std::int64_t offset = record.offset;
    const std::int64_t count = record.count;
    switch (record.type) {
    case RecordType::Overwrite:
        if (offset + count > m_size)
            return false;
        Erase(offset, count);
        Insert(offset, Piece{Piece::Bytes, 0, count, 0, record.bytes.data()});
        return true;
    case RecordType::Insert:
    case RecordType::InsertFill:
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
    }
    return false;
}

bool JournalReplay::Materialize(ByteBuffer buffer) const
{
    const std::int64_t base = buffer.size;
    const std::int64_t size = m_size;
    if (size > base) {
        if (!buffer.block)
            buffer.block = MovableBlock::Alloc(static_cast<std::int32_t>(size));
        else if (!buffer.block->Resize(static_cast<std::int32_t>(size)))
            return false;
        if (!buffer.block)
            return false;
    }
    if (buffer.block) {
        MovableBlock::Lock lock(*buffer.block);
        std::uint8_t* data = lock.Bytes().data();
        // The base's runs keep their order, so those going towards the start
        // can move first to last, and those going towards the end last to
        // first, without one overwriting another before it has moved.
        std::int64_t dest = 0;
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
        for (const Chunk& chunk : m_chunks)
            for (const Piece& p : chunk.pieces) {
                if (p.kind == Piece::Bytes)
                    std::memcpy(data + dest, p.bytes, static_cast<std::size_t>(p.length));
                else if (p.kind == Piece::Fill)
                    std::memset(data + dest, p.fill, static_cast<std::size_t>(p.length));
                dest += p.length;
            }
    }
    if (size < base)
        buffer.block->Resize(static_cast<std::int32_t>(size));
    buffer.size = static_cast<std::int32_t>(size);
    return true;
}
