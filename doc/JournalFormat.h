// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The recovery journal of a document's unsaved changes, as bytes: a head
// naming the base the changes apply to, then one record per primitive
// change, each framed by a CRC32C and its length. One writer that only
// appends, one reader that trusts nothing.

#include "platform/FileStamp.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

std::uint32_t Crc32c(std::span<const std::uint8_t> data, std::uint32_t crc = 0);

// The 64-bit content hash of a base (XXH3), whole or in pieces.
std::uint64_t ContentHash(std::span<const std::uint8_t> data);
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;
    void Add(std::span<const std::uint8_t> data);
    std::uint64_t Value() const;

private:
    void* m_state;
};

// What the records apply to: the file as it was loaded or last saved
// (`name` its path), or for an untitled document (`name` its title) nothing.
// With a snapshot the bytes are instead the snapshot file's of that
// generation, still recovered as the file `name` names.
struct JournalHead {
    static constexpr std::uint32_t kVersion = 1;
    // No head is longer: its fixed fields, the longest name and the CRC.
    static constexpr std::size_t kMaxLength = 80 + (std::size_t{1} << 16) + 4;

    std::string name;
    bool untitled = false;
    FileStamp stamp;                  // of the file, at the last load or save
    std::optional<std::uint64_t> hash;  // ContentHash of the file's bytes, when known
    std::optional<std::uint32_t> snapshot;  // generation of the snapshot the records start from
    std::int64_t snapshotSize = 0;
    std::uint64_t snapshotHash = 0;
};

std::vector<std::uint8_t> EncodeHead(const JournalHead& head);
// The head at the start of bytes and its length, or nullopt when it is not
// one of ours, is cut short, damaged, or of another version.
std::optional<JournalHead> DecodeHead(std::span<const std::uint8_t> bytes, std::size_t* length);

enum class RecordType : std::uint8_t {
    Overwrite = 1,   // offset, the new bytes
    Insert = 2,      // offset, the inserted bytes
    InsertFill = 3,  // offset, count, the byte repeated
    Delete = 4,      // offset, count
    Replace = 5,     // offset, count deleted, the bytes inserted in their place
    // Replace at each of a run of offsets in turn, each where the ones before
    // left the bytes: the first offset, count deleted, the inserted bytes'
    // length and the bytes, then each later offset as the zigzag varint of
    // its difference from the one before. A Replace all is one record.
    ReplaceEach = 6,
    // Overwrite in a large document: a 64-bit offset, the new bytes, then
    // the base's bytes under them when this record is the first to overwrite
    // them (else none), so that recovery can tell the base unchanged by
    // comparing those with the file rather than hashing it whole.
    OverwriteLarge = 7,
};

struct JournalRecord {
    RecordType type = RecordType::Overwrite;
    std::int64_t offset = 0;             // at most INT32_MAX but in OverwriteLarge
    std::int32_t count = 0;              // bytes inserted, deleted or overwritten
                                         // (Replace: deleted)
    std::uint8_t fill = 0;               // InsertFill
    std::span<const std::uint8_t> bytes; // Overwrite and Insert: count bytes; Replace: those inserted
    std::span<const std::uint8_t> later; // ReplaceEach: the later offsets, encoded (checked by the reader)
    std::span<const std::uint8_t> base;  // OverwriteLarge: count bytes of the base, or none
};

// Every offset of a ReplaceEach record the reader returned, in order.
std::vector<std::int32_t> ReplaceEachOffsets(const JournalRecord& record);

// Encodes records into a buffer that the caller writes out and clears. Each
// is framed by its masked CRC32C (4), the length (4) of what follows, its
// type (1) and payload; the CRC covers the length, the type and the payload.
// Little-endian.
class JournalWriter {
public:
    void Overwrite(std::int32_t offset, std::span<const std::uint8_t> bytes);
    void Insert(std::int32_t offset, std::span<const std::uint8_t> bytes);
    void InsertFill(std::int32_t offset, std::int32_t count, std::uint8_t fill);
    void Delete(std::int32_t offset, std::int32_t count);
    void Replace(std::int32_t offset, std::int32_t count, std::span<const std::uint8_t> bytes);
    // REQUIRES: offsets is not empty.
    void ReplaceEach(std::span<const std::int32_t> offsets, std::int32_t count, std::span<const std::uint8_t> bytes);
    // REQUIRES: offset + bytes.size() <= INT64_MAX, bytes.size() <= kMaxLargeOverwrite,
    // base empty or as long as bytes.
    void OverwriteLarge(std::int64_t offset, std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> base);
    // The most bytes one OverwriteLarge record holds: with the base's, its
    // frame's length still fits 32 bits.
    static constexpr std::size_t kMaxLargeOverwrite = (std::size_t{1} << 31) - 16;
    // The most bytes ReplaceEach writes for each offset.
    static constexpr std::size_t kReplaceEachPerOffset = 5;

    std::span<const std::uint8_t> Pending() const { return m_out; }
    void Clear();

private:
    // The offset takes offsetBytes (4, or 8 for a large document's).
    void Add(RecordType type, std::int64_t offset, std::span<const std::uint8_t> bytes,
             std::span<const std::uint8_t> extra = {}, int offsetBytes = 4);
    std::vector<std::uint8_t> m_out;
};

// Reads the records after a head, in order, until the first that is not whole.
class JournalReader {
public:
    enum class Status {
        Record,    // `record` holds the next one
        End,       // every byte was read
        TornTail,  // the rest is a record cut short or ending in zeros, as a power cut leaves it
        Corrupt,   // the rest starts with a record that fails its checks
    };
    explicit JournalReader(std::span<const std::uint8_t> records) : m_rest(records) {}
    Status Next(JournalRecord& record);
    // Bytes read up to the end of the last whole record.
    std::size_t Consumed() const { return m_consumed; }
    // After a torn tail: the length of the record that the bytes cut short,
    // counted from the end of the last whole one; 0 when a record failed its
    // checks with only zeros after it, which more zeros would not change.
    std::size_t Wanted() const { return m_wanted; }

private:
    std::span<const std::uint8_t> m_rest;
    std::size_t m_consumed = 0;
    std::size_t m_wanted = 0;
};
