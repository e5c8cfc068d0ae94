// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/UndoHistory.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Undo records are built from the document's bytes, kept in fixed-size histories and applied back
// to the bytes, with each applied record yielding the one that reverts it. StepHistory drives
// this: it takes the newest record from one history, has ApplyRecord check it and change the
// bytes, and puts the reverse on the other history, so undo and redo share the same path.
// ShiftHistory keeps stored offsets right when bytes are inserted or removed without going through
// these records. Growth is held under one process-wide size limit.
std::int64_t g_maxDocumentSize = std::numeric_limits<std::int32_t>::max();

} // namespace

std::int64_t MaxDocumentSize() { return g_maxDocumentSize; }

void SetMaxDocumentSize(std::int64_t size) { g_maxDocumentSize = size; }

bool SizeFits(std::int64_t size, std::int64_t growth) { return size + growth <= g_maxDocumentSize; }

// Records lie oldest first. A full history gives up slot 0 to make room, and true tells the caller
// that the oldest step is gone.
bool AppendRecord(UndoHistory& history, std::int32_t& count, UNDOREC rec)
{
    bool dropped = false;
    if (count == kHistorySize) {
        std::move(history.begin() + 1, history.end(), history.begin());
        --count;
        dropped = true;
    }
    history[static_cast<std::size_t>(count++)] = std::move(rec);
    return dropped;
}

UNDOREC TakeLastRecord(UndoHistory& history, std::int32_t& count)
{
    // The slot is left as an empty record, so the history keeps no saved bytes for a step it no
    // longer counts. The count must be above zero here.
    return std::exchange(history[static_cast<std::size_t>(--count)], UNDOREC{});
}

// Only UNDO_DELETE and UNDO_BLOCK copy bytes, so only they are range-checked and can give nullopt;
// it stands for a bad range as well as for a failed allocation.
std::optional<UNDOREC> MakeRecord(const ByteStore& bytes, std::int64_t offset, std::int64_t length, int kind)
{
    UNDOREC rec;
    rec.offset = offset;
    rec.kind = kind;
    rec.length = length;
    if (kind == UNDO_DELETE || kind == UNDO_BLOCK) {
        // A block holds at most 2^31 - 1 bytes, as a small document does.
        if (offset < 0 || length < 0 || offset + length > bytes.Size()
            || length > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        rec.saved = MovableBlock::Alloc(static_cast<std::int32_t>(length));
        if (!rec.saved)
            return std::nullopt;
        MovableBlock::Lock lock(*rec.saved);
        bytes.Read(offset, lock.Bytes());
    }
    return rec;
}

UNDOREC MakeByteRecord(std::int64_t offset, std::uint8_t value)
{
    UNDOREC rec;
    rec.offset = offset;
    rec.value = value;
    rec.kind = UNDO_BYTE;
    return rec;
}

// Walks from the newest record to the oldest, because each offset is valid only in the document as
// it stood once the newer records are reverted. True means that records had to be dropped.
bool ShiftHistory(UndoHistory& history, std::int32_t& count, std::int64_t offset, std::int64_t delta)
{
    if (delta == 0)
        return false;
    std::int64_t at = offset;
    for (std::int64_t i = count - 1; i >= 0; --i) {
        UNDOREC& rec = history[static_cast<std::size_t>(i)];
        // The run the record's revert touches; UNDO_DELETE puts its bytes back between two.
        const std::int64_t start = rec.offset;
        const std::int64_t end = start + (rec.kind == UNDO_DELETE ? 0 : rec.kind == UNDO_BYTE ? 1 : rec.length);
        // For a removal, at - delta is the end of the removed run: taking 4 bytes at 10 leaves a
        // record at 14 or later intact, and it moves back by 4.
        const bool before = delta > 0 ? at <= start : at - delta <= start;
        if (before) {
            rec.offset = static_cast<std::int64_t>(start + delta);
        } else if (at < end || (delta < 0 && at < start)) {
            // The change overlaps this record, so it can't be reverted any more, nor can the older
            // ones that lie behind it. With count 5 and i 2, records 3 and 4, already adjusted,
            // move to slots 0 and 1, slots 2 to 4 are emptied and count becomes 2.
            std::move(history.begin() + i + 1, history.begin() + count, history.begin());
            for (std::int64_t k = count - i - 1; k < count; ++k)
                history[static_cast<std::size_t>(k)] = UNDOREC{};
            count -= i + 1;
            return true;
        }
        // Where the change stands once this record is reverted.
        if (!before && rec.kind == UNDO_INSERT)
            at -= rec.length;
        else if (!before && rec.kind == UNDO_DELETE)
            at += rec.length;
    }
    return false;
}

bool RecordFits(const UNDOREC& rec, std::int64_t size)
{
    const std::int64_t offset = rec.offset;
    const std::int64_t length = rec.length;
    if (offset < 0 || length < 0)
        return false;
    switch (rec.kind) {
    case UNDO_BYTE:
        return offset < size;
    case UNDO_INSERT:
        return offset + length <= size;
    case UNDO_BLOCK:
        return rec.saved && rec.saved->Size() == length && offset + length <= size;
    case UNDO_DELETE:
        // Bytes can be put back at the very end, so offset may equal size here, while UNDO_BYTE
        // needs an existing byte.
        return rec.saved && rec.saved->Size() == length && offset <= size;
    default:
        return false;
    }
}

bool InsertBytes(ByteBuffer buffer, std::int64_t offset, std::int64_t count, std::uint8_t fill)
{
    if (!SizeFits(buffer.size, count) || !buffer.bytes.Insert(offset, count, fill))
        return false;
    buffer.size += count;
    return true;
}

void DeleteBytes(ByteBuffer buffer, std::int64_t offset, std::int64_t count)
{
    buffer.bytes.Erase(offset, count);
    buffer.size -= count;
}

bool ReplaceBytes(ByteBuffer buffer, std::int64_t offset, std::int64_t count, std::int64_t newCount,
                  std::uint8_t fill)
{
    // Only the difference is inserted or removed; a growth fails before anything changed.
    if (newCount > count) {
        if (!InsertBytes(buffer, offset + count, newCount - count, fill))
            return false;
    } else if (newCount < count) {
        DeleteBytes(buffer, offset + newCount, count - newCount);
    }
    // Bytes just inserted already hold fill, so only the surviving ones are written: going from 3
    // to 5 bytes at 10 inserts two at 13 and fills 10 to 12.
    buffer.bytes.Fill(offset, std::min(count, newCount), fill);
    return true;
}

// Whatever can fail comes before the first change to the bytes, so NoMemory leaves both buffer and
// record as they were, and the step can be tried again.
ApplyOutcome ApplyRecord(ByteBuffer buffer, UNDOREC& rec)
{
    if (!RecordFits(rec, buffer.size))
        return {ApplyStatus::Stale, {}};
    const std::int64_t offset = rec.offset;
    const std::int64_t length = rec.length;
    switch (rec.kind) {
    case UNDO_BYTE: {
        UNDOREC reverse = MakeByteRecord(offset, buffer.bytes.At(offset));
        buffer.bytes.Fill(offset, 1, rec.value);
        return {ApplyStatus::Applied, std::move(reverse)};
    }
    case UNDO_INSERT: {
        std::optional<UNDOREC> reverse = MakeRecord(buffer.bytes, offset, length, UNDO_DELETE);
        if (!reverse)
            return {ApplyStatus::NoMemory, {}};
        DeleteBytes(buffer, offset, length);
        return {ApplyStatus::Applied, std::move(*reverse)};
    }
    case UNDO_DELETE: {
        // The zeros only make room and are overwritten below. A refusal by the size limit also
        // comes back as NoMemory.
        if (!InsertBytes(buffer, offset, length, 0))
            return {ApplyStatus::NoMemory, {}};
        MovableBlock::Lock from(*rec.saved);
        buffer.bytes.Overwrite(offset, from.Bytes());
        // Dereferenced unchecked because an UNDO_INSERT record saves no bytes, so MakeRecord can't
        // fail for it.
        return {ApplyStatus::Applied, *MakeRecord(buffer.bytes, offset, length, UNDO_INSERT)};
    }
    case UNDO_BLOCK: {
        auto reverse = MakeRecord(buffer.bytes, offset, length, UNDO_BLOCK);
        if (!reverse)
            return {ApplyStatus::NoMemory, {}};
        MovableBlock::Lock from(*rec.saved);
        buffer.bytes.Overwrite(offset, from.Bytes());
        return {ApplyStatus::Applied, std::move(*reverse)};
    }
    default:
        return {ApplyStatus::Stale, {}};
    }
}

// Needs nFrom above zero. A stale record goes to neither history, so it is used up without
// changing the bytes.
StepOutcome StepHistory(UndoHistory& from, std::int32_t& nFrom, UndoHistory& to, std::int32_t& nTo,
                        ByteBuffer buffer, ContentState& content)
{
    UNDOREC rec = TakeLastRecord(from, nFrom);
    StepOutcome step{ApplyStatus::Applied, rec.kind, rec.offset, rec.length};
    ApplyOutcome applied = ApplyRecord(buffer, rec);
    step.status = applied.status;
    if (applied.status == ApplyStatus::Applied) {
        // Reverting a change after other changes (through other views, or
        // Redo after a new edit) reaches contents no number stands for yet.
        applied.reverse.before = content.current;
        // With content 7 and a record going from 5 to 7, content returns to 5 and the reverse gets
        // before 7 and after 5, so stepping back the other way reaches 7 again.
        if (rec.after == content.current)
            content.current = rec.before;
        else
            content.Changed();
        applied.reverse.after = content.current;
        step.dropped = AppendRecord(to, nTo, std::move(applied.reverse));
    } else if (applied.status == ApplyStatus::NoMemory) {
        // Taking the record freed a slot, so putting it back can't push out the oldest one.
        AppendRecord(from, nFrom, std::move(rec));
    }
    return step;
}
