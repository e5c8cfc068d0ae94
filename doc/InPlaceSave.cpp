// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/InPlaceSave.h"

#include "doc/JournalFormat.h"
#include "platform/FileWrites.h"
#include "platform/JournalFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::function<void(SaveStep)> g_stepHook;

void Step(SaveStep step)
{
    if (g_stepHook)
        g_stepHook(step);
}

// The record: magic, version, the length of what follows up to the CRC,
// the file's device, inode and size, its path, the ranges (offset, length,
// CRC32C of the new bytes, the old bytes), then a masked CRC32C of it all.
// Little-endian. A save marks its record done by zeroing the magic.
constexpr char kMagic[8] = {'C', 'A', 'L', 'V', 'R', 'O', 'L', 'L'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kLengthAt = sizeof kMagic + 4;
constexpr std::size_t kFixed = kLengthAt + 8;

void Put(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t Masked(std::span<const std::uint8_t> data)
{
    const std::uint32_t crc = Crc32c(data);
    return ((crc >> 15) | (crc << 17)) + 0xa282ead8u;
}

struct OldRange {
    std::int64_t offset;
    std::uint32_t newCrc;
    std::span<const std::uint8_t> bytes;
};

struct Record {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::string path;
    std::vector<OldRange> ranges;  // into the record's bytes
};

// Reads fields from the record's bytes, failing once past their end.
struct Cursor {
    std::span<const std::uint8_t> in;
    bool ok = true;
    std::uint64_t Take(int bytes)
    {
        if (!ok || in.size() < static_cast<std::size_t>(bytes)) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | in[static_cast<std::size_t>(i)];
        in = in.subspan(static_cast<std::size_t>(bytes));
        return v;
    }
    std::span<const std::uint8_t> Bytes(std::uint64_t n)
    {
        if (!ok || in.size() < n) {
            ok = false;
            return {};
        }
        const auto part = in.first(n);
        in = in.subspan(n);
        return part;
    }
};

// The record at the start of bytes; what follows it is a longer record's
// left over, and ignored.
std::optional<Record> Decode(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kFixed || !std::equal(kMagic, kMagic + sizeof kMagic, bytes.begin()))
        return std::nullopt;
    Cursor whole{bytes.subspan(sizeof kMagic)};
    if (whole.Take(4) != kVersion)
        return std::nullopt;
    const std::uint64_t length = whole.Take(8);
    const auto body = whole.Bytes(length);
    Cursor crc{whole.Bytes(4)};
    if (!whole.ok || crc.Take(4) != Masked(bytes.first(kFixed + length)))
        return std::nullopt;
    Cursor in{body};
    Record r;
    r.device = in.Take(8);
    r.inode = in.Take(8);
    r.size = static_cast<std::int64_t>(in.Take(8));
    const auto name = in.Bytes(in.Take(4));
    r.path.assign(name.begin(), name.end());
    for (std::uint64_t count = in.Take(4); in.ok && count > 0; --count) {
        const auto offset = static_cast<std::int64_t>(in.Take(8));
        const std::uint64_t size = in.Take(8);
        const auto newCrc = static_cast<std::uint32_t>(in.Take(4));
        r.ranges.push_back({offset, newCrc, in.Bytes(size)});
    }
    if (!in.ok || !in.in.empty())
        return std::nullopt;
    return r;
}

bool WriteRanges(int fd, std::span<const OldRange> ranges)
{
    for (const OldRange& r : ranges)
        if (!WriteAll(fd, r.bytes.data(), r.bytes.size(), static_cast<off_t>(r.offset)))
            return false;
    return fdatasync(fd) == 0;
}

// Whether every range of the file holds the bytes the save wrote there.
bool HoldsNewBytes(int fd, std::span<const OldRange> ranges)
{
    std::vector<std::uint8_t> now;
    for (const OldRange& r : ranges) {
        now.resize(r.bytes.size());
        if (!ReadFully(fd, r.offset, now) || Crc32c(now) != r.newCrc)
            return false;
    }
    return true;
}

bool RemoveRecord(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

// Keeps errno across the clean-up after a failure.
bool FailWith(int code)
{
    errno = code;
    return false;
}

// The record file, kept from one save of the file to the next so that a
// save costs no new name: made, with its folder flushed, only the first time.
int OpenRecord(const std::string& path)
{
    const int kept = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (kept >= 0 || errno != ENOENT)
        return kept;
    const int made = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made < 0 || SyncFolder(path))
        return made;
    const int code = errno;
    close(made);
    unlink(path.c_str());
    errno = code;
    return -1;
}

} // namespace

void SetSaveStepHook(std::function<void(SaveStep)> hook) { g_stepHook = std::move(hook); }

bool SaveRangesInPlace(int fd, const std::string& path, std::span<const ChangedRange> ranges,
                       const std::string& rollbackPath)
{
    Step(SaveStep::Begin);
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return false;
    std::vector<std::uint8_t> record(kMagic, kMagic + sizeof kMagic);
    Put(record, kVersion, 4);
    Put(record, 0, 8);  // the length, known at the end
    Put(record, static_cast<std::uint64_t>(st.st_dev), 8);
    Put(record, static_cast<std::uint64_t>(st.st_ino), 8);
    Put(record, static_cast<std::uint64_t>(st.st_size), 8);
    Put(record, path.size(), 4);
    record.insert(record.end(), path.begin(), path.end());
    Put(record, ranges.size(), 4);
    std::vector<std::size_t> at;
    for (const ChangedRange& r : ranges) {
        if (r.offset < 0 || r.offset + static_cast<std::int64_t>(r.bytes.size()) > st.st_size)
            return FailWith(EINVAL);
        Put(record, static_cast<std::uint64_t>(r.offset), 8);
        Put(record, r.bytes.size(), 8);
        Put(record, Crc32c(r.bytes), 4);
        at.push_back(record.size());
        record.resize(record.size() + r.bytes.size());
        if (!ReadFully(fd, r.offset, std::span(record).last(r.bytes.size())))
            return FailWith(errno ? errno : EIO);
    }
    const std::uint64_t length = record.size() - kFixed;
    for (int i = 0; i < 8; ++i)
        record[kLengthAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    Put(record, Masked(record), 4);
    std::vector<OldRange> old;
    for (std::size_t k = 0; k < ranges.size(); ++k)
        old.push_back({ranges[k].offset, 0, std::span(record).subspan(at[k], ranges[k].bytes.size())});

    const int out = OpenRecord(rollbackPath);
    if (out < 0)
        return false;
    // In two writes only for the test seam, which stops between them.
    const std::size_t half = g_stepHook ? record.size() / 2 : record.size();
    bool ok = WriteAll(out, record.data(), half, 0);
    if (ok)
        Step(SaveStep::RecordHalfWritten);
    ok = ok && WriteAll(out, record.data() + half, record.size() - half, static_cast<off_t>(half))
         && fdatasync(out) == 0;
    int code = errno;
    const std::uint8_t done[sizeof kMagic] = {};
    const auto finish = [&] {
        // Not flushed: a record whose mark a power cut lost is one whose new
        // bytes are all in place, which recovery tells by their CRCs.
        WriteAll(out, done, sizeof done, 0);
        close(out);
    };
    if (!ok) {
        finish();
        return FailWith(code);
    }
    Step(SaveStep::RecordFlushed);

    for (std::size_t k = 0; ok && k < ranges.size(); ++k) {
        ok = WriteAll(fd, ranges[k].bytes.data(), ranges[k].bytes.size(), static_cast<off_t>(ranges[k].offset));
        if (ok && k == 0)
            Step(SaveStep::FirstRangeWritten);
    }
    if (ok)
        Step(SaveStep::RangesWritten);
    if (!ok || fdatasync(fd) != 0) {
        code = errno;
        // The old bytes go back at once; where that fails too, recovery does it.
        if (WriteRanges(fd, old))
            finish();
        else
            close(out);
        return FailWith(code);
    }
    Step(SaveStep::FileFlushed);
    finish();
    Step(SaveStep::RecordMarked);
    return true;
}

RollbackReport RecoverRollback(const std::string& rollbackPath)
{
    RollbackReport report;
    const int in = open(rollbackPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        report.status = errno == ENOENT ? RollbackStatus::Nothing : RollbackStatus::Failed;
        return report;
    }
    struct stat st {};
    std::vector<std::uint8_t> bytes;
    const bool read = fstat(in, &st) == 0 && S_ISREG(st.st_mode)
                      && (bytes.resize(static_cast<std::size_t>(st.st_size)), ReadFully(in, 0, bytes));
    close(in);
    if (!read) {
        report.status = RollbackStatus::Failed;
        return report;
    }
    const std::optional<Record> record = Decode(bytes);
    if (!record) {
        // Marked done, or cut short before it was flushed and so before any
        // range was written.
        RemoveRecord(rollbackPath);
        return report;
    }
    report.path = record->path;
    const int fd = open(record->path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    struct stat file {};
    if (fd < 0 || fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)
        || static_cast<std::uint64_t>(file.st_dev) != record->device
        || static_cast<std::uint64_t>(file.st_ino) != record->inode || file.st_size != record->size) {
        const int code = errno;
        if (fd >= 0)
            close(fd);
        if (fd < 0 && code != ENOENT && code != ENOTDIR) {
            report.status = RollbackStatus::Failed;
            return report;
        }
        report.status = RollbackStatus::OtherFile;
        RemoveRecord(rollbackPath);
        return report;
    }
    if (HoldsNewBytes(fd, record->ranges)) {
        close(fd);
        RemoveRecord(rollbackPath);
        report.status = RollbackStatus::Completed;
        return report;
    }
    const bool back = WriteRanges(fd, record->ranges);
    const int code = errno;
    close(fd);
    if (!back) {
        errno = code;
        report.status = RollbackStatus::Failed;
        return report;
    }
    RemoveRecord(rollbackPath);
    report.status = RollbackStatus::RolledBack;
    return report;
}
