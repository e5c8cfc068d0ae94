// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/JournalFormat.h"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace {

// Turns journal heads and edit records into bytes and back, with numbers stored little-endian and
// a masked CRC32C guarding each head and record. JournalWriter's edit methods lay out their fields
// and pass them to Add, which frames them and appends them to m_out. JournalReader::Next goes the
// other way: it checks the frame at the front of m_rest, has ParseRecord check and split the
// payload, and only then moves on. The layouts in the writer's methods and in ParseRecord must
// therefore change together, as must those of EncodeHead and DecodeHead.
constexpr std::uint32_t kMaskDelta = 0xa282ead8u;

// A CRC stored beside the data it covers is masked, so that the CRC of a
// run holding CRCs (a journal inside a journal) is not degenerate.
std::uint32_t Mask(std::uint32_t crc) { return ((crc >> 15) | (crc << 17)) + kMaskDelta; }

const std::array<std::uint32_t, 256>& Crc32cTable()
{
    // Built on the first call and kept. Entry i is what eight one-bit steps, low bit first, make
    // of the byte i, so the loop in Crc32cPortable can take a whole byte at a time.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

// Takes and returns the CRC in its inverted running form; Crc32c does the inversion at both ends.
// Crc32cSse42 keeps to the same convention, so the two are interchangeable.
std::uint32_t Crc32cPortable(const std::uint8_t* p, std::size_t n, std::uint32_t c)
{
    const auto& table = Crc32cTable();
    while (n--)
        c = table[(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c;
}

#if defined(__x86_64__)
// The attribute allows SSE4.2 instructions in this function alone, so it may run only after the
// CPU check in Crc32c.
__attribute__((target("sse4.2"))) std::uint32_t Crc32cSse42(const std::uint8_t* p, std::size_t n, std::uint32_t c)
{
    std::uint64_t wide = c;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, since p need not be aligned to 8 bytes.
        std::memcpy(&word, p, 8);
        wide = _mm_crc32_u64(wide, word);
    }
    // The 64-bit instruction leaves its upper 32 bits zero, so narrowing loses nothing before the
    // last 0 to 7 bytes go in singly.
    c = static_cast<std::uint32_t>(wide);
    for (; n > 0; --n)
        c = _mm_crc32_u8(c, *p++);
    return c;
}
#endif

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Does no bounds check: the caller must know that `bytes` bytes are there. It starts at the
// highest byte, so 34 12 (hex) gives 0x1234.
std::uint64_t GetLe(const std::uint8_t* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void StoreU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr char kMagic[8] = {'C', 'A', 'L', 'V', 'J', 'R', 'N', 'L'};
enum : std::uint32_t { kHasHash = 1, kHasSnapshot = 2, kUntitled = 4 };
// magic, version, flags, the stamp, hash, snapshot generation, size and hash, name length
constexpr std::size_t kHeadFixed = 8 + 4 + 4 + 32 + 8 + 4 + 8 + 8 + 4;
constexpr std::size_t kMaxName = 1 << 16;
// The head is 80 fixed bytes, the name and a 4-byte CRC, so the longest is 80 + 65536 + 4 = 65620
// bytes. A field added to the head must be added to kHeadFixed and kMaxLength too.
static_assert(kHeadFixed + kMaxName + 4 == JournalHead::kMaxLength);

// Reads fields in order from a span known to be long enough.
struct Cursor {
    const std::uint8_t* p;
    std::uint64_t Take(int bytes)
    {
        const std::uint64_t v = GetLe(p, bytes);
        p += bytes;
        return v;
    }
};

// Stored offsets and counts are unsigned; checking them against this limit before the cast to
// int32 keeps them from turning negative.
constexpr std::uint32_t kMaxOffset = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());

} // namespace

std::uint32_t Crc32c(std::span<const std::uint8_t> data, std::uint32_t crc)
{
    // Undoing the final inversion of an earlier result lets a caller go on from it: Crc32c(b,
    // Crc32c(a)) equals the CRC of a followed by b.
    crc = ~crc;
#if defined(__x86_64__)
    static const bool hardware = __builtin_cpu_supports("sse4.2");
    if (hardware)
        return ~Crc32cSse42(data.data(), data.size(), crc);
#endif
    return ~Crc32cPortable(data.data(), data.size(), crc);
}

std::uint64_t ContentHash(std::span<const std::uint8_t> data) { return XXH3_64bits(data.data(), data.size()); }

ContentHasher::ContentHasher() : m_state(XXH3_createState())
{
    XXH3_64bits_reset(static_cast<XXH3_state_t*>(m_state));
}

ContentHasher::~ContentHasher() { XXH3_freeState(static_cast<XXH3_state_t*>(m_state)); }

void ContentHasher::Add(std::span<const std::uint8_t> data)
{
    XXH3_64bits_update(static_cast<XXH3_state_t*>(m_state), data.data(), data.size());
}

// Taking the digest leaves the state as it was, so more data may be added afterwards.
std::uint64_t ContentHasher::Value() const { return XXH3_64bits_digest(static_cast<XXH3_state_t*>(m_state)); }

std::vector<std::uint8_t> EncodeHead(const JournalHead& head)
{
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    PutU32(out, JournalHead::kVersion);
    std::uint32_t flags = 0;
    if (head.hash)
        flags |= kHasHash;
    if (head.snapshot)
        flags |= kHasSnapshot;
    if (head.untitled)
        flags |= kUntitled;
    PutU32(out, flags);
    PutU64(out, head.stamp.device);
    PutU64(out, head.stamp.inode);
    PutU64(out, static_cast<std::uint64_t>(head.stamp.size));
    PutU64(out, static_cast<std::uint64_t>(head.stamp.mtimeNs));
    // A missing hash or snapshot generation is written as 0 to keep the fields at fixed places;
    // the flags tell it from a real 0.
    PutU64(out, head.hash.value_or(0));
    PutU32(out, head.snapshot.value_or(0));
    PutU64(out, static_cast<std::uint64_t>(head.snapshotSize));
    PutU64(out, head.snapshotHash);
    PutU32(out, static_cast<std::uint32_t>(head.name.size()));
    out.insert(out.end(), head.name.begin(), head.name.end());
    // Covers everything before it, magic included, and is computed before its own four bytes are
    // appended.
    PutU32(out, Mask(Crc32c(out)));
    return out;
}

std::optional<JournalHead> DecodeHead(std::span<const std::uint8_t> bytes, std::size_t* length)
{
    // With at least 84 bytes present, the unchecked reads of the fixed fields below stay inside
    // the span.
    if (bytes.size() < kHeadFixed + 4 || !std::equal(kMagic, kMagic + sizeof kMagic, bytes.begin()))
        return std::nullopt;
    Cursor in{bytes.data() + sizeof kMagic};
    if (in.Take(4) != JournalHead::kVersion)
        return std::nullopt;
    const auto flags = static_cast<std::uint32_t>(in.Take(4));
    JournalHead head;
    head.stamp.device = in.Take(8);
    head.stamp.inode = in.Take(8);
    head.stamp.size = static_cast<std::int64_t>(in.Take(8));
    head.stamp.mtimeNs = static_cast<std::int64_t>(in.Take(8));
    const std::uint64_t hash = in.Take(8);
    const auto generation = static_cast<std::uint32_t>(in.Take(4));
    head.snapshotSize = static_cast<std::int64_t>(in.Take(8));
    head.snapshotHash = in.Take(8);
    const std::uint64_t nameLength = in.Take(4);
    // The name length is not yet covered by a checked CRC, so it is bounded before it is used to
    // find that CRC.
    if (nameLength > kMaxName || bytes.size() < kHeadFixed + nameLength + 4)
        return std::nullopt;
    const std::size_t covered = kHeadFixed + nameLength;
    if (GetLe(bytes.data() + covered, 4) != Mask(Crc32c(bytes.first(covered))))
        return std::nullopt;
    if (flags & kHasHash)
        head.hash = hash;
    if (flags & kHasSnapshot)
        head.snapshot = generation;
    head.untitled = (flags & kUntitled) != 0;
    // The cursor has now taken all 80 fixed bytes and stands at the first byte of the name.
    head.name.assign(reinterpret_cast<const char*>(in.p), nameLength);
    *length = covered + 4;
    return head;
}

void JournalWriter::Add(RecordType type, std::int64_t offset, std::span<const std::uint8_t> bytes,
                        std::span<const std::uint8_t> extra, int offsetBytes)
{
    // A frame is the CRC (4 bytes), the length (4), the type (1), the offset, then bytes and
    // extra. The length counts from the type on: inserting 3 bytes with a 4-byte offset gives 1 +
    // 4 + 3 = 8, and a frame of 16.
    const std::size_t start = m_out.size();
    const auto at = static_cast<std::size_t>(offsetBytes);
    const std::size_t length = 1 + at + bytes.size() + extra.size();
    m_out.resize(start + 8 + length);
    // Taken only after the resize, which may move the buffer.
    std::uint8_t* p = m_out.data() + start;
    StoreU32(p + 4, static_cast<std::uint32_t>(length));
    p[8] = static_cast<std::uint8_t>(type);
    for (std::size_t i = 0; i < at; ++i)
        p[9 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(offset) >> (8 * i));
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty())
        std::memcpy(p + 9 + at, bytes.data(), bytes.size());
    if (!extra.empty())
        std::memcpy(p + 9 + at + bytes.size(), extra.data(), extra.size());
    // Comes last because it covers the length field and all that follows it, so a damaged length
    // is caught as well.
    StoreU32(p, Mask(Crc32c({p + 4, 4 + length})));
}

void JournalWriter::Clear()
{
    // Room for the next command's records stays; a big paste's copy goes.
    if (m_out.capacity() > (std::size_t{16} << 20))
        std::vector<std::uint8_t>().swap(m_out);
    else
        m_out.clear();
}

void JournalWriter::Overwrite(std::int32_t offset, std::span<const std::uint8_t> bytes)
{
    Add(RecordType::Overwrite, offset, bytes);
}

void JournalWriter::Insert(std::int32_t offset, std::span<const std::uint8_t> bytes)
{
    Add(RecordType::Insert, offset, bytes);
}

void JournalWriter::InsertFill(std::int32_t offset, std::int32_t count, std::uint8_t fill)
{
    std::uint8_t tail[5];
    StoreU32(tail, static_cast<std::uint32_t>(count));
    tail[4] = fill;
    Add(RecordType::InsertFill, offset, {}, tail);
}

void JournalWriter::Delete(std::int32_t offset, std::int32_t count)
{
    std::uint8_t tail[4];
    StoreU32(tail, static_cast<std::uint32_t>(count));
    Add(RecordType::Delete, offset, {}, tail);
}

void JournalWriter::Replace(std::int32_t offset, std::int32_t count, std::span<const std::uint8_t> bytes)
{
    // The deleted count travels in Add's first span so that it lands ahead of the inserted bytes.
    // Their number is not stored: they run to the end of the record.
    std::uint8_t deleted[4];
    StoreU32(deleted, static_cast<std::uint32_t>(count));
    Add(RecordType::Replace, offset, deleted, bytes);
}

namespace {

// Folds the sign into the low bit, so that small steps either way give small numbers: 0, -1, 1, -2
// become 0, 1, 2, 3. UnZigZag(5) takes 2 and flips all its bits, giving -3.
std::uint64_t ZigZag(std::int64_t v) { return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63); }
std::int64_t UnZigZag(std::uint64_t z) { return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1); }

// The next varint of `in` from `at`, moving `at` past it; nullopt when it
// is cut short or longer than an offset's difference needs.
std::optional<std::uint64_t> TakeVarint(std::span<const std::uint8_t> in, std::size_t& at)
{
    std::uint64_t value = 0;
    // Each byte gives seven bits, lowest first, and its high bit says that another follows: AC 02
    // (hex) is 0x2C + (2 << 7) = 300. The bound also keeps damaged input from running on.
    for (int shift = 0; shift < 7 * static_cast<int>(JournalWriter::kReplaceEachPerOffset); shift += 7) {
        if (at == in.size())
            return std::nullopt;
        const std::uint8_t b = in[at++];
        value |= std::uint64_t{b & 0x7Fu} << shift;
        if (!(b & 0x80))
            return value;
    }
    return std::nullopt;
}

// Calls f with each later offset of a ReplaceEach record whose first is
// `first`; false as soon as one is not a varint or leaves the offsets' range.
template <class F>
bool ForEachLater(std::int64_t first, std::span<const std::uint8_t> later, F&& f)
{
    std::int64_t at = first;
    for (std::size_t i = 0; i < later.size();) {
        const auto z = TakeVarint(later, i);
        if (!z)
            return false;
        at += UnZigZag(*z);
        // Checked after every step, not just at the end, so f never sees an offset outside the
        // range and the cast below keeps its value.
        if (at < 0 || at > kMaxOffset)
            return false;
        f(static_cast<std::int32_t>(at));
    }
    return true;
}

} // namespace

void JournalWriter::ReplaceEach(std::span<const std::int32_t> offsets, std::int32_t count,
                                std::span<const std::uint8_t> bytes)
{
    // Requires at least one offset, as the first goes into the frame's offset field. The tail
    // holds the deleted count, the inserted size, the inserted bytes and then the later offsets;
    // the size is needed here because the offsets follow the bytes.
    std::vector<std::uint8_t> tail(8 + bytes.size());
    StoreU32(tail.data(), static_cast<std::uint32_t>(count));
    StoreU32(tail.data() + 4, static_cast<std::uint32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), tail.begin() + 8);
    tail.reserve(tail.size() + (offsets.size() - 1) * kReplaceEachPerOffset);
    for (std::size_t k = 1; k < offsets.size(); ++k) {
        // Subtracted in 64 bits, as the difference of two int32 values may not fit in 32. Offsets
        // 10, 160, 157 give differences 150 and -3, zigzag 300 and 5, stored as AC 02 and 05
        // (hex).
        std::uint64_t z = ZigZag(std::int64_t{offsets[k]} - offsets[k - 1]);
        for (; z >= 0x80; z >>= 7)
            tail.push_back(static_cast<std::uint8_t>(z | 0x80));
        tail.push_back(static_cast<std::uint8_t>(z));
    }
    Add(RecordType::ReplaceEach, offsets[0], tail);
}

void JournalWriter::OverwriteLarge(std::int64_t offset, std::span<const std::uint8_t> bytes,
                                   std::span<const std::uint8_t> base)
{
    // The base is either empty or exactly as long as bytes. No field records which; ParseRecord
    // tells by the size of what follows the count.
    std::uint8_t count[4];
    StoreU32(count, static_cast<std::uint32_t>(bytes.size()));
    std::vector<std::uint8_t> tail(bytes.size() + base.size());
    std::copy(bytes.begin(), bytes.end(), tail.begin());
    std::copy(base.begin(), base.end(), tail.begin() + static_cast<std::ptrdiff_t>(bytes.size()));
    Add(RecordType::OverwriteLarge, offset, count, tail, 8);
}

std::vector<std::int32_t> ReplaceEachOffsets(const JournalRecord& record)
{
    std::vector<std::int32_t> offsets{static_cast<std::int32_t>(record.offset)};
    // The result can be ignored for a record from JournalReader, because ParseRecord has already
    // walked the same offsets and refused bad ones.
    ForEachLater(record.offset, record.later, [&](std::int32_t at) { offsets.push_back(at); });
    return offsets;
}

namespace {

// The record of `type` whose payload (after the type) is `payload`, or
// nullopt when it fails its checks.
std::optional<JournalRecord> ParseRecord(RecordType type, std::span<const std::uint8_t> payload)
{
    // The record's spans point into the payload rather than copying it, so the journal's bytes
    // must outlive the record.
    JournalRecord r;
    r.type = type;
    if (type == RecordType::OverwriteLarge) {
        if (payload.size() < 12)
            return std::nullopt;
        const std::uint64_t offset = GetLe(payload.data(), 8);
        const std::uint64_t count = GetLe(payload.data() + 8, 4);
        const auto rest = payload.subspan(12);
        // Subtracting count from the maximum, instead of adding it to offset, avoids overflow in
        // the check itself. A count of 3 must be followed by 3 bytes, or by 6 when the base is
        // there.
        if (count > JournalWriter::kMaxLargeOverwrite
            || offset > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - count
            || (rest.size() != count && rest.size() != 2 * count))
            return std::nullopt;
        r.offset = static_cast<std::int64_t>(offset);
        r.count = static_cast<std::int32_t>(count);
        r.bytes = rest.first(count);
        r.base = rest.subspan(count);
        return r;
    }
    if (payload.size() < 4 || GetLe(payload.data(), 4) > kMaxOffset)
        return std::nullopt;
    r.offset = static_cast<std::int32_t>(GetLe(payload.data(), 4));
    const auto rest = payload.subspan(4);
    switch (type) {
    case RecordType::Overwrite:
    case RecordType::Insert:
        if (rest.size() > kMaxOffset)
            return std::nullopt;
        r.count = static_cast<std::int32_t>(rest.size());
        r.bytes = rest;
        break;
    case RecordType::InsertFill:
    case RecordType::Delete: {
        const std::size_t expected = type == RecordType::InsertFill ? 5 : 4;
        // The size must match exactly, so stray bytes after the fields make the record invalid.
        if (rest.size() != expected || GetLe(rest.data(), 4) > kMaxOffset)
            return std::nullopt;
        r.count = static_cast<std::int32_t>(GetLe(rest.data(), 4));
        if (type == RecordType::InsertFill)
            r.fill = rest[4];
        break;
    }
    case RecordType::Replace:
        if (rest.size() < 4 || GetLe(rest.data(), 4) > kMaxOffset || rest.size() - 4 > kMaxOffset)
            return std::nullopt;
        r.count = static_cast<std::int32_t>(GetLe(rest.data(), 4));
        r.bytes = rest.subspan(4);
        break;
    case RecordType::ReplaceEach: {
        // The size test comes first so that both reads stay in bounds. The last test keeps the
        // inserted bytes inside the record; whatever is left after them is the later offsets.
        if (rest.size() < 8 || GetLe(rest.data(), 4) > kMaxOffset || GetLe(rest.data() + 4, 4) > kMaxOffset
            || GetLe(rest.data() + 4, 4) > rest.size() - 8)
            return std::nullopt;
        r.count = static_cast<std::int32_t>(GetLe(rest.data(), 4));
        const auto inserted = static_cast<std::size_t>(GetLe(rest.data() + 4, 4));
        r.bytes = rest.subspan(8, inserted);
        r.later = rest.subspan(8 + inserted);
        if (!ForEachLater(r.offset, r.later, [](std::int32_t) {}))
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    return r;
}

} // namespace

JournalReader::Status JournalReader::Next(JournalRecord& record)
{
    if (m_rest.empty())
        return Status::End;
    // A power cut leaves the last record cut short, or its last bytes and
    // those of the records written with it as zeros: a record that fails
    // with nothing but zeros after it was never whole.
    const auto zerosFrom = [this](std::size_t at) {
        return std::all_of(m_rest.begin() + static_cast<std::ptrdiff_t>(at), m_rest.end(),
                           [](std::uint8_t b) { return b == 0; });
    };
    // Stays 0 unless the record might be completed by more bytes; then it is how many m_rest would
    // have to hold.
    m_wanted = 0;
    if (m_rest.size() < 8) {
        m_wanted = 8;
        return Status::TornTail;
    }
    const std::uint64_t length = GetLe(m_rest.data() + 4, 4);
    // Add counts the type byte in the length, so it never writes 0 here.
    if (length == 0)
        return zerosFrom(8) ? Status::TornTail : Status::Corrupt;
    if (length > m_rest.size() - 8) {
        m_wanted = 8 + static_cast<std::size_t>(length);
        return Status::TornTail;
    }
    const std::size_t whole = 8 + static_cast<std::size_t>(length);
    // For the last record nothing follows, so a wrong CRC there counts as a torn tail; with any
    // nonzero byte after it the journal is corrupt.
    if (GetLe(m_rest.data(), 4) != Mask(Crc32c(m_rest.subspan(4, 4 + length))))
        return zerosFrom(whole) ? Status::TornTail : Status::Corrupt;

    const auto r = ParseRecord(static_cast<RecordType>(m_rest[8]), m_rest.subspan(9, whole - 9));
    // The CRC matched, so these are the bytes as they were framed, and a cut-short write cannot
    // explain the failure.
    if (!r)
        return Status::Corrupt;
    record = *r;
    // Reached only for a good record. With any other status m_rest and m_consumed stay put, so
    // m_consumed is the total size of the records accepted so far.
    m_rest = m_rest.subspan(whole);
    m_consumed += whole;
    return Status::Record;
}
