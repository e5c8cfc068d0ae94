// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/JournalFormat.h"
#include "doc/JournalReplay.h"
#include "doc/LargeReplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the journal of documents too large for 32-bit offsets, here 64 GiB that are never held in
// memory: base bytes are worked out from their offsets. LargeJournal writes random overwrites and
// keeps the changed bytes after each, and ReplayLargeRecords must find the same ones in the
// encoded bytes, whole or cut. Other tests build records by hand that must count as damage, check
// how an unchanged base is told, and give the same records to the large and the small replay.
constexpr std::int64_t kSize = std::int64_t{1} << 36;

// The bytes a large document's file holds where nothing overwrote them.
std::uint8_t BaseByte(std::int64_t at) { return static_cast<std::uint8_t>(at * 7 + (at >> 32)); }

// The upper half of an offset counts in its byte too: byte 0 is 0 and byte 1 << 32 is 1, so an
// offset cut to 32 bits would show.
Bytes BaseBytes(std::int64_t from, std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = BaseByte(from + static_cast<std::int64_t>(i));
    return bytes;
}

// Random overwrites of a 64 GiB document, near powers of two and its end,
// as the document journals them: the base's bytes with the first change
// of each byte. `model` holds each changed byte.
struct LargeJournal {
    Bytes encoded;
    // Where each record ends in encoded, as the writer is not cleared between records and its
    // pending size keeps growing.
    std::vector<std::size_t> ends;
    std::vector<std::map<std::int64_t, std::uint8_t>> after;  // after[k]: the bytes changed by k records

    explicit LargeJournal(std::uint64_t seed)
    {
        std::mt19937_64 random(seed);
        JournalWriter writer;
        std::map<std::int64_t, std::uint8_t> changed;
        after.push_back(changed);
        const std::int64_t places[] = {0, std::int64_t{1} << 31, std::int64_t{1} << 32, (std::int64_t{1} << 32) + 17,
                                       kSize - 40};
        for (int k = 0; k < 60; ++k) {
            // Odd turns start 20 lower, so that records fall on both sides of a place. Around 0
            // this can give -20, which the clamp brings back to 0.
            const std::int64_t at = places[random() % 5] + static_cast<std::int64_t>(random() % 40) - (k % 2) * 20;
            const std::int64_t offset = std::clamp<std::int64_t>(at, 0, kSize - 1);
            // 1 to 24 bytes, fewer at the end of the document: at the last offset just one fits.
            const auto length = static_cast<std::size_t>(std::min<std::int64_t>(1 + random() % 24, kSize - offset));
            Bytes bytes(length);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(random());
            // Must be settled before changed takes the new bytes, or no byte would look new. One
            // new byte is enough for the record to carry the base's bytes for its whole length,
            // also where earlier records changed some of them.
            bool first = false;
            for (std::size_t i = 0; i < length; ++i)
                first = first || !changed.contains(offset + static_cast<std::int64_t>(i));
            writer.OverwriteLarge(offset, bytes, first ? BaseBytes(offset, length) : Bytes{});
            for (std::size_t i = 0; i < length; ++i)
                changed[offset + static_cast<std::int64_t>(i)] = bytes[i];
            after.push_back(changed);
            ends.push_back(writer.Pending().size());
        }
        encoded.assign(writer.Pending().begin(), writer.Pending().end());
    }
};

std::map<std::int64_t, std::uint8_t> ChangedBytes(const LargeReplay& replay)
{
    std::map<std::int64_t, std::uint8_t> bytes;
    // Below any offset, so a first range at 0 passes. After that a range must start beyond the end
    // of the one before: one ending at 10 and one starting at 10 should have been joined.
    std::int64_t end = -1;
    for (const ChangedRange& r : replay.Ranges()) {
        EXPECT_GT(r.offset, end) << "ranges overlap or adjoin";
        for (std::size_t i = 0; i < r.bytes.size(); ++i)
            bytes[r.offset + static_cast<std::int64_t>(i)] = r.bytes[i];
        end = r.offset + static_cast<std::int64_t>(r.bytes.size());
    }
    return bytes;
}

// A document's changed bytes as the replay leaves them, where a byte
// changed back to the base's one counts as unchanged.
std::map<std::int64_t, std::uint8_t> Differing(const std::map<std::int64_t, std::uint8_t>& bytes)
{
    std::map<std::int64_t, std::uint8_t> differing;
    for (const auto& [at, b] : bytes)
        if (b != BaseByte(at))
            differing[at] = b;
    return differing;
}

TEST(LargeJournal, RecordsComeBackWithTheirOffsetsAndTheBaseBytes)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    const std::uint8_t base[] = {7, 8, 9};
    // The second case runs across 1 << 31, and the last ends exactly at the largest offset there
    // is, so it must still be read.
    const struct {
        std::int64_t offset;
        bool withBase;
    } cases[] = {{0, true}, {(std::int64_t{1} << 31) - 1, false}, {(std::int64_t{1} << 32) + 17, true},
                 {std::numeric_limits<std::int64_t>::max() - 3, false}};
    for (const auto& c : cases) {
        JournalWriter writer;
        writer.OverwriteLarge(c.offset, bytes, c.withBase ? std::span<const std::uint8_t>(base) : std::span<const std::uint8_t>());
        JournalReader reader(writer.Pending());
        JournalRecord r;
        ASSERT_EQ(reader.Next(r), JournalReader::Status::Record) << c.offset;
        EXPECT_EQ(r.type, RecordType::OverwriteLarge);
        EXPECT_EQ(r.offset, c.offset);
        EXPECT_EQ(r.count, 3);
        EXPECT_EQ(Bytes(r.bytes.begin(), r.bytes.end()), Bytes(bytes, bytes + 3));
        EXPECT_EQ(Bytes(r.base.begin(), r.base.end()), c.withBase ? Bytes(base, base + 3) : Bytes{});
        EXPECT_EQ(reader.Next(r), JournalReader::Status::End);
    }
}

// Resealed records that claim what no writer writes: past the largest
// offset, or base bytes of another length than the new ones.
TEST(LargeJournal, RecordsThatNoWriterWritesAreDamage)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    // The first offset would be negative as a signed one. For the others, the 3 new bytes may be
    // followed by no base bytes or by 3 more, so 1 and 4 are both wrong.
    const struct {
        const char* what;
        std::uint64_t offset;
        std::size_t extra;
    } cases[] = {{"past the largest offset", std::numeric_limits<std::uint64_t>::max() - 1, 0},
                 {"base bytes cut short", 0, 1}, {"base bytes too long", 0, 4}};
    for (const auto& c : cases) {
        // The frame's CRC and length, the type, the offset, the count.
        Bytes frame(8 + 1 + 8 + 4);
        // The type follows the 8 bytes of CRC and length. The offset then takes bytes 9 to 16 and
        // the count 17 to 20, lowest byte first, so 3 needs only the first of its four.
        frame[8] = static_cast<std::uint8_t>(RecordType::OverwriteLarge);
        for (std::size_t i = 0; i < 8; ++i)
            frame[9 + i] = static_cast<std::uint8_t>(c.offset >> (8 * i));
        frame[17] = 3;
        frame.insert(frame.end(), bytes, bytes + 3);
        frame.insert(frame.end(), c.extra, 0x55);
        // Counts what follows the CRC and length, and must be written before the CRC, which covers
        // it.
        const auto length = static_cast<std::uint32_t>(frame.size() - 8);
        for (int i = 0; i < 4; ++i)
            frame[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
        const std::uint32_t crc = Crc32c(std::span(frame).subspan(4));
        // The CRC is stored turned right by 15 bits with a constant added. With a wrong one the
        // reader would report damage for the seal, and the test would say nothing about the claims
        // inside.
        const std::uint32_t masked = ((crc >> 15) | (crc << 17)) + 0xa282ead8u;
        for (int i = 0; i < 4; ++i)
            frame[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(masked >> (8 * i));
        JournalReader reader(frame);
        JournalRecord r;
        EXPECT_EQ(reader.Next(r), JournalReader::Status::Corrupt) << c.what;
    }
}

TEST(LargeJournal, ReplayGivesTheUnsavedBytesAfterEveryCut)
{
    const LargeJournal j(36);
    // Takes every cut in the first 64 bytes and then each seventh, to keep the number of replays
    // down.
    for (std::size_t cut = 0; cut <= j.encoded.size(); cut += cut < 64 ? 1 : 7) {
        std::size_t applied = 0;
        bool damaged = true;
        const LargeReplay replay = ReplayLargeRecords(std::span(j.encoded).first(cut), kSize, applied, damaged);
        const auto whole = static_cast<std::size_t>(std::upper_bound(j.ends.begin(), j.ends.end(), cut) - j.ends.begin());
        EXPECT_FALSE(damaged) << "cut at " << cut;
        EXPECT_EQ(applied, whole ? j.ends[whole - 1] : 0) << "cut at " << cut;
        // Compared without Differing: a byte overwritten with the value it had in the base still
        // counts as changed here.
        EXPECT_EQ(ChangedBytes(replay), j.after[whole]) << "cut at " << cut;
    }
}

// The base is told unchanged by the bytes the records kept, the stamp
// besides, and never by reading the file whole.
TEST(LargeJournal, BaseCheckComparesTheKeptBytesAndTheStamp)
{
    const LargeJournal j(7);
    std::size_t applied = 0;
    bool damaged = false;
    const LargeReplay replay = ReplayLargeRecords(j.encoded, kSize, applied, damaged);
    ASSERT_FALSE(damaged);
    const FileStamp stamp{3, 44, kSize, 1'700'000'000'000'000'000};
    // The lowest changed offset, as the map is sorted; some record must have kept the base's byte
    // for it.
    const std::int64_t changedAt = j.after.back().begin()->first;
    // A change far from all records goes unseen if the stamp is the same, as that byte is never
    // read. Any difference in the stamp is enough by itself, even when the bytes agree.
    const struct {
        const char* what;
        std::int64_t changed;  // the one file byte that differs from the base, or -1
        FileStamp now;
        bool unchanged;
    } cases[] = {
        {"as it was", -1, stamp, true},
        {"changed in a changed range", changedAt, stamp, false},
        {"changed elsewhere, stamp put back", (std::int64_t{1} << 33) + 5, stamp, true},
        {"another time stamp", -1, {3, 44, kSize, stamp.mtimeNs + 1}, false},
        {"another inode", -1, {3, 45, kSize, stamp.mtimeNs}, false},
        {"another size", -1, {3, 44, kSize + 1, stamp.mtimeNs}, false},
    };
    for (const auto& c : cases) {
        std::int64_t read = 0;
        const bool unchanged = replay.BaseUnchanged(stamp, c.now, [&](std::int64_t from, std::span<std::uint8_t> to) {
            for (std::size_t i = 0; i < to.size(); ++i) {
                const std::int64_t at = from + static_cast<std::int64_t>(i);
                // The inverted byte differs from the base's whatever that one is.
                to[i] = at == c.changed ? static_cast<std::uint8_t>(~BaseByte(at)) : BaseByte(at);
            }
            read += static_cast<std::int64_t>(to.size());
            return true;
        });
        EXPECT_EQ(unchanged, c.unchanged) << c.what;
        // 60 records of at most 24 bytes bound what may be read, 1440 bytes of the 64 GiB.
        EXPECT_LE(read, 60 * 24) << c.what;
    }
}

// A large document's records in a small one's replay are overwrites; the
// old kinds in a large one's, beyond overwrites, are refused.
TEST(LargeJournal, EachReplayTakesTheOverwritesItCanHold)
{
    JournalWriter writer;
    const std::uint8_t two[] = {0xAB, 0xCD};
    writer.OverwriteLarge(3, two, {});
    writer.Overwrite(4, two);
    writer.Insert(0, two);
    std::size_t applied = 0;
    bool damaged = false;
    const LargeReplay large = ReplayLargeRecords(writer.Pending(), 10, applied, damaged);
    EXPECT_TRUE(damaged);
    // The overwrites at 3 and 4 overlap and change bytes 3 to 5, none of them to its base value.
    // They stay although the insert after them is refused.
    EXPECT_EQ(Differing(ChangedBytes(large)).size(), 3u);
    // Takes all three records, and the insert of two makes 10 into 12. damaged is still true from
    // the call before, so this one must clear it.
    const JournalReplay small = ReplayRecords(writer.Pending(), 10, applied, damaged);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(small.Size(), 12);
}

} // namespace
