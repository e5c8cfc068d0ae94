// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/UndoHistory.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A document's bytes as the view keeps them: the store and its size.
struct Doc {
    ByteStore bytes;
    std::int64_t size = 0;

    explicit Doc(const Bytes& start = {})
    {
        if (start.empty())
            return;
        EXPECT_TRUE(bytes.Insert(0, static_cast<std::int64_t>(start.size()), 0));
        bytes.Overwrite(0, start);
        size = static_cast<std::int32_t>(start.size());
    }
    ByteBuffer Buffer() { return {bytes, size}; }
    Bytes Contents()
    {
        EXPECT_EQ(bytes.Size(), size);
        Bytes out(static_cast<std::size_t>(size));
        bytes.Read(0, out);
        return out;
    }
    UNDOREC Record(std::int32_t offset, std::int32_t length, int kind)
    {
        return *MakeRecord(bytes, offset, length, kind);
    }
};

// The bytes of a store that holds `contents`.
ByteStore StoreOf(const Bytes& contents) { return std::move(Doc(contents).bytes); }

struct Histories {
    UndoHistory undo, redo;
    std::int32_t nUndo = 0, nRedo = 0;
    ContentState content;

    // Undo and redo are the same step with the two histories swapped.
    StepOutcome Undo(Doc& doc) { return StepHistory(undo, nUndo, redo, nRedo, doc.Buffer(), content); }
    StepOutcome Redo(Doc& doc) { return StepHistory(redo, nRedo, undo, nUndo, doc.Buffer(), content); }
};

class AllocationLimit {
public:
    // The limit is static and applies to blocks made anywhere, so the destructor lifts it again
    // even if an assertion leaves the test early.
    explicit AllocationLimit(std::size_t bytes) { MovableBlock::SetAllocationLimit(bytes); }
    ~AllocationLimit() { MovableBlock::SetAllocationLimit(std::nullopt); }
};

// Each kind of change, made on 10 20 30 40 50: undo gives back the bytes
// before it, redo the bytes after it, and a second undo the first again.
TEST(UndoHistory, EachKindUndoesAndRedoes)
{
    struct Case {
        const char* name;
        std::function<UNDOREC(Doc&)> change;  // makes the change, returns its record
        Bytes after;
    };
    const Bytes before{0x10, 0x20, 0x30, 0x40, 0x50};
    const Case cases[] = {
        {"byte overwritten",
         [](Doc& d) {
             UNDOREC rec = MakeByteRecord(2, d.bytes.At(2));
             d.bytes.Fill(2, 1, 0xEE);
             return rec;
         },
         {0x10, 0x20, 0xEE, 0x40, 0x50}},
        {"run inserted",
         [](Doc& d) {
             EXPECT_TRUE(InsertBytes(d.Buffer(), 1, 2, 0x77));
             return d.Record(1, 2, UNDO_INSERT);
         },
         {0x10, 0x77, 0x77, 0x20, 0x30, 0x40, 0x50}},
        {"run deleted at the end",
         [](Doc& d) {
             UNDOREC rec = d.Record(3, 2, UNDO_DELETE);
             DeleteBytes(d.Buffer(), 3, 2);
             return rec;
         },
         {0x10, 0x20, 0x30}},
        {"run overwritten",
         [](Doc& d) {
             UNDOREC rec = d.Record(0, 3, UNDO_BLOCK);
             d.bytes.Fill(0, 3, 0xAB);
             return rec;
         },
         {0xAB, 0xAB, 0xAB, 0x40, 0x50}},
        {"nothing inserted",
         [](Doc& d) {
             EXPECT_TRUE(InsertBytes(d.Buffer(), 5, 0, 0));
             return d.Record(5, 0, UNDO_INSERT);
         },
         before},
    };
    for (const Case& c : cases) {
        Doc doc(before);
        Histories h;
        AppendRecord(h.undo, h.nUndo, c.change(doc));
        ASSERT_EQ(doc.Contents(), c.after) << c.name;
        EXPECT_EQ(h.Undo(doc).status, ApplyStatus::Applied) << c.name;
        EXPECT_EQ(doc.Contents(), before) << c.name;
        EXPECT_EQ(h.Redo(doc).status, ApplyStatus::Applied) << c.name;
        EXPECT_EQ(doc.Contents(), c.after) << c.name;
        EXPECT_EQ(h.Undo(doc).status, ApplyStatus::Applied) << c.name;
        EXPECT_EQ(doc.Contents(), before) << c.name;
        EXPECT_EQ(h.nUndo, 0) << c.name;
        EXPECT_EQ(h.nRedo, 1) << c.name;
    }
}

// Two views' histories over one document: undoing from the contents a
// change left gives back the number before it; undoing under another
// view's later change reaches contents of a number of their own.
TEST(UndoHistory, ContentNumbersReturnOnlyThroughExactReverts)
{
    struct Case {
        const char* name;
        bool newestFirst;
        std::uint64_t end;  // 0: the contents the document started with
    };
    for (const Case& c : {Case{"newest first", true, 0}, Case{"oldest first", false, 4}}) {
        Doc doc({0x10});
        ContentState content;
        Histories views[2];
        for (std::uint8_t value : {0xAA, 0xBB}) {
            Histories& h = views[value == 0xAA ? 0 : 1];
            UNDOREC rec = MakeByteRecord(0, doc.bytes.At(0));
            rec.before = content.current;
            rec.after = content.Changed();
            doc.bytes.Fill(0, 1, value);
            AppendRecord(h.undo, h.nUndo, std::move(rec));
        }
        for (Histories* h : c.newestFirst ? std::array{&views[1], &views[0]} : std::array{&views[0], &views[1]}) {
            h->content = content;
            ASSERT_EQ(h->Undo(doc).status, ApplyStatus::Applied) << c.name;
            content = h->content;
        }
        EXPECT_EQ(content.current, c.end) << c.name;
        EXPECT_EQ(doc.Contents(), c.newestFirst ? Bytes{0x10} : Bytes{0xAA}) << c.name;
    }
}

TEST(UndoHistory, FullHistoryDropsItsOldestRecord)
{
    UndoHistory history;
    std::int32_t count = 0;
    for (int i = 0; i < kHistorySize; ++i)
        EXPECT_FALSE(AppendRecord(history, count, MakeByteRecord(i, 0)));
    // True reports that a record was dropped. The offsets serve as labels: record 0 is gone, 1 is
    // at the front and kHistorySize is last.
    EXPECT_TRUE(AppendRecord(history, count, MakeByteRecord(kHistorySize, 0)));
    EXPECT_EQ(count, kHistorySize);
    EXPECT_EQ(history.front().offset, 1);
    EXPECT_EQ(TakeLastRecord(history, count).offset, kHistorySize);
    EXPECT_EQ(count, kHistorySize - 1);
}

// A record made before changes through another view may point past the end
// of the bytes: it is dropped and the bytes stay as they are.
TEST(UndoHistory, StaleRecordIsDroppedUnapplied)
{
    struct Case {
        const char* name;
        std::int32_t offset, length;
        int kind;
        std::int32_t sizeNow;
        bool fits;
    };
    // A byte must lie before the end, and an inserted or overwritten run must end no later than
    // it. A deletion puts bytes back, so only its offset counts: 4 of 4 fits as an append, 5
    // leaves a hole.
    const Case cases[] = {
        {"byte inside", 3, 0, UNDO_BYTE, 4, true},
        {"byte past the end", 4, 0, UNDO_BYTE, 4, false},
        {"insert ending at the end", 2, 2, UNDO_INSERT, 4, true},
        {"insert reaching past the end", 3, 2, UNDO_INSERT, 4, false},
        {"delete at the end", 4, 2, UNDO_DELETE, 4, true},
        {"delete past the end", 5, 2, UNDO_DELETE, 4, false},
        {"block ending at the end", 1, 3, UNDO_BLOCK, 4, true},
        {"block reaching past the end", 2, 3, UNDO_BLOCK, 4, false},
    };
    for (const Case& c : cases) {
        // Eight bytes are enough to record the longest case, which ends at 7; the record is then
        // used on a document of only four.
        Doc maker(Bytes(8, 0x11));
        UNDOREC rec = c.kind == UNDO_BYTE ? MakeByteRecord(c.offset, 0x99) : maker.Record(c.offset, c.length, c.kind);
        EXPECT_EQ(RecordFits(rec, c.sizeNow), c.fits) << c.name;
        if (c.fits)
            continue;
        Doc doc(Bytes(static_cast<std::size_t>(c.sizeNow), 0x22));
        Histories h;
        AppendRecord(h.undo, h.nUndo, std::move(rec));
        EXPECT_EQ(h.Undo(doc).status, ApplyStatus::Stale) << c.name;
        EXPECT_EQ(doc.Contents(), Bytes(static_cast<std::size_t>(c.sizeNow), 0x22)) << c.name;
        EXPECT_EQ(h.nUndo, 0) << c.name;
        EXPECT_EQ(h.nRedo, 0) << c.name;
    }
}

// Undoing a deletion grows the block; undoing an overwrite or an insertion
// copies the bytes for the redo record. Without memory for that nothing
// changes and the record waits for a later try.
TEST(UndoHistory, WithoutMemoryNothingChangesAndTheRecordStays)
{
    for (const int kind : {UNDO_DELETE, UNDO_BLOCK, UNDO_INSERT}) {
        Doc doc({1, 2, 3, 4});
        Histories h;
        AppendRecord(h.undo, h.nUndo, doc.Record(1, 2, kind));
        if (kind == UNDO_DELETE)
            DeleteBytes(doc.Buffer(), 1, 2);
        const Bytes now = doc.Contents();
        {
            AllocationLimit limit(4);
            EXPECT_EQ(h.Undo(doc).status, ApplyStatus::NoMemory) << kind;
            EXPECT_EQ(doc.Contents(), now) << kind;
            EXPECT_EQ(h.nUndo, 1) << kind;
            EXPECT_EQ(h.nRedo, 0) << kind;
        }
        EXPECT_EQ(h.Undo(doc).status, ApplyStatus::Applied) << kind;
    }
    const ByteStore one = StoreOf({0});
    AllocationLimit none(0);
    EXPECT_FALSE(MakeRecord(one, 0, 1, UNDO_DELETE));
}

TEST(UndoHistory, NoCopyOfARunBeyondTheBytes)
{
    const ByteStore four = StoreOf(Bytes(4, 0));
    EXPECT_TRUE(MakeRecord(four, 2, 2, UNDO_BLOCK));
    EXPECT_FALSE(MakeRecord(four, 3, 2, UNDO_BLOCK));
    EXPECT_FALSE(MakeRecord(four, -1, 1, UNDO_DELETE));
}

TEST(ByteBuffer, FirstInsertionAllocatesTheBlock)
{
    Doc doc;
    EXPECT_TRUE(InsertBytes(doc.Buffer(), 0, 0, 0));
    ASSERT_TRUE(doc.bytes.HasBlock());
    EXPECT_TRUE(InsertBytes(doc.Buffer(), 0, 16, 0));
    EXPECT_EQ(doc.Contents(), Bytes(16, 0));
}

TEST(ByteBuffer, RefusesToGrowPast31Bits)
{
    Doc doc({1, 2, 3});
    EXPECT_FALSE(InsertBytes(doc.Buffer(), 0, std::numeric_limits<std::int32_t>::max() - 2, 0));
    EXPECT_EQ(doc.Contents(), (Bytes{1, 2, 3}));
}

} // namespace

// One record of each kind at offset 10 (a run of 4 where the kind has one),
// and a change made elsewhere: an insertion (delta > 0) or a removal of
// 3 bytes before, at the edges of, inside and after the record's bytes.
TEST(ShiftHistory, ARecordFollowsItsBytesOrIsDropped)
{
    struct Case {
        const char* name;
        int kind;
        std::int32_t at, delta;
        std::int32_t offset;  // where the record is then; -1: dropped
    };
    constexpr int kDropped = -1;
    const Case cases[] = {
        {"byte, insertion before", UNDO_BYTE, 9, 3, 13},
        {"byte, insertion at it", UNDO_BYTE, 10, 3, 13},
        {"byte, insertion after", UNDO_BYTE, 11, 3, 10},
        {"byte, removal ending before it", UNDO_BYTE, 7, -3, 7},
        {"byte, removal ending on it", UNDO_BYTE, 8, -3, kDropped},
        {"byte, removal from it", UNDO_BYTE, 10, -3, kDropped},
        {"byte, removal after", UNDO_BYTE, 11, -3, 10},
        {"insert, insertion at its start", UNDO_INSERT, 10, 3, 13},
        {"insert, insertion inside", UNDO_INSERT, 12, 3, kDropped},
        {"insert, insertion at its end", UNDO_INSERT, 14, 3, 10},
        {"insert, removal ending at its start", UNDO_INSERT, 7, -3, 7},
        {"insert, removal into its start", UNDO_INSERT, 8, -3, kDropped},
        {"insert, removal from its last byte", UNDO_INSERT, 13, -3, kDropped},
        {"insert, removal from its end", UNDO_INSERT, 14, -3, 10},
        {"block, insertion at its start", UNDO_BLOCK, 10, 3, 13},
        {"block, insertion inside", UNDO_BLOCK, 11, 3, kDropped},
        {"block, insertion at its end", UNDO_BLOCK, 14, 3, 10},
        {"block, removal ending at its start", UNDO_BLOCK, 7, -3, 7},
        {"block, removal inside", UNDO_BLOCK, 11, -1, kDropped},
        {"block, removal from its end", UNDO_BLOCK, 14, -3, 10},
        {"delete, insertion before", UNDO_DELETE, 9, 3, 13},
        {"delete, insertion where it goes back", UNDO_DELETE, 10, 3, 13},
        {"delete, insertion after", UNDO_DELETE, 11, 3, 10},
        {"delete, removal ending where it goes back", UNDO_DELETE, 7, -3, 7},
        {"delete, removal around where it goes back", UNDO_DELETE, 8, -3, kDropped},
        {"delete, removal from where it goes back", UNDO_DELETE, 10, -3, 10},
    };
    for (const Case& c : cases) {
        Doc maker(Bytes(20, 0x11));
        UndoHistory history;
        std::int32_t count = 0;
        AppendRecord(history, count, c.kind == UNDO_BYTE ? MakeByteRecord(10, 0x99) : maker.Record(10, 4, c.kind));
        EXPECT_EQ(ShiftHistory(history, count, c.at, c.delta), c.offset == kDropped) << c.name;
        EXPECT_EQ(count, c.offset == kDropped ? 0 : 1) << c.name;
        if (count == 1) {
            EXPECT_EQ(history[0].offset, c.offset) << c.name;
        }
    }
}

// Changes through one view, then a change elsewhere: undoing everything
// gives back the bytes as they were with only the other change in them,
// and a record the change cut into goes with all records before it.
TEST(ShiftHistory, UndoAfterAChangeElsewhereRevertsExactlyItsOwnChanges)
{
    struct Case {
        const char* name;
        std::int32_t at, delta;
        std::int32_t kept;  // records left of the three
    };
    const Case cases[] = {
        {"insertion before all", 0, 2, 3},
        {"insertion between the records' bytes", 8, 2, 3},
        {"insertion after all", 18, 2, 3},
        {"removal before all", 0, -2, 3},
        {"removal between the records' bytes", 8, -1, 3},
        {"removal of the inserted bytes", 5, -1, 1},
        {"removal of the overwritten byte", 14, -1, 0},
    };
    for (const Case& c : cases) {
        Bytes expected(20);
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = static_cast<std::uint8_t>(i);
        Doc doc(expected);
        Histories h;
        // Deletes 2 at 2, inserts 3 at 4, then overwrites the byte now at 14.
        AppendRecord(h.undo, h.nUndo, doc.Record(2, 2, UNDO_DELETE));
        DeleteBytes(doc.Buffer(), 2, 2);
        ASSERT_TRUE(InsertBytes(doc.Buffer(), 4, 3, 0xAA));
        AppendRecord(h.undo, h.nUndo, doc.Record(4, 3, UNDO_INSERT));
        AppendRecord(h.undo, h.nUndo, MakeByteRecord(14, doc.bytes.At(14)));
        doc.bytes.Fill(14, 1, 0xBB);
        // The other change, and where it lands in the bytes before ours.
        Bytes now = doc.Contents();
        std::int32_t mapped = c.at;
        if (mapped > 4)
            mapped = mapped >= 7 ? mapped - 3 : 4;
        if (mapped > 2)
            mapped += 2;
        if (c.delta > 0) {
            ASSERT_TRUE(InsertBytes(doc.Buffer(), c.at, c.delta, 0xEE));
            expected.insert(expected.begin() + mapped, static_cast<std::size_t>(c.delta), 0xEE);
        } else {
            DeleteBytes(doc.Buffer(), c.at, -c.delta);
            if (c.kept == 3)
                expected.erase(expected.begin() + mapped, expected.begin() + mapped - c.delta);
        }
        EXPECT_EQ(ShiftHistory(h.undo, h.nUndo, c.at, c.delta), c.kept < 3) << c.name;
        ASSERT_EQ(h.nUndo, c.kept) << c.name;
        while (h.nUndo > 0)
            ASSERT_EQ(h.Undo(doc).status, ApplyStatus::Applied) << c.name;
        if (c.kept == 3) {
            EXPECT_EQ(doc.Contents(), expected) << c.name;
        }
    }
}
