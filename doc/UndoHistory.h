// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "doc/ByteStore.h"
#include "platform/MovableBlock.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The kinds of change a history record describes (there is no kind 3).
enum : int { UNDO_BYTE = 0, UNDO_INSERT = 1, UNDO_DELETE = 2, UNDO_BLOCK = 4 };

// Which contents a document's bytes have. Every change gives them a number
// never given before, and reverting a change from the contents it left gives
// back the number they had before it, so two equal numbers mean equal bytes
// whichever views made and reverted the changes in between.
struct ContentState {
    std::uint64_t current = 0;
    std::uint64_t last = 0;  // the highest number given so far

    // The bytes changed in a way no record reverts to a known number.
    std::uint64_t Changed() { return current = ++last; }
};

// One change that was made; applying the record reverts it.
struct UNDOREC {
    std::int64_t offset = 0;             // where the change starts
    std::uint8_t value = 0;              // UNDO_BYTE: the byte before the change
    std::optional<MovableBlock> saved;   // UNDO_DELETE: the removed bytes; UNDO_BLOCK: the overwritten ones
    int kind = UNDO_BYTE;
    std::int64_t length = 0;             // bytes changed; unused by UNDO_BYTE
    std::uint64_t before = 0;            // the contents the change went from
    std::uint64_t after = 0;             // and the contents it left
};

constexpr int kHistorySize = 100;
using UndoHistory = std::array<UNDOREC, kHistorySize>;

// Appends rec to the `count` records of history. A full history first drops
// its oldest record, with its saved bytes. Returns true when one was dropped.
bool AppendRecord(UndoHistory& history, std::int32_t& count, UNDOREC rec);

// Takes the last record off. REQUIRES: count > 0.
UNDOREC TakeLastRecord(UndoHistory& history, std::int32_t& count);

// A record of a change about to be made at offset in bytes. UNDO_DELETE and
// UNDO_BLOCK copy `length` bytes from offset; nullopt when there is no memory
// for the copy, or the run does not lie within the bytes.
std::optional<UNDOREC> MakeRecord(const ByteStore& bytes, std::int64_t offset, std::int64_t length, int kind);
UNDOREC MakeByteRecord(std::int64_t offset, std::uint8_t value);

// Keeps the `count` records of a history on their bytes after a change made
// elsewhere: `delta` bytes inserted before the byte at offset (delta > 0),
// or -delta bytes removed from offset (delta < 0). The last record lies in
// the bytes as they are, each earlier one in the bytes as the later ones'
// reverts leave them, so the change is carried down the history record by
// record. A record whose bytes the change removes, or whose run an
// insertion splits, is dropped with every record older than it, as a full
// history drops its oldest. Returns true when records were dropped.
bool ShiftHistory(UndoHistory& history, std::int32_t& count, std::int64_t offset, std::int64_t delta);

// Whether applying rec to a document of `size` bytes stays inside its bytes.
// Records made before changes elsewhere may not.
bool RecordFits(const UNDOREC& rec, std::int64_t size);

// The largest size a document may have: 2^31 - 1 bytes.
std::int64_t MaxDocumentSize();
// Test seam: a smaller largest size, so tests reach it without gigabytes.
void SetMaxDocumentSize(std::int64_t size);
// Whether a document of `size` bytes that grows by `growth` stays within it.
bool SizeFits(std::int64_t size, std::int64_t growth);

// The bytes of a document and its size, which follows theirs.
struct ByteBuffer {
    ByteStore& bytes;
    std::int64_t& size;
};

// Inserts count bytes of fill before the byte at offset. False, with nothing
// changed, when there is no memory for them or the size would pass the
// largest. REQUIRES: 0 <= offset <= size, count >= 0.
bool InsertBytes(ByteBuffer buffer, std::int64_t offset, std::int64_t count, std::uint8_t fill);

// Removes count bytes from offset. REQUIRES: 0 <= offset, count >= 0, offset + count <= size.
void DeleteBytes(ByteBuffer buffer, std::int64_t offset, std::int64_t count);

// Puts newCount bytes of fill in the place of the count bytes at offset.
// False, with nothing changed, when there is no memory to grow or the size
// would pass the largest.
// REQUIRES: 0 <= offset, count >= 0, offset + count <= size, newCount >= 0.
bool ReplaceBytes(ByteBuffer buffer, std::int64_t offset, std::int64_t count, std::int64_t newCount,
                  std::uint8_t fill);

enum class ApplyStatus {
    Applied,   // the change is reverted; `reverse` reverts the revert
    Stale,     // the record no longer lies inside the bytes: nothing changed
    NoMemory,  // no memory to grow the block or to copy bytes: nothing changed
};
struct ApplyOutcome {
    ApplyStatus status;
    UNDOREC reverse;
};

// Reverts the change rec describes, and gives the record of that reverting
// change. Nothing changes unless the outcome is Applied; rec itself is left
// as it was, so a caller can keep it for a later try.
ApplyOutcome ApplyRecord(ByteBuffer buffer, UNDOREC& rec);

struct StepOutcome {
    ApplyStatus status;
    int kind = UNDO_BYTE;       // of the record taken
    std::int64_t offset = 0;
    std::int64_t length = 0;
    bool dropped = false;       // `to` was full and lost its oldest record
};

// One Undo (from = undo, to = redo) or Redo (the other way round): takes the
// last record of `from`, applies it and appends the reverting record to `to`.
// A stale record is dropped; one that wants memory that cannot be had is put
// back for a later try. `content` follows: back to the record's `before`
// when the bytes stand where the change left them, else a new number.
// REQUIRES: nFrom > 0.
StepOutcome StepHistory(UndoHistory& from, std::int32_t& nFrom, UndoHistory& to, std::int32_t& nTo,
                        ByteBuffer buffer, ContentState& content);
