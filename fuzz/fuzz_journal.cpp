// SPDX-License-Identifier: GPL-3.0-or-later
// A recovery journal as a program that did not end leaves it: the head, the
// records read in turn, cut anywhere, and their replay over a base against a
// plain vector with each record applied by hand. Each input is read as it is
// and again resealed, its checksums made good, so that mutations reach the
// fields behind them.
#include "FuzzCheck.h"

#include "doc/JournalFormat.h"
#include "doc/ByteStore.h"
#include "doc/JournalReplay.h"
#include "doc/LargeReplay.h"
#include "platform/MovableBlock.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Span = std::span<const std::uint8_t>;

constexpr std::int64_t kMaxSize = std::numeric_limits<std::int32_t>::max();
// Beyond these the model keeps only the size, and the bytes are not made.
constexpr std::int64_t kModelBytes = 1 << 16;
constexpr std::int64_t kModelWork = 1 << 24;
constexpr std::int64_t kMadeBytes = 1 << 20;

std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }

void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// What resealing needs of the layout: the magic, where a head's name length
// lies, the CRC after the name, and how a stored CRC is masked. Every input
// checks that resealing leaves what the real reader accepted as it was.
constexpr char kMagic[] = "CALVJRNL";
constexpr std::size_t kHeadFixed = 80;
constexpr std::size_t kMaxName = 1 << 16;
std::uint32_t MaskedCrc(Span data)
{
    const std::uint32_t crc = Crc32c(data);
    return ((crc >> 15) | (crc << 17)) + 0xa282ead8u;
}

Bytes Reseal(Bytes bytes)
{
    std::size_t at = 0;
    if (bytes.size() >= kHeadFixed + 4 && std::memcmp(bytes.data(), kMagic, 8) == 0) {
        const std::uint32_t name = Le32(bytes.data() + kHeadFixed - 4);
        if (name <= kMaxName && bytes.size() >= kHeadFixed + name + 4)
            Put32(bytes.data() + kHeadFixed + name, MaskedCrc(Span(bytes).first(kHeadFixed + name)));
    }
    if (std::size_t length = 0; DecodeHead(bytes, &length))
        at = length;
    while (bytes.size() - at >= 8) {
        const std::uint32_t length = Le32(bytes.data() + at + 4);
        if (length == 0 || length > bytes.size() - at - 8)
            break;
        Put32(bytes.data() + at, MaskedCrc(Span(bytes).subspan(at + 4, 4 + length)));
        at += 8 + length;
    }
    return bytes;
}

// A copy in an allocation of exactly its size, so that AddressSanitizer
// stops any read past its end.
class Exact {
public:
    explicit Exact(Span bytes) : m_data(new std::uint8_t[bytes.size()]), m_size(bytes.size())
    {
        std::copy(bytes.begin(), bytes.end(), m_data.get());
    }
    Span Bytes() const { return {m_data.get(), m_size}; }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_size;
};

bool Within(Span part, Span whole)
{
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

bool Equal(Span a, Span b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

// A ReplaceEach record's offsets by the plain rule: zigzag differences,
// little-endian groups of seven bits.
std::vector<std::int64_t> PlainOffsets(const JournalRecord& r)
{
    std::vector<std::int64_t> offsets{r.offset};
    std::int64_t at = r.offset;
    for (std::size_t i = 0; i < r.later.size();) {
        std::uint64_t z = 0;
        for (int shift = 0;; shift += 7) {
            FUZZ_CHECK(i < r.later.size() && shift < 35);
            const std::uint8_t b = r.later[i++];
            z |= std::uint64_t{b & 0x7Fu} << shift;
            if (!(b & 0x80))
                break;
        }
        at += static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
        FUZZ_CHECK(at >= 0 && at <= kMaxSize);
        offsets.push_back(at);
    }
    return offsets;
}

bool SameRecord(const JournalRecord& a, const JournalRecord& b)
{
    if (a.type != b.type || a.offset != b.offset || a.count != b.count || a.fill != b.fill || !Equal(a.bytes, b.bytes)
        || !Equal(a.base, b.base))
        return false;
    return a.type != RecordType::ReplaceEach || ReplaceEachOffsets(a) == ReplaceEachOffsets(b);
}

bool SameHead(const JournalHead& a, const JournalHead& b)
{
    return a.name == b.name && a.untitled == b.untitled && a.stamp == b.stamp && a.hash == b.hash
           && a.snapshot == b.snapshot && a.snapshotSize == b.snapshotSize && a.snapshotHash == b.snapshotHash;
}

void CheckHead(const JournalHead& head, Span journal, std::size_t length)
{
    FUZZ_CHECK(length == kHeadFixed + 4 + head.name.size() && length <= journal.size());
    // The head is the same whatever follows it, and not one byte less is one.
    std::size_t again = 0;
    const auto alone = DecodeHead(Exact(journal.first(length)).Bytes(), &again);
    FUZZ_CHECK(alone && again == length && SameHead(*alone, head));
    FUZZ_CHECK(!DecodeHead(Exact(journal.first(length - 1)).Bytes(), &again));

    const Bytes encoded = EncodeHead(head);
    FUZZ_CHECK(encoded.size() == length);
    const auto back = DecodeHead(Exact(encoded).Bytes(), &again);
    FUZZ_CHECK(back && again == length && SameHead(*back, head));
}

struct Read {
    JournalRecord record;
    std::size_t begin;
    std::size_t end;
};

// JournalWriter gives the record back: the very bytes it was read from
// (ReplaceEach may have been read from longer varints than it writes), and
// those read again give the same record.
void CheckWrittenAgain(const JournalRecord& r, Span frame)
{
    JournalWriter writer;
    switch (r.type) {
    case RecordType::Overwrite: writer.Overwrite(r.offset, r.bytes); break;
    case RecordType::Insert: writer.Insert(r.offset, r.bytes); break;
    case RecordType::InsertFill: writer.InsertFill(r.offset, r.count, r.fill); break;
    case RecordType::Delete: writer.Delete(r.offset, r.count); break;
    case RecordType::Replace: writer.Replace(r.offset, r.count, r.bytes); break;
    case RecordType::ReplaceEach: {
        const std::vector<std::int32_t> offsets = ReplaceEachOffsets(r);
        const std::vector<std::int64_t> plain = PlainOffsets(r);
        FUZZ_CHECK(std::equal(offsets.begin(), offsets.end(), plain.begin(), plain.end()));
        writer.ReplaceEach(offsets, r.count, r.bytes);
        break;
    }
    case RecordType::OverwriteLarge:
        FUZZ_CHECK(r.base.empty() || r.base.size() == r.bytes.size());
        FUZZ_CHECK(r.offset <= std::numeric_limits<std::int64_t>::max() - r.count);
        writer.OverwriteLarge(r.offset, r.bytes, r.base);
        break;
    default: FUZZ_CHECK(!"a record of no known type");
    }
    if (r.type == RecordType::Overwrite || r.type == RecordType::Insert || r.type == RecordType::OverwriteLarge)
        FUZZ_CHECK(static_cast<std::size_t>(r.count) == r.bytes.size());
    if (r.type != RecordType::ReplaceEach)
        FUZZ_CHECK(Equal(writer.Pending(), frame));
    const Exact written(writer.Pending());
    JournalReader reader(written.Bytes());
    JournalRecord back;
    FUZZ_CHECK(reader.Next(back) == JournalReader::Status::Record);
    FUZZ_CHECK(reader.Consumed() == written.Bytes().size() && SameRecord(back, r));
    FUZZ_CHECK(reader.Next(back) == JournalReader::Status::End);
}

// Every record up to the first that is not whole. Consumed() grows by one
// whole frame per record, and stays put once the reader has stopped.
JournalReader::Status ReadAll(Span records, std::vector<Read>& read)
{
    JournalReader reader(records);
    JournalRecord r;
    JournalReader::Status status;
    std::size_t before = 0;
    while ((status = reader.Next(r)) == JournalReader::Status::Record) {
        const std::size_t end = reader.Consumed();
        FUZZ_CHECK(end > before && end <= records.size());
        const Span frame = records.subspan(before, end - before);
        FUZZ_CHECK(frame.size() >= 8 && frame.size() == 8 + std::size_t{Le32(frame.data() + 4)});
        FUZZ_CHECK(Within(r.bytes, frame) && Within(r.later, frame) && Within(r.base, frame));
        FUZZ_CHECK(r.offset >= 0 && r.count >= 0);
        FUZZ_CHECK(r.type == RecordType::OverwriteLarge || r.offset <= kMaxSize);
        CheckWrittenAgain(r, frame);
        read.push_back({r, before, end});
        before = end;
    }
    FUZZ_CHECK(reader.Consumed() == before);
    FUZZ_CHECK((status == JournalReader::Status::End) == (before == records.size()));
    FUZZ_CHECK(reader.Next(r) == status && reader.Consumed() == before);
    return status;
}

// The records of `bytes` are those of `read` in order, to the last wholly
// in it, and never one that was not there; `whole` says how many at least.
JournalReader::Status ReadAsBefore(Span bytes, const std::vector<Read>& read, std::size_t whole, std::size_t& got)
{
    const Exact copy(bytes);
    JournalReader reader(copy.Bytes());
    JournalRecord r;
    JournalReader::Status status;
    got = 0;
    while ((status = reader.Next(r)) == JournalReader::Status::Record) {
        FUZZ_CHECK(got < read.size() && reader.Consumed() == read[got].end && SameRecord(r, read[got].record));
        ++got;
    }
    FUZZ_CHECK(got >= whole);
    return status;
}

std::size_t WholeBefore(const std::vector<Read>& read, std::size_t cut)
{
    return static_cast<std::size_t>(
        std::partition_point(read.begin(), read.end(), [cut](const Read& r) { return r.end <= cut; }) - read.begin());
}

// A power cut leaves any prefix, or a prefix then zeros where the last
// writes never landed: either reads as the records wholly before the cut,
// then the end or a torn tail.
void CheckCuts(Span records, const std::vector<Read>& read, JournalReader::Status status)
{
    const std::size_t consumed = read.empty() ? 0 : read.back().end;
    std::vector<std::size_t> cuts;
    if (records.size() <= 256) {
        for (std::size_t c = 0; c <= records.size(); ++c)
            cuts.push_back(c);
    } else {
        // Each cut reads every record before it: inside the first and last
        // few records, and evenly between.
        for (std::size_t k = 0; k <= 64; ++k)
            cuts.push_back(records.size() * k / 64);
        for (std::size_t k = 0; k < read.size(); ++k)
            for (const std::size_t d : {1, 4, 5, 8, 9, 13})
                if ((k < 4 || k + 4 >= read.size()) && read[k].begin + d < read[k].end)
                    cuts.push_back(read[k].begin + d);
    }
    for (const std::size_t cut : cuts) {
        const std::size_t whole = WholeBefore(read, cut);
        const bool boundary = cut == (whole ? read[whole - 1].end : 0);
        std::size_t got = 0;
        const auto cutStatus = ReadAsBefore(records.first(cut), read, whole, got);
        FUZZ_CHECK(got == whole);
        if (boundary)
            FUZZ_CHECK(cutStatus == JournalReader::Status::End);
        else if (cut < consumed || status == JournalReader::Status::TornTail)
            FUZZ_CHECK(cutStatus == JournalReader::Status::TornTail);
        else
            FUZZ_CHECK(cutStatus == JournalReader::Status::TornTail || cutStatus == JournalReader::Status::Corrupt);

        if (boundary || cut >= consumed)
            continue;
        Bytes zeros(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(cut));
        zeros.resize(consumed, 0);
        if (Equal(zeros, records.first(consumed)))
            continue;
        FUZZ_CHECK(ReadAsBefore(zeros, read, whole, got) == JournalReader::Status::TornTail);
    }
}

// The bytes, with the place in the base each came from (-1: from a record),
// after each record applied by the plain rule of its kind.
struct Model {
    Bytes bytes;
    std::vector<std::int64_t> origin;
    std::int64_t size = 0;
    bool exact = true;
    std::int64_t work = 0;

    static bool Fits(std::int64_t now, const JournalRecord& r)
    {
        const std::int64_t at = r.offset;
        const std::int64_t count = r.count;
        const auto inserted = static_cast<std::int64_t>(r.bytes.size());
        switch (r.type) {
        case RecordType::Overwrite:
        case RecordType::OverwriteLarge:
        case RecordType::Delete: return at + count <= now;
        case RecordType::Insert:
        case RecordType::InsertFill: return at <= now && now + count <= kMaxSize;
        case RecordType::Replace: return at + count <= now && now - count + inserted <= kMaxSize;
        case RecordType::ReplaceEach:
            for (const std::int64_t each : PlainOffsets(r)) {
                if (each + count > now)
                    return false;
                now += inserted - count;
                if (now > kMaxSize)
                    return false;
            }
            return true;
        }
        return false;
    }

    void Splice(std::int64_t at, std::int64_t count, Span in, std::int64_t fills, std::uint8_t fill)
    {
        const std::int64_t added = static_cast<std::int64_t>(in.size()) + fills;
        size += added - count;
        work += size;
        if (!exact || size > kModelBytes || work > kModelWork) {
            exact = false;
            bytes.clear();
            origin.clear();
            return;
        }
        const auto b = bytes.begin() + at;
        const auto o = origin.begin() + at;
        bytes.insert(bytes.erase(b, b + count), in.begin(), in.end());
        origin.insert(origin.erase(o, o + count), in.size(), -1);
        bytes.insert(bytes.begin() + at, static_cast<std::size_t>(fills), fill);
        origin.insert(origin.begin() + at, static_cast<std::size_t>(fills), -1);
    }

    void Apply(const JournalRecord& r)
    {
        switch (r.type) {
        case RecordType::Overwrite:
        case RecordType::OverwriteLarge: Splice(r.offset, r.count, r.bytes, 0, 0); break;
        case RecordType::Insert: Splice(r.offset, 0, r.bytes, 0, 0); break;
        case RecordType::InsertFill: Splice(r.offset, 0, {}, r.count, r.fill); break;
        case RecordType::Delete: Splice(r.offset, r.count, {}, 0, 0); break;
        case RecordType::Replace: Splice(r.offset, r.count, r.bytes, 0, 0); break;
        case RecordType::ReplaceEach:
            for (const std::int64_t each : PlainOffsets(r))
                Splice(each, r.count, r.bytes, 0, 0);
            break;
        }
    }

    std::int64_t FromBase() const
    {
        return std::count_if(origin.begin(), origin.end(), [](std::int64_t o) { return o >= 0; });
    }
};

ByteStore BaseStore(const Bytes& base)
{
    ByteStore store;
    if (!base.empty()) {
        FUZZ_CHECK(store.Insert(0, static_cast<std::int64_t>(base.size()), 0));
        store.Overwrite(0, base);
    }
    return store;
}

Bytes BytesOf(const ByteStore& store)
{
    Bytes bytes(static_cast<std::size_t>(store.Size()));
    store.Read(0, bytes);
    return bytes;
}

Bytes BytesOf(std::optional<MovableBlock>& block)
{
    if (!block)
        return {};
    MovableBlock::Lock lock(*block);
    return Bytes(lock.Bytes().begin(), lock.Bytes().end());
}

// The replayed bytes made in the base's own block.
Bytes Materialized(const JournalReplay& replay, const Bytes& base)
{
    ByteStore store = BaseStore(base);
    auto size = static_cast<std::int64_t>(base.size());
    FUZZ_CHECK(replay.Materialize({store, size}));
    FUZZ_CHECK(size == replay.Size() && store.Size() == size);
    return BytesOf(store);
}

void CheckMaterialized(const JournalReplay& replay, const Bytes& base, const Model& model)
{
    FUZZ_CHECK(replay.Size() == model.size);
    if (model.exact)
        FUZZ_CHECK(Materialized(replay, base) == model.bytes);
}

// The replayed bytes made both ways, each base byte read once into its
// place; and when memory or a read fails, nothing made and the base as it was.
void CheckMade(const JournalReplay& replay, const Bytes& base, const Model& model)
{
    if (replay.Size() > kMadeBytes)
        return;
    const auto baseSize = static_cast<std::int64_t>(base.size());
    std::atomic<std::int64_t> read = 0;
    std::atomic<bool> inside = true;
    auto built = replay.Build([&](std::int64_t from, std::span<std::uint8_t> to) {
        const auto length = static_cast<std::int64_t>(to.size());
        if (from < 0 || length <= 0 || from + length > baseSize) {
            inside = false;
            return false;
        }
        std::copy_n(base.begin() + from, to.size(), to.begin());
        read += length;
        return true;
    });
    FUZZ_CHECK(inside && built && built->Size() == replay.Size());
    const Bytes made = BytesOf(built);
    built.reset();
    FUZZ_CHECK(made == Materialized(replay, base));
    if (model.exact)
        FUZZ_CHECK(made == model.bytes && read == model.FromBase());
    if (read > 0)
        FUZZ_CHECK(!replay.Build([](std::int64_t, std::span<std::uint8_t>) { return false; }));

    ByteStore store = BaseStore(base);
    auto size = static_cast<std::int64_t>(base.size());
    MovableBlock::SetAllocationLimit(base.size());
    const bool builtWithout = replay.Build([&](std::int64_t from, std::span<std::uint8_t> to) {
                                         std::copy_n(base.begin() + from, to.size(), to.begin());
                                         return true;
                                     }).has_value();
    const bool madeWithout = replay.Materialize({store, size});
    MovableBlock::SetAllocationLimit(std::nullopt);
    FUZZ_CHECK(builtWithout == (replay.Size() == 0));
    FUZZ_CHECK(madeWithout == (replay.Size() <= baseSize));
    if (madeWithout)
        FUZZ_CHECK(BytesOf(store) == made);
    else
        FUZZ_CHECK(size == baseSize && BytesOf(store) == base);
}

// Every record the reader gives, in a replay that goes on past those it
// refuses and in the program's, which stops at the first.
void CheckReplay(Span records, const std::vector<Read>& read, JournalReader::Status status, const Bytes& base)
{
    const auto baseSize = static_cast<std::int32_t>(base.size());
    Model model;
    model.bytes = base;
    model.size = baseSize;
    for (std::int64_t i = 0; i < baseSize; ++i)
        model.origin.push_back(i);

    JournalReplay replay(baseSize);
    std::optional<std::size_t> firstRefused;
    Model atStop;
    int refusalsShown = 0;
    for (std::size_t k = 0; k < read.size(); ++k) {
        const JournalRecord& r = read[k].record;
        const bool fits = Model::Fits(model.size, r);
        FUZZ_CHECK(replay.Apply(r) == fits);
        if (fits)
            model.Apply(r);
        else if (!firstRefused) {
            firstRefused = k;
            atStop = model;
        }
        FUZZ_CHECK(replay.Size() == model.size);
        if (k < 4 || std::has_single_bit(k + 1) || (!fits && refusalsShown++ < 4))
            CheckMaterialized(replay, base, model);
    }
    if (!firstRefused)
        atStop = model;
    // Its threads cost more than the rest: not for the base alone.
    if (!read.empty())
        CheckMade(replay, base, model);

    std::size_t applied = 1;
    bool damaged = false;
    const JournalReplay program = ReplayRecords(records, baseSize, applied, damaged);
    const std::size_t stop = firstRefused.value_or(read.size());
    FUZZ_CHECK(applied == (stop ? read[stop - 1].end : 0));
    FUZZ_CHECK(damaged == (firstRefused || status == JournalReader::Status::Corrupt));
    CheckMaterialized(program, base, atStop);
}

// The overwrites laid over a large document's file by the plain rule, one
// byte at a time: the changed ranges the large replay gives, and where it
// stops.
void CheckLargeReplay(Span records, const std::vector<Read>& read, JournalReader::Status status, std::int64_t size)
{
    LargeReplay replay(size);
    std::map<std::int64_t, std::uint8_t> model;
    std::vector<Span> bases;
    std::int64_t work = 0;
    std::optional<std::size_t> stop;
    for (std::size_t k = 0; k < read.size(); ++k) {
        const JournalRecord& r = read[k].record;
        const bool fits = (r.type == RecordType::Overwrite || r.type == RecordType::OverwriteLarge)
                          && r.offset + r.count <= size;
        FUZZ_CHECK(replay.Apply(r) == fits);
        if (!fits) {
            stop = k;
            break;
        }
        work += r.count;
        if (work <= kModelWork)
            for (std::size_t i = 0; i < r.bytes.size(); ++i)
                model[r.offset + static_cast<std::int64_t>(i)] = r.bytes[i];
        if (!r.base.empty())
            bases.push_back(r.base);
    }
    if (work <= kModelWork) {
        std::map<std::int64_t, std::uint8_t> got;
        std::int64_t end = -1;
        for (const ChangedRange& range : replay.Ranges()) {
            FUZZ_CHECK(range.offset > end && !range.bytes.empty());
            end = range.offset + static_cast<std::int64_t>(range.bytes.size());
            FUZZ_CHECK(end <= size);
            for (std::size_t i = 0; i < range.bytes.size(); ++i)
                got[range.offset + static_cast<std::int64_t>(i)] = range.bytes[i];
        }
        FUZZ_CHECK(got == model);
    }
    // The base check reads no more than the base bytes the records kept, each
    // where its record said.
    const FileStamp stamp{1, 2, size, 3};
    std::size_t asked = 0;
    const bool same = replay.BaseUnchanged(stamp, stamp, [&](std::int64_t from, std::span<std::uint8_t> to) {
        FUZZ_CHECK(asked < bases.size() && to.size() == bases[asked].size() && from >= 0 && from < size);
        std::copy(bases[asked].begin(), bases[asked].end(), to.begin());
        ++asked;
        return true;
    });
    FUZZ_CHECK(same && asked == bases.size());
    FUZZ_CHECK(!replay.BaseUnchanged(stamp, {1, 2, size, 4}, [](std::int64_t, std::span<std::uint8_t>) { return true; }));

    std::size_t applied = 1;
    bool damaged = false;
    ReplayLargeRecords(records, size, applied, damaged);
    FUZZ_CHECK(applied == (stop ? (*stop ? read[*stop - 1].end : 0) : (read.empty() ? 0 : read.back().end)));
    FUZZ_CHECK(damaged == (stop || status == JournalReader::Status::Corrupt));
}

// The base the program would lay the records over: a snapshot's size, none
// for an untitled document, else the file's (its size in the head standing
// in for the file's size now); small, so that the bytes can be made.
Bytes BaseOf(const std::optional<JournalHead>& head)
{
    std::int64_t size = 100;
    if (head)
        size = head->snapshot ? head->snapshotSize : head->untitled ? 0 : head->stamp.size;
    const auto bounded = static_cast<std::size_t>(static_cast<std::uint64_t>(size) % 4097);
    Bytes base(bounded);
    for (std::size_t i = 0; i < base.size(); ++i)
        base[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8) * 7 + 1);
    return base;
}

// Reads one journal as recovery does; where its head is not one, the whole
// of it as records. Returns the bytes the reader accepted, head included.
std::size_t CheckJournal(Span input)
{
    const Exact journal(input);
    std::size_t headLength = 0;
    const std::optional<JournalHead> head = DecodeHead(journal.Bytes(), &headLength);
    if (head)
        CheckHead(*head, journal.Bytes(), headLength);
    else
        headLength = 0;
    const Exact records(journal.Bytes().subspan(headLength));
    std::vector<Read> read;
    const JournalReader::Status status = ReadAll(records.Bytes(), read);
    CheckCuts(records.Bytes(), read, status);
    CheckReplay(records.Bytes(), read, status, BaseOf(head));
    CheckLargeReplay(records.Bytes(), read, status, head && !head->untitled ? std::max<std::int64_t>(head->stamp.size, 0) : std::int64_t{1} << 40);
    return headLength + (read.empty() ? 0 : read.back().end);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes input(data, data + size);
    const std::size_t accepted = CheckJournal(input);
    const Bytes sealed = Reseal(input);
    FUZZ_CHECK(std::equal(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(accepted), sealed.begin()));
    if (sealed != input)
        CheckJournal(sealed);
    return 0;
}
