// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/JournalFormat.h"
#include "doc/JournalReplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks that edits written as journal records come back byte for byte, and that a torn or damaged
// journal still gives back what came before the damage. Journal makes random records with
// JournalWriter, reads each one back and applies it to a plain vector, keeping the bytes after
// every record. Replay sends encoded bytes through JournalReader and JournalReplay and builds the
// result in two ways, which must agree. The tests cut, flip or zero the encoded bytes and compare
// what Replay gives with the entry of Journal::after for the number of records that survived.
Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The bytes after each record, by the plain rule of each kind.
void ApplyPlainly(Bytes& bytes, const JournalRecord& r)
{
    // Good for one change only: an insert or erase invalidates it, so each case uses it at most
    // once before the vector changes, and ReplaceEach works out its own.
    const auto at = bytes.begin() + r.offset;
    switch (r.type) {
    case RecordType::Overwrite:
    case RecordType::OverwriteLarge: std::copy(r.bytes.begin(), r.bytes.end(), at); break;
    case RecordType::Insert: bytes.insert(at, r.bytes.begin(), r.bytes.end()); break;
    case RecordType::InsertFill: bytes.insert(at, static_cast<std::size_t>(r.count), r.fill); break;
    case RecordType::Delete: bytes.erase(at, at + r.count); break;
    case RecordType::Replace:
        // erase returns the place just after the removed bytes, which is where the new ones go,
        // even when the old iterator no longer holds.
        bytes.insert(bytes.erase(at, at + r.count), r.bytes.begin(), r.bytes.end());
        break;
    case RecordType::ReplaceEach:
        // Each offset counts in the bytes as the replacements before it left them, so they must
        // run in the order given, and the iterator is made afresh since the insert may move the
        // whole vector.
        for (const std::int32_t offset : ReplaceEachOffsets(r)) {
            const auto each = bytes.begin() + offset;
            bytes.insert(bytes.erase(each, each + r.count), r.bytes.begin(), r.bytes.end());
        }
        break;
    }
}

// A random run of records that fit the bytes they meet, written out, with
// the plain bytes after each of them and where each one ends.
struct Journal {
    // The bytes before the first record, the same as after[0], so after has one entry more than
    // ends.
    Bytes base;
    Bytes encoded;
    std::vector<Bytes> after;       // after[k]: the bytes after k records
    std::vector<std::size_t> ends;  // ends[k]: encoded bytes up to the end of record k + 1

    // The plain bytes are tracked while the records are made, because each record's offset and
    // count are drawn from the size the one before it left.
    Journal(std::uint64_t seed, int records, int baseSize)
    {
        std::mt19937_64 rng(seed);
        // Gives 0 to n - 1, and n must not be 0: bounds that can be 0 are therefore passed with 1
        // added, which also makes the bound itself a possible result.
        auto pick = [&](std::int64_t n) { return static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(n)); };
        base.resize(static_cast<std::size_t>(baseSize));
        for (auto& b : base)
            b = static_cast<std::uint8_t>(rng());
        Bytes bytes = base;
        after.push_back(bytes);
        JournalWriter writer;
        for (int k = 0; k < records; ++k) {
            const auto size = static_cast<std::int32_t>(bytes.size());
            // May equal size, so that inserts at the very end come up too; room is then 0 and an
            // overwrite, replace or delete there takes no bytes.
            const std::int32_t offset = pick(size + 1);
            const std::int32_t room = size - offset;
            // Where there is room, about half the runs are held to it; the others have 0 to 39
            // bytes and may be longer than what is left, which an insert or a replace can take.
            Bytes run(static_cast<std::size_t>(pick(room > 0 && rng() % 2 ? std::min(room, 40) + 1 : 40)));
            for (auto& b : run)
                b = static_cast<std::uint8_t>(rng());
            switch (pick(6)) {
            case 0:
                // An overwrite cannot grow the bytes, so the run is cut to what lies after offset,
                // down to nothing at the end.
                run.resize(std::min<std::size_t>(run.size(), static_cast<std::size_t>(room)));
                writer.Overwrite(offset, run);
                break;
            case 1: writer.Insert(offset, run); break;
            case 2: writer.InsertFill(offset, pick(50), static_cast<std::uint8_t>(rng())); break;
            case 3: writer.Replace(offset, pick(std::min(room, 60) + 1), run); break;
            case 4: {
                // Up to 20 replacements anywhere, each fitting the bytes the
                // ones before leave; run may be longer or shorter than count.
                const std::int32_t count = pick(std::min(size, 8) + 1);
                std::vector<std::int32_t> offsets;
                // left follows the size as each replacement changes it. With 10 bytes, a count of
                // 4 and a run of 1, the first offset is drawn from 0 to 6, left becomes 7 and the
                // next is drawn from 0 to 3. As count is never above size, there is at least one
                // offset.
                for (std::int32_t left = size, k = pick(20); k >= 0 && left >= count; --k) {
                    offsets.push_back(pick(left - count + 1));
                    left += static_cast<std::int32_t>(run.size()) - count;
                }
                writer.ReplaceEach(offsets, count, run);
                break;
            }
            default: writer.Delete(offset, pick(std::min(room, 60) + 1)); break;
            }
            // The pending bytes are copied before Clear, which leaves the writer empty so that the
            // next turn adds one record and nothing else.
            encoded.insert(encoded.end(), writer.Pending().begin(), writer.Pending().end());
            writer.Clear();
            ends.push_back(encoded.size());
            // Sees this record alone: it starts where the one before ended, and ends already holds
            // its own end. Even a write of no bytes must give a record here, or ends and after
            // would stop matching the number of writes.
            JournalReader one({encoded.data() + (k ? ends[k - 1] : 0), encoded.size() - (k ? ends[k - 1] : 0)});
            JournalRecord r;
            EXPECT_EQ(one.Next(r), JournalReader::Status::Record);
            // The record as read back is applied, not the arguments it was written from, so the
            // expected bytes rest on the reader as well as the writer.
            ApplyPlainly(bytes, r);
            after.push_back(bytes);
        }
    }
};

struct Replayed {
    // What ended the reading: End, TornTail or Corrupt, but not Record, since the loop in Replay
    // goes on for that.
    JournalReader::Status status;
    int records = 0;
    Bytes bytes;
};

// Reads records until the first that is not whole and replays them on base.
Replayed Replay(const Bytes& base, std::span<const std::uint8_t> encoded)
{
    JournalReader reader(encoded);
    JournalReplay replay(static_cast<std::int32_t>(base.size()));
    Replayed out;
    JournalRecord r;
    // The status is stored before it is compared, so the one that stops the loop is the one
    // returned.
    while ((out.status = reader.Next(r)) == JournalReader::Status::Record) {
        EXPECT_TRUE(replay.Apply(r));
        ++out.records;
    }
    ByteStore store;
    // The insert makes room for as many bytes as the base has, and the overwrite then puts the
    // base's own in.
    EXPECT_TRUE(store.Insert(0, static_cast<std::int64_t>(base.size()), 0));
    store.Overwrite(0, base);
    // Goes into Materialize as the base's size and must come out as the replayed one.
    auto size = static_cast<std::int64_t>(base.size());
    // Read run by run into a new block, or moved about in the base's own.
    auto built = replay.Build([&](std::int64_t from, std::span<std::uint8_t> to) {
        // The replay may ask only for bytes of the base: a run past its end would mean that
        // offsets in the edited bytes were taken for offsets in the base.
        EXPECT_LE(from + static_cast<std::int64_t>(to.size()), static_cast<std::int64_t>(base.size()));
        std::copy_n(base.begin() + from, to.size(), to.begin());
        return true;
    });
    EXPECT_TRUE(built);
    // Runs on the same replay after Build, so building the block must not use the pieces up.
    EXPECT_TRUE(replay.Materialize({store, size}));
    EXPECT_EQ(replay.Size(), size);
    EXPECT_EQ(store.Size(), size);
    out.bytes.resize(static_cast<std::size_t>(size));
    store.Read(0, out.bytes);
    // An empty result has no bytes to compare, so only a block that holds some is locked. The
    // comparison takes both ends of both ranges, so a block of another length fails as well.
    if (built && size > 0) {
        MovableBlock::Lock lock(*built);
        EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.end(), lock.Bytes().begin(), lock.Bytes().end()));
    }
    return out;
}

} // namespace

// Pins the checksum to known values, so that a change that still agrees with itself, but not with
// journals already written, fails.
TEST(JournalFormat, Crc32cOfKnownData)
{
    const struct {
        Bytes data;
        std::uint32_t crc;
    } cases[] = {
        {{}, 0},
        {Of("123456789"), 0xE3069283u},
        {Bytes(32, 0x00), 0x8A9136AAu},
        {Bytes(32, 0xFF), 0x62A8AB43u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Crc32c(c.data), c.crc) << c.data.size() << " bytes";
    // In pieces, of every length and alignment the hardware path meets.
    const Bytes text = Of("The quick brown fox jumps over the lazy dog, twice over.");
    // The second argument carries the CRC of the bytes before. At both ends of the loop one piece
    // is empty, so an empty piece must leave the value as it is.
    for (std::size_t cut = 0; cut <= text.size(); ++cut)
        EXPECT_EQ(Crc32c(std::span(text).subspan(cut), Crc32c(std::span(text).first(cut))), Crc32c(text)) << cut;
}

TEST(JournalFormat, HeadsComeBackWholeAndNothingElseDoes)
{
    JournalHead file;
    file.name = "/home/u/firmware.bin";
    file.stamp = {2049, 1234567, 1 << 20, 1'700'000'000'123'456'789};
    file.hash = 0x0123456789ABCDEFull;
    // Has no stamp or hash set, so the defaults must survive the round trip too.
    JournalHead untitled;
    untitled.name = "calvora3";
    untitled.untitled = true;
    // Shares the name and stamp of file but has its hash taken away, so a missing hash must come
    // back as missing and not as 0.
    JournalHead snapshot = file;
    snapshot.hash.reset();
    snapshot.snapshot = 7;
    snapshot.snapshotSize = 99;
    snapshot.snapshotHash = 42;
    for (const JournalHead& head : {file, untitled, snapshot}) {
        const Bytes encoded = EncodeHead(head);
        Bytes withRecords = encoded;
        // Bytes after the head stand in for records: the decoder must find the head's end by
        // itself and report it in length, as that is where the records start.
        withRecords.resize(encoded.size() + 20, 0x5A);
        std::size_t length = 0;
        const auto back = DecodeHead(withRecords, &length);
        ASSERT_TRUE(back) << head.name;
        EXPECT_EQ(length, encoded.size());
        EXPECT_EQ(back->name, head.name);
        EXPECT_EQ(back->untitled, head.untitled);
        EXPECT_EQ(back->stamp, head.stamp);
        EXPECT_EQ(back->hash, head.hash);
        EXPECT_EQ(back->snapshot, head.snapshot);
        EXPECT_EQ(back->snapshotSize, head.snapshotSize);
        EXPECT_EQ(back->snapshotHash, head.snapshotHash);
        // Every shorter prefix, the empty one included, must be refused, as a head half written
        // says nothing reliable about its document.
        for (std::size_t cut = 0; cut < encoded.size(); ++cut)
            EXPECT_FALSE(DecodeHead(std::span(encoded).first(cut), &length)) << head.name << " cut at " << cut;
        // One bit is flipped in each byte in turn, so no byte of a head may go unchecked.
        for (std::size_t at = 0; at < encoded.size(); ++at) {
            Bytes flipped = encoded;
            flipped[at] ^= 0x10;
            EXPECT_FALSE(DecodeHead(flipped, &length)) << head.name << " flipped at " << at;
        }
    }
}

// Thousands of records, enough for the piece table to split its chunks,
// give the bytes that applying them one by one gives.
TEST(JournalFormat, ReplayGivesTheBytesOfEachRecordAppliedInTurn)
{
    // The first case has neither records nor base and must end at once with nothing. The others
    // grow from an empty base, or put many records on a small or a larger one.
    const struct {
        std::uint64_t seed;
        int records;
        int baseSize;
    } cases[] = {{1, 0, 0}, {2, 1, 0}, {3, 50, 0}, {4, 300, 10}, {5, 3000, 5000}, {6, 3000, 64}};
    for (const auto& c : cases) {
        const Journal j(c.seed, c.records, c.baseSize);
        const Replayed r = Replay(j.base, j.encoded);
        EXPECT_EQ(r.status, JournalReader::Status::End) << c.seed;
        EXPECT_EQ(r.records, c.records) << c.seed;
        EXPECT_EQ(r.bytes, j.after.back()) << c.seed;
    }
}

// A power cut can leave the last record cut anywhere: what comes back is
// every record before it, and the cut one is never applied.
TEST(JournalFormat, TornTailAtEveryOffsetKeepsTheRecordsBeforeIt)
{
    const Journal j(11, 30, 40);
    // Runs from an empty journal to the whole one, both of which end cleanly.
    for (std::size_t cut = 0; cut <= j.encoded.size(); ++cut) {
        const Replayed r = Replay(j.base, std::span(j.encoded).first(cut));
        // Counts the ends at or before cut, which is the number of whole records. With ends at 10
        // and 25, a cut at 24 gives 1 and a cut at 25 gives 2.
        const auto whole = static_cast<int>(std::upper_bound(j.ends.begin(), j.ends.end(), cut) - j.ends.begin());
        EXPECT_EQ(r.records, whole) << "cut at " << cut;
        // A cut right after a record, or before the first, cannot be told from a journal that
        // simply ends there, so the status is End.
        EXPECT_EQ(r.status, whole > 0 && j.ends[whole - 1] == cut ? JournalReader::Status::End
                            : cut == 0                            ? JournalReader::Status::End
                                                                  : JournalReader::Status::TornTail)
            << "cut at " << cut;
        EXPECT_EQ(r.bytes, j.after[static_cast<std::size_t>(whole)]) << "cut at " << cut;
    }
    // Zeros where the last writes never landed.
    Bytes zeros = j.encoded;
    // The zeros follow the last whole record and must not be read as an empty record or as damage.
    zeros.resize(zeros.size() + 100, 0);
    EXPECT_EQ(Replay(j.base, zeros).status, JournalReader::Status::TornTail);
}

// Any flipped byte stops the replay at the record that holds it.
TEST(JournalFormat, FlippedByteStopsTheReplayAtItsRecord)
{
    const Journal j(12, 20, 40);
    for (std::size_t at = 0; at < j.encoded.size(); ++at) {
        Bytes flipped = j.encoded;
        flipped[at] ^= 0x01;
        const Replayed r = Replay(j.base, flipped);
        // The number of records that end at or before this byte is also the index of the one that
        // holds it. With ends at 10 and 25, byte 9 is in record 0 and byte 10 in record 1.
        const auto holder = static_cast<int>(std::upper_bound(j.ends.begin(), j.ends.end(), at) - j.ends.begin());
        EXPECT_EQ(r.records, holder) << "flipped at " << at;
        // A flipped length can make a record look cut short: the replay stops either way.
        EXPECT_NE(r.status, JournalReader::Status::End) << "flipped at " << at;
        EXPECT_EQ(r.bytes, j.after[static_cast<std::size_t>(holder)]) << "flipped at " << at;
    }
}

TEST(JournalFormat, RecordThatDoesNotFitIsRefused)
{
    JournalReplay replay(10);
    // Made by hand, each just too far for 10 bytes: a delete of 6 from 5 ends at 11, an insert at
    // 11 starts past the end, where 10 would do, and the fill would take the size past the largest
    // 32-bit one. All meet the same replay, so a refused record must leave it as it was.
    const JournalRecord cases[] = {
        {RecordType::Delete, 5, 6, 0, {}, {}, {}},
        {RecordType::Overwrite, 10, 1, 0, {}, {}, {}},
        {RecordType::Insert, 11, 0, 0, {}, {}, {}},
        {RecordType::InsertFill, 0, 0x7FFFFFFF, 0, {}, {}, {}},
        {RecordType::Replace, 8, 3, 0, {}, {}, {}},
        {RecordType::OverwriteLarge, 9, 2, 0, {}, {}, {}},
    };
    for (const JournalRecord& r : cases)
        EXPECT_FALSE(replay.Apply(r)) << static_cast<int>(r.type);
    // A run of replacements whose last does not fit changes nothing: of 10
    // bytes 4 become 1 at 0, and then 4 from 6 pass the 7 left.
    JournalWriter writer;
    const std::int32_t offsets[] = {0, 6};
    const std::uint8_t one[] = {0xAA};
    writer.ReplaceEach(offsets, 4, one);
    JournalReader reader(writer.Pending());
    JournalRecord each;
    // The reader takes the record, since it is well formed and the reader does not know the size
    // of the document; only Apply can refuse it.
    ASSERT_EQ(reader.Next(each), JournalReader::Status::Record);
    EXPECT_FALSE(replay.Apply(each));
    // The first replacement fits by itself and would leave 7, so 10 shows that it was not kept.
    EXPECT_EQ(replay.Size(), 10);
}

// A power cut can also leave what was last written ending in zeros: the tail
// of a record and of every record written with it. That is a torn tail, not
// damage, and the records before it come back.
TEST(JournalFormat, ZerosAfterACutAreATornTailNotDamage)
{
    const Journal j(13, 30, 40);
    for (std::size_t cut = 0; cut < j.encoded.size(); ++cut) {
        Bytes zeros(j.encoded.begin(), j.encoded.begin() + static_cast<std::ptrdiff_t>(cut));
        // The length stays that of the whole journal, so that only the content tells how far the
        // write came.
        zeros.resize(j.encoded.size(), 0);
        const Replayed r = Replay(j.base, zeros);
        // Zeros may give a record back whole where its last bytes were zeros.
        const auto whole = static_cast<int>(std::upper_bound(j.ends.begin(), j.ends.end(), cut) - j.ends.begin());
        EXPECT_GE(r.records, whole) << "cut at " << cut;
        // Where the bytes zeroed were zeros already, nothing has changed and the journal ends
        // cleanly.
        EXPECT_EQ(r.status, zeros == j.encoded ? JournalReader::Status::End : JournalReader::Status::TornTail)
            << "cut at " << cut;
        // Indexed by the records read, not by whole, as the zeros may have completed one more.
        EXPECT_EQ(r.bytes, j.after[static_cast<std::size_t>(r.records)]) << "cut at " << cut;
    }
}

// A recovered journal is carried on from the end of the last record applied;
// a record that fails its checks or does not fit is damage, a torn tail not.
TEST(JournalFormat, ReplayRecordsStopsAtTheFirstRecordItCannotApply)
{
    const Bytes base = Of("0123456789");
    JournalWriter writer;
    // Turns the base into ab23456789, and the insert at its end into ab23456789xyz, 13 bytes.
    writer.Overwrite(0, Of("ab"));
    writer.Insert(10, Of("xyz"));
    const Bytes good(writer.Pending().begin(), writer.Pending().end());
    writer.Clear();
    // Gives the good records followed by what write adds. The writer must be empty before each
    // call and is emptied after it, so no journal carries the records of another.
    const auto with = [&](auto write) {
        write();
        Bytes journal = good;
        journal.insert(journal.end(), writer.Pending().begin(), writer.Pending().end());
        writer.Clear();
        return journal;
    };
    // 5 and 20 pass the 13 bytes there are. The insert after it would fit, but must not be applied
    // once a record was refused.
    const Bytes tooFar = with([&] { writer.Delete(5, 20); writer.Insert(0, Of("q")); });
    Bytes flipped = with([&] { writer.Insert(0, Of("q")); writer.Insert(0, Of("r")); });
    // Byte 9 of the first added record lies past its CRC and length, so the length still holds and
    // it is the CRC that fails.
    flipped[good.size() + 9] ^= 0x01;
    Bytes torn = with([&] { writer.Insert(0, Of("q")); });
    torn.pop_back();
    Bytes zeroed = with([&] { writer.Insert(0, Of("qq")); writer.Insert(0, Of("r")); });
    // Keeps 12 bytes of the first added record and zeroes the rest of it with all of the second,
    // as when both were written together and only the start landed.
    std::fill(zeroed.begin() + static_cast<std::ptrdiff_t>(good.size()) + 12, zeroed.end(), 0);
    const struct {
        const char* name;
        Bytes journal;
        std::size_t applied;
        bool damaged;
    } cases[] = {
        {"whole", good, good.size(), false},
        {"does not fit", tooFar, good.size(), true},
        {"flipped", flipped, good.size(), true},
        {"torn", torn, good.size(), false},
        {"zeros", zeroed, good.size(), false},
        {"nothing", {}, 0, false},
    };
    for (const auto& c : cases) {
        // Both start at values the case does not expect, so the call must set them itself, even
        // for an empty journal.
        std::size_t applied = 99;
        bool damaged = !c.damaged;
        const JournalReplay replay = ReplayRecords(c.journal, static_cast<std::int32_t>(base.size()), applied, damaged);
        EXPECT_EQ(applied, c.applied) << c.name;
        EXPECT_EQ(damaged, c.damaged) << c.name;
        ByteStore store;
        ASSERT_TRUE(store.Insert(0, static_cast<std::int64_t>(base.size()), 0));
        store.Overwrite(0, base);
        std::int64_t size = static_cast<std::int64_t>(base.size());
        ASSERT_TRUE(replay.Materialize({store, size}));
        const auto bytes = store.Whole();
        // Each case that applies anything applies exactly the two good records, so a nonzero count
        // is enough to choose the result.
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), c.applied ? Of("ab23456789xyz") : base) << c.name;
    }
}

// The fuzz target starts from these journals, as the writer writes them
// today: a change of the format that leaves them stale fails here.
// CALVORA_WRITE_SEEDS=1 writes them anew.
TEST(JournalFormat, FuzzSeedsAreWhatTheWriterWrites)
{
    JournalHead file;
    file.name = "/home/u/firmware.bin";
    file.stamp = {2049, 1234567, 64, 1'700'000'000'123'456'789};
    file.hash = 0x0123456789ABCDEFull;
    JournalHead untitled;
    untitled.name = "calvora2";
    untitled.untitled = true;
    JournalHead snapshot = file;
    snapshot.hash.reset();
    snapshot.snapshot = 3;
    snapshot.snapshotSize = 16;
    snapshot.snapshotHash = 42;
    // Its size is past 4 GiB, for the records with 64-bit offsets.
    JournalHead large = file;
    large.hash.reset();
    large.stamp.size = (std::int64_t{1} << 32) + 64;
    // Lays out a whole journal, the head and then the records, as the fuzz target is to meet it.
    const auto journal = [](const JournalHead& head, auto write) {
        Bytes bytes = EncodeHead(head);
        JournalWriter writer;
        write(writer);
        bytes.insert(bytes.end(), writer.Pending().begin(), writer.Pending().end());
        return bytes;
    };
    const std::int32_t each[] = {1, 9, 4};
    Bytes torn = journal(file, [](JournalWriter& w) {
        w.Overwrite(0, Of("1234"));
        w.Insert(8, Of("ab"));
        w.Insert(4, Of("cut short"));
    });
    // Takes off 9 bytes, as many as the last text has, so the last record is cut and the two
    // before it stay whole.
    torn.resize(torn.size() - 9);
    Bytes zeros = journal(file, [](JournalWriter& w) {
        w.Delete(0, 1);
        w.Insert(0, Of("power"));
        w.Insert(0, Of("cut"));
    });
    std::fill(zeros.end() - 20, zeros.end(), 0);
    const struct {
        const char* name;
        Bytes bytes;
    } seeds[] = {
        {"each-kind", journal(file,
                              [&](JournalWriter& w) {
                                  w.Overwrite(3, Of("AB"));
                                  w.Insert(10, Of("xyz"));
                                  w.InsertFill(0, 5, 0xFF);
                                  w.Delete(20, 4);
                                  w.Replace(30, 2, Of("hello"));
                                  w.ReplaceEach(each, 2, Of("Q"));
                              })},
        {"untitled", journal(untitled,
                             [](JournalWriter& w) {
                                 // Leaves "World!!!": the delete takes "hello " and the fill goes
                                 // in at 5, the end of what is left.
                                 w.Insert(0, Of("hello world"));
                                 w.Overwrite(6, Of("W"));
                                 w.Delete(0, 6);
                                 w.InsertFill(5, 3, '!');
                             })},
        {"snapshot-refused", journal(snapshot,
                                     [](JournalWriter& w) {
                                         w.Replace(0, 4, Of("abcdef"));
                                         // On a snapshot of 16 bytes the replace leaves 18, so a
                                         // delete of 50 from 10 does not fit, and the insert after
                                         // it should not be reached.
                                         w.Delete(10, 50);
                                         w.Insert(0, Of("z"));
                                     })},
        {"torn", torn},
        {"zeros", zeros},
        // Enough pieces for the replay to split its chunks.
        {"many-pieces", journal(file,
                                [&](JournalWriter& w) {
                                    for (int k = 0; k < 100; ++k) {
                                        const auto byte = static_cast<std::uint8_t>(k);
                                        // Before turn k the 64 bytes have grown to 64 + k, so the
                                        // remainder is a valid offset up to the very end. Turn 2
                                        // gives 74 % 67, which is 7.
                                        w.Insert(k * 37 % (65 + k), std::span(&byte, 1));
                                    }
                                    // Takes the 164 bytes back to 64; the four replacements leave
                                    // 60 and the fill 1060, so the overwrite at 500 lands inside
                                    // the filled run.
                                    w.Delete(5, 100);
                                    const std::int32_t spread[] = {0, 10, 20, 30};
                                    w.ReplaceEach(spread, 3, Of("ab"));
                                    w.InsertFill(7, 1000, 0x5A);
                                    w.Overwrite(500, Of("end"));
                                })},
        // A large document's overwrites, with and without the base's bytes.
        {"large", journal(large,
                          [](JournalWriter& w) {
                              w.OverwriteLarge((std::int64_t{1} << 32) + 17, Of("new"), Of("old"));
                              // Needs no base bytes, since the record before has already changed
                              // both of these.
                              w.OverwriteLarge((std::int64_t{1} << 32) + 18, Of("XY"), {});
                              w.OverwriteLarge(2, Of("ab"), Of("cd"));
                          })},
    };
    const std::string folder = CALVORA_SOURCE_DIR "/fuzz/corpus/journal/";
    for (const auto& seed : seeds) {
        const std::string path = folder + seed.name;
        // The stream is a temporary and closes at the end of its statement, so the file is
        // complete before it is read back below.
        if (std::getenv("CALVORA_WRITE_SEEDS"))
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(seed.bytes.data()),
                                                        static_cast<std::streamsize>(seed.bytes.size()));
        // A file that is not there reads as empty and fails the comparison, since every seed has
        // at least a head.
        std::ifstream in(path, std::ios::binary);
        const Bytes committed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(committed, seed.bytes) << path << " is stale: CALVORA_WRITE_SEEDS=1 writes it anew";
    }
}
