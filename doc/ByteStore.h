// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MovableBlock.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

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
class ByteStore {
public:
    // No bytes, and no block until the first insertion.
    ByteStore() = default;
    // Takes the bytes of `block` from `front` to its end; those before
    // `front` become room for insertions there.
    ByteStore(MovableBlock block, std::int32_t front);

    std::int64_t Size() const { return m_capacity - (m_gapEnd - m_gapStart); }
    // Whether there is a block at all: a new document has none.
    bool HasBlock() const { return m_block.has_value(); }

    // The room a file of `size` bytes is best read with in front of it.
    static std::int32_t RoomInFront(std::int64_t size);

    // Copies out.size() bytes from offset into out.
    void Read(std::int64_t offset, std::span<std::uint8_t> out) const;
    std::uint8_t At(std::int64_t offset) const;
    // Calls visit(std::span<const std::uint8_t>) for each contiguous piece of
    // the range, in order; an empty range calls it never.
    template <class Visit>
    void ForEachPiece(std::int64_t offset, std::int64_t length, Visit&& visit) const
    {
        for (const std::span<std::uint8_t> piece : Pieces(offset, length))
            if (!piece.empty())
                visit(std::span<const std::uint8_t>(piece));
    }

    void Overwrite(std::int64_t offset, std::span<const std::uint8_t> bytes);
    void Fill(std::int64_t offset, std::int64_t length, std::uint8_t value);

    // Inserts count bytes of fill before the byte at offset (0 <= offset <=
    // Size()). False, with nothing changed, when the memory cannot be had or
    // the block would pass 2^31 - 1 bytes.
    bool Insert(std::int64_t offset, std::int64_t count, std::uint8_t fill);
    // Removes the range. Never fails.
    void Erase(std::int64_t offset, std::int64_t length);

    // The range in one run that stays valid until the next Insert or Erase.
    // When the gap lies inside the range it moves to the nearer edge, which
    // moves fewer bytes than the range holds; else nothing moves.
    std::span<std::uint8_t> Run(std::int64_t offset, std::int64_t length);
    // All the bytes in one run: Run(0, Size()).
    std::span<std::uint8_t> Whole() { return Run(0, Size()); }

private:
    // The range as it lies in the block: the part before the gap, the part after.
    std::array<std::span<std::uint8_t>, 2> Pieces(std::int64_t offset, std::int64_t length) const;
    std::uint8_t* Data() const;
    void MoveGap(std::int64_t to);
    // Makes the gap at least `count` bytes, with spare room for more.
    bool Grow(std::int64_t count);
    // Gives back most of a gap that deletions made much larger than needed.
    void Shrink();

    std::optional<MovableBlock> m_block;
    std::int64_t m_capacity = 0;  // the block's size
    std::int64_t m_gapStart = 0;
    std::int64_t m_gapEnd = 0;
};
