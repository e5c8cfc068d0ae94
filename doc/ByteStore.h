// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileSource.h"
#include "platform/MovableBlock.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

// The bytes of a document: the one way every reader and writer reaches them.
//
// They are held whole in one block with a gap in it: the bytes before the
// gap at the start of the block, those after it at the end. An insertion or
// deletion first moves the gap to where it happens and then changes only the
// gap's edge, so a run of them at one place (typing, a held key, undoing a
// typed run) costs what it changes, and moving the gap costs the distance
// from the last edit. Readers of a few bytes read around the gap (Read,
// ForEachPiece); a caller that needs all the bytes in one run gets them from
// Whole(), which closes the gap towards the nearer end of the block: after a
// run of typing that moves the bytes typed over, once, and nothing until the
// next edit in the middle. The gap at either end leaves the bytes in one run. A loaded file leaves room in front (see
// RoomInFront), so the first insertion at its start moves nothing either.
//
// The gap's bytes count against no allocation limit: each insertion claims
// its bytes from it as if the block grew by them, and fails as that would.
//
// Offsets are 64-bit; a block holds at most 2^31 - 1 bytes, the callers keep
// the document's own largest size. REQUIRES of every range below:
// 0 <= offset, 0 <= length, offset + length <= Size().
//
// A large store (made from a FileSource) holds no block: its bytes come from
// the file as they are read, through a small cache, and its overwrites are
// kept as disjoint changed ranges laid over the file's bytes. Its size is
// the file's when it was opened; Insert fails, and Erase, Run and Whole are
// not for it. Bytes the file no longer has read as zeros and set Gone().
class ByteStore {
public:
    // No bytes, and no block until the first insertion.
    ByteStore() = default;
    // Takes the bytes of `block` from `front` to its end; those before
    // `front` become room for insertions there.
    ByteStore(MovableBlock block, std::int32_t front);
    // The bytes of `source`, read on demand.
    explicit ByteStore(std::shared_ptr<const FileSource> source);

    std::int64_t Size() const { return m_capacity - (m_gapEnd - m_gapStart); }
    // Whether there are bytes to read: a new document has none.
    bool HasBlock() const { return m_block.has_value() || m_source; }
    bool IsLarge() const { return m_source != nullptr; }

    // The room a file of `size` bytes is best read with in front of it.
    static std::int32_t RoomInFront(std::int64_t size);

    // Copies out.size() bytes from offset into out.
    void Read(std::int64_t offset, std::span<std::uint8_t> out) const;
    std::uint8_t At(std::int64_t offset) const;
    // Calls visit(std::span<const std::uint8_t>) for each contiguous piece of
    // the range, in order; an empty range calls it never. A visit that
    // returns a bool stops the pieces with false.
    // A large store's pieces are read into a buffer of at most kLargePiece bytes.
    static constexpr std::int64_t kLargePiece = std::int64_t{4} << 20;
    template <class Visit>
    void ForEachPiece(std::int64_t offset, std::int64_t length, Visit&& visit) const
    {
        if (!m_source) {
            for (const std::span<std::uint8_t> piece : Pieces(offset, length))
                if (!piece.empty() && !Visited(visit, piece))
                    return;
            return;
        }
        // The buffer is reused unless a visit reads pieces itself.
        std::vector<std::uint8_t> own;
        std::vector<std::uint8_t>& buffer = m_pieceBusy ? own : m_pieceBuffer;
        const bool held = !m_pieceBusy;
        m_pieceBusy = true;
        buffer.resize(static_cast<std::size_t>(std::min(length, kLargePiece)));
        for (std::int64_t at = offset; at < offset + length;) {
            const auto piece = std::span(buffer).first(static_cast<std::size_t>(std::min(kLargePiece, offset + length - at)));
            ReadLarge(at, piece);
            at += static_cast<std::int64_t>(piece.size());
            if (!Visited(visit, piece))
                break;
        }
        if (held)
            m_pieceBusy = false;
    }

    // Of a large store: the changed ranges in order, each as
    // visit(std::int64_t offset, std::span<const std::uint8_t> bytes); the
    // file they lie over; and the save that wrote them to that file.
    template <class Visit>
    void ForEachChange(Visit&& visit) const
    {
        for (const auto& [at, bytes] : m_changes)
            visit(at, std::span<const std::uint8_t>(bytes));
    }
    const std::shared_ptr<const FileSource>& Source() const { return m_source; }
    void ChangesSaved();
    // Whether a read met the end of a file that another program made shorter.
    bool Gone() const { return m_gone; }

    void Overwrite(std::int64_t offset, std::span<const std::uint8_t> bytes);
    void Fill(std::int64_t offset, std::int64_t length, std::uint8_t value);

    // Inserts count bytes of fill before the byte at offset (0 <= offset <=
    // Size()). False, with nothing changed, when the memory cannot be had or
    // the block would pass 2^31 - 1 bytes.
    bool Insert(std::int64_t offset, std::int64_t count, std::uint8_t fill);
    // Removes the range. Never fails. REQUIRES: not a large store.
    void Erase(std::int64_t offset, std::int64_t length);

    // The range in one run that stays valid until the next Insert or Erase.
    // When the gap lies inside the range it moves to the nearer edge, which
    // moves fewer bytes than the range holds; else nothing moves.
    // REQUIRES: not a large store.
    std::span<std::uint8_t> Run(std::int64_t offset, std::int64_t length);
    // All the bytes in one run: Run(0, Size()).
    std::span<std::uint8_t> Whole() { return Run(0, Size()); }

private:
    template <class Visit>
    static bool Visited(Visit& visit, std::span<const std::uint8_t> piece)
    {
        if constexpr (std::is_same_v<decltype(visit(piece)), bool>)
            return visit(piece);
        visit(piece);
        return true;
    }
    // The range as it lies in the block: the part before the gap, the part after.
    std::array<std::span<std::uint8_t>, 2> Pieces(std::int64_t offset, std::int64_t length) const;
    std::uint8_t* Data() const;
    void MoveGap(std::int64_t to);
    // Makes the gap at least `count` bytes, with spare room for more.
    bool Grow(std::int64_t count);
    // Gives back most of a gap that deletions made much larger than needed.
    void Shrink();

    // REQUIRES: a large store.
    void ReadLarge(std::int64_t offset, std::span<std::uint8_t> out) const;
    void ReadFile(std::int64_t offset, std::span<std::uint8_t> out) const;
    void Change(std::int64_t offset, std::int64_t length, const std::uint8_t* bytes, std::uint8_t fill);

    std::optional<MovableBlock> m_block;
    // A large store: its file, a few blocks of it last read, and its changes.
    struct CacheBlock {
        std::int64_t start = -1;
        std::uint64_t used = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::shared_ptr<const FileSource> m_source;
    mutable std::vector<CacheBlock> m_cache;
    mutable std::uint64_t m_cacheClock = 0;
    mutable std::vector<std::uint8_t> m_pieceBuffer;
    mutable bool m_pieceBusy = false;
    mutable bool m_gone = false;
    std::map<std::int64_t, std::vector<std::uint8_t>> m_changes;
    std::int64_t m_capacity = 0;  // the block's size
    std::int64_t m_gapStart = 0;
    std::int64_t m_gapEnd = 0;
};
