// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/ReplaceAll.h"

#include "search/FindPattern.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The removed bytes of the replacements whose records the history keeps,
// in blocks taken before anything changes, so no record can fail later.
class RecordRing {
public:
    // Takes one block of n bytes per slot up front; if any is refused, the result is nullopt and
    // the caller gives up while the bytes are still untouched.
    static std::optional<RecordRing> Make(std::int64_t n, bool sameLength)
    {
        RecordRing ring;
        ring.m_sameLength = sameLength;
        // A replacement of another length makes two records, so half as many replacements fill the
        // history.
        const int slots = sameLength ? kHistorySize : kHistorySize / 2;
        for (int i = 0; i < slots; ++i) {
            auto block = MovableBlock::Alloc(n);
            if (!block)
                return std::nullopt;
            ring.m_blocks.push_back(std::move(*block));
        }
        ring.m_offsets.resize(static_cast<std::size_t>(slots));
        return ring;
    }

    // Keeps the n bytes a replacement at offset removes: `front` then `back`.
    void Push(std::int64_t offset, std::span<const std::uint8_t> front, std::span<const std::uint8_t> back = {})
    {
        // Wraps round onto the oldest entry once the slots are full: with 3 slots, the fourth
        // replacement (m_count 3) reuses slot 0. The two spans together must hold exactly the n
        // bytes the block was sized for.
        const auto slot = static_cast<std::size_t>(m_count++ % static_cast<std::int64_t>(m_blocks.size()));
        m_offsets[slot] = offset;
        MovableBlock::Lock lock(m_blocks[slot]);
        std::copy(back.begin(), back.end(), std::copy(front.begin(), front.end(), lock.Bytes().begin()));
    }

    std::int64_t Count() const { return m_count; }

    // Moves the saved blocks into the outcome, so it can be called once, after the last Push. The
    // totals count every replacement, also those whose bytes were overwritten in the ring.
    void TakeRecords(ReplaceAllOutcome& out, std::int64_t replaceLength)
    {
        const auto slots = static_cast<std::int64_t>(m_blocks.size());
        out.replacements = m_count;
        out.recordsMade = m_sameLength ? m_count : 2 * m_count;
        // Starts at the oldest replacement still held: after 5 replacements in 3 slots, k runs 2,
        // 3, 4 and reads slots 2, 0, 1.
        for (std::int64_t k = std::max<std::int64_t>(m_count - slots, 0); k < m_count; ++k) {
            const auto slot = static_cast<std::size_t>(k % slots);
            UNDOREC removed;
            removed.offset = m_offsets[slot];
            // Read before the block is moved from below.
            removed.length = m_blocks[slot].Size();
            removed.kind = m_sameLength ? UNDO_BLOCK : UNDO_DELETE;
            removed.saved = std::move(m_blocks[slot]);
            out.records.push_back(std::move(removed));
            if (!m_sameLength) {
                // The insertion comes after its deletion, as the two changes would happen, so
                // undoing from the end takes the new bytes out first.
                UNDOREC inserted;
                inserted.offset = m_offsets[slot];
                inserted.length = replaceLength;
                inserted.kind = UNDO_INSERT;
                out.records.push_back(std::move(inserted));
            }
        }
    }

private:
    RecordRing() = default;
    std::vector<MovableBlock> m_blocks;
    std::vector<std::int64_t> m_offsets;
    std::int64_t m_count = 0;
    bool m_sameLength = false;
};

// Bytes that grow at the front, kept at the end of their storage.
class FrontBuffer {
public:
    std::span<const std::uint8_t> Bytes() const { return {m_bytes.data() + m_front, m_bytes.size() - m_front}; }
    std::size_t Size() const { return m_bytes.size() - m_front; }
    // Forgets the first bytes, whose room the next Prepend can use; count must not exceed Size().
    void Drop(std::size_t count) { m_front += count; }
    // Makes spans from an earlier Bytes() stale, and must not be given bytes of this buffer:
    // growing frees the old storage before they are copied.
    void Prepend(std::span<const std::uint8_t> bytes)
    {
        if (bytes.size() > m_front) {
            const std::size_t size = Size();
            // Doubling keeps the cost of many small prepends in proportion to the bytes added.
            // Prepending 5 bytes to a full buffer of 10 gives 2 * 15 + 4096 = 4126 bytes of
            // storage, with the live ones at its end.
            std::vector<std::uint8_t> grown(2 * (size + bytes.size()) + 4096);
            std::copy(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_front), m_bytes.end(),
                      grown.end() - static_cast<std::ptrdiff_t>(size));
            m_front = grown.size() - size;
            m_bytes = std::move(grown);
        }
        m_front -= bytes.size();
        std::copy(bytes.begin(), bytes.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_front));
    }

private:
    std::vector<std::uint8_t> m_bytes;
    // Index of the first live byte; everything before it is free room.
    std::size_t m_front = 0;
};

// What the three ways of replacing share. It holds references, so the request and step must
// outlive it; n and r are the lengths of the find and replace patterns.
struct Pass {
    const ReplaceAllRequest& request;
    const std::function<void(std::int64_t)>& step;
    std::int64_t n;
    std::int64_t r;

    std::int64_t Find(const std::uint8_t* data, std::int64_t size, std::int64_t start) const
    {
        return FindPattern(request.find.data(), n, data, size, request.direction, request.ignoreCase, start);
    }

    // Same length: the bytes change in place, and the search runs over them as they are.
    std::optional<ReplaceAllOutcome> InPlace(ByteBuffer buffer, std::int64_t q, RecordRing& ring) const
    {
        // The first q is the caret, which is replaced without being compared with the pattern.
        std::int64_t last = q;
        std::uint8_t* data = buffer.bytes.Whole().data();
        for (; q >= 0; q = Find(data, buffer.size, request.direction == 0 ? q + n : q - 1)) {
            // The old bytes must be saved before the copy below overwrites them.
            ring.Push(q, {data + q, static_cast<std::size_t>(n)});
            step(q);
            std::copy(request.replace.begin(), request.replace.end(), data + q);
            last = q;
        }
        return Finish(ring, last);
    }

    // Down: no match after a replacement reaches into it, so the matches are
    // those of the bytes as they are; the bytes then move once, towards
    // their new places.
    std::optional<ReplaceAllOutcome> Down(ByteBuffer buffer, std::int64_t q, RecordRing& ring) const
    {
        const std::int64_t size = buffer.size;
        const std::int64_t shift = r - n;
        // Match starts in the old bytes, ascending and not overlapping.
        std::vector<std::int64_t> at;
        std::int64_t stoppedAt = -1;
        {
            const std::uint8_t* data = buffer.bytes.Whole().data();
            for (; q >= 0; q = Find(data, size, q + n)) {
                // Where the match would stand had the earlier replacements been made: with n = 2
                // and r = 3, a third match at old offset 10 is reported at 12.
                const std::int64_t now = q + shift * static_cast<std::int64_t>(at.size());
                if (!SizeFits(size, shift * static_cast<std::int64_t>(at.size() + 1))) {
                    stoppedAt = static_cast<std::int64_t>(now);
                    break;
                }
                ring.Push(static_cast<std::int64_t>(now), {data + q, static_cast<std::size_t>(n)});
                step(static_cast<std::int64_t>(now));
                at.push_back(q);
            }
        }
        const std::int64_t count = static_cast<std::int64_t>(at.size());
        // The caret itself is always tried, so an empty list means that its replacement did not
        // fit.
        if (count == 0)
            return Stopped(stoppedAt);
        const std::int64_t newSize = size + shift * count;
        // The room is added at the end before any byte moves, so a refusal still leaves the old
        // contents.
        if (shift > 0 && !buffer.bytes.Insert(size, newSize - size, 0))
            return std::nullopt;
        {
            // Fetched again, because Insert may have come in between.
            std::uint8_t* data = buffer.bytes.Whole().data();
            const auto match = [&](std::int64_t k) { return k < count ? at[static_cast<std::size_t>(k)] : size; };
            // The bytes between match k and the next one, and then match k's replacement.
            const auto place = [&](std::int64_t k) {
                // With n = 2, r = 3 and matches at 0 and 5 of 8 bytes, bytes 2 to 4 move by 1 and
                // byte 7 by 2, to 9; the replacements land at 0 and 6.
                const std::int64_t from = match(k) + n;
                // Adjacent matches leave no gap, nor does a last match that ends at the end of the
                // bytes.
                if (const std::int64_t gap = match(k + 1) - from; gap > 0)
                    std::memmove(data + from + shift * (k + 1), data + from, static_cast<std::size_t>(gap));
            };
            const auto put = [&](std::int64_t k) {
                std::copy(request.replace.begin(), request.replace.end(), data + match(k) + shift * k);
            };
            // Growing moves the last bytes first, shrinking the first.
            if (shift > 0) {
                // Going backwards, writes stay at or after match k, so the gaps before it are
                // still intact. The gap must move before put, whose longer replacement would run
                // over its first bytes.
                for (std::int64_t k = count - 1; k >= 0; --k) {
                    place(k);
                    put(k);
                }
            } else {
                // Going forwards, what is written ends before match k + 1, so no later gap is
                // overwritten before it has moved.
                for (std::int64_t k = 0; k < count; ++k) {
                    put(k);
                    place(k);
                }
            }
        }
        if (shift < 0)
            buffer.bytes.Erase(newSize, size - newSize);
        buffer.size = static_cast<std::int64_t>(newSize);
        return Finish(ring, static_cast<std::int64_t>(at.back() + shift * (count - 1)), stoppedAt);
    }

    // Up: the bytes before the last replacement are still the old ones, and
    // all after it is built apart, so a match that runs into replacements
    // is seen as the bytes then were. Nothing changes before the end.
    std::optional<ReplaceAllOutcome> Up(ByteBuffer buffer, std::int64_t q, RecordRing& ring) const
    {
        // The bytes are old[0, c) followed by `after`.
        std::int64_t c = buffer.size;
        // Holds the new bytes from offset c on, and starts empty with c at the old end.
        FrontBuffer after;
        std::int64_t stoppedAt = -1;
        {
            const std::uint8_t* old = buffer.bytes.Whole().data();
            while (q >= 0) {
                // Matches lie before the replacements made, so q stays where it is.
                if (!SizeFits(c, static_cast<std::int64_t>(after.Size()) + r - n)) {
                    stoppedAt = q;
                    break;
                }
                // With c = 10, n = 4 and q = 8, two removed bytes are old and the other two are
                // the first of `after`.
                const std::int64_t own = std::min(c, q + n) - q;  // removed bytes still old
                const auto tail = after.Bytes();
                // Must come before Drop and Prepend, which change the bytes that `tail` views.
                ring.Push(q, {old + q, static_cast<std::size_t>(own)}, tail.first(static_cast<std::size_t>(n - own)));
                step(q);
                if (own == n)
                    after.Prepend({old + q + n, static_cast<std::size_t>(c - q - n)});
                else
                    after.Drop(static_cast<std::size_t>(n - own));
                after.Prepend(request.replace);
                c = q;
                // Matches that run into `after` start in the last n - 1 old bytes.
                std::uint8_t window[2 * 256];
                // With n = 4 and c = 10 the window holds old bytes 7 to 9 and up to 3 of `after`.
                // Patterns of at most 256 bytes need at most 510 bytes here.
                const std::int64_t from = std::max<std::int64_t>(c - (n - 1), 0);
                const auto head =
                    after.Bytes().first(std::min<std::size_t>(after.Size(), static_cast<std::size_t>(n - 1)));
                std::copy(head.begin(), head.end(), std::copy(old + from, old + c, window));
                const std::int64_t inWindow =
                    Find(window, static_cast<std::int64_t>(c - from + head.size()), c - 1 - from);
                // The window goes first because its matches start later than those wholly in the
                // old bytes, and Up takes the latest start.
                q = inWindow >= 0 ? from + inWindow : Find(old, c, c - 1);
            }
        }
        if (ring.Count() == 0)
            return Stopped(stoppedAt);
        const auto rest = after.Bytes();
        const std::int64_t newSize = c + static_cast<std::int64_t>(rest.size());
        // The last step that can be refused; the old contents are still whole here.
        if (newSize > buffer.size && !buffer.bytes.Insert(buffer.size, newSize - buffer.size, 0))
            return std::nullopt;
        // Bytes before c were never touched and already stand in their final place.
        buffer.bytes.Overwrite(c, rest);
        if (newSize < buffer.size)
            buffer.bytes.Erase(newSize, buffer.size - newSize);
        buffer.size = newSize;
        // Both offsets hold in the new bytes too, since nothing before c has moved.
        return Finish(ring, c, stoppedAt);
    }

    std::optional<ReplaceAllOutcome> Finish(RecordRing& ring, std::int64_t last, std::int64_t stoppedAt = -1) const
    {
        ReplaceAllOutcome out;
        out.last = last;
        out.stoppedAt = stoppedAt;
        ring.TakeRecords(out, r);
        return out;
    }

    // Not even the first replacement fits: nothing changes.
    static ReplaceAllOutcome Stopped(std::int64_t stoppedAt)
    {
        ReplaceAllOutcome out;
        out.stoppedAt = stoppedAt;
        return out;
    }
};

} // namespace

std::optional<ReplaceAllOutcome> ReplaceAllAtOnce(ByteBuffer buffer, const ReplaceAllRequest& request,
                                                  std::int64_t caret,
                                                  const std::function<void(std::int64_t)>& step)
{
    const auto n = static_cast<std::int64_t>(request.find.size());
    const auto r = static_cast<std::int64_t>(request.replace.size());
    // Nothing to replace is a normal outcome with zero replacements, unlike nullopt, which reports
    // lack of memory.
    if (n <= 0 || caret > buffer.size - n)
        return ReplaceAllOutcome{};
    // The ring's kind of record must agree with the choice of pass below: InPlace for equal
    // lengths, Down or Up otherwise.
    auto ring = RecordRing::Make(n, n == r);
    if (!ring)
        return std::nullopt;
    const Pass pass{request, step, n, r};
    // The match list of Down and the front buffer of Up grow as they go and can run out of memory.
    try {
        if (n == r)
            return pass.InPlace(buffer, caret, *ring);
        return request.direction == 0 ? pass.Down(buffer, caret, *ring) : pass.Up(buffer, caret, *ring);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}
