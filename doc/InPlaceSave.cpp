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

// The record: magic, version, the file's device, inode and size, its path,
// the ranges (offset, length, old bytes), and a masked CRC32C of all that.
// Little-endian.
constexpr char kMagic[8] = {'C', 'A', 'L', 'V', 'R', 'O', 'L', 'L'};
constexpr std::uint32_t kVersion = 1;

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

std::optional<Record> Decode(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < sizeof kMagic + 4 || !std::equal(kMagic, kMagic + sizeof kMagic, bytes.begin()))
        return std::nullopt;
    const auto body = bytes.first(bytes.size() - 4);
    Cursor crc{bytes.last(4)};
    if (crc.Take(4) != Masked(body))
        return std::nullopt;
    Cursor in{body.subspan(sizeof kMagic)};
    if (in.Take(4) != kVersion)
        return std::nullopt;
    Record r;
    r.device = in.Take(8);
    r.inode = in.Take(8);
    r.size = static_cast<std::int64_t>(in.Take(8));
    const auto name = in.Bytes(in.Take(4));
    r.path.assign(name.begin(), name.end());
    for (std::uint64_t count = in.Take(4); in.ok && count > 0; --count) {
        const auto offset = static_cast<std::int64_t>(in.Take(8));
        r.ranges.push_back({offset, in.Bytes(in.Take(8))});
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

bool RemoveRecord(const std::string& path)
{
    return (unlink(path.c_str()) == 0 || errno == ENOENT) && SyncFolder(path);
}

// Keeps errno across the clean-up after a failure.
bool FailWith(int code)
{
    errno = code;
    return false;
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
    Put(record, static_cast<std::uint64_t>(st.st_dev), 8);
    Put(record, static_cast<std::uint64_t>(st.st_ino), 8);
    Put(record, static_cast<std::uint64_t>(st.st_size), 8);
    Put(record, path.size(), 4);
    record.insert(record.end(), path.begin(), path.end());
    Put(record, ranges.size(), 4);
    std::vector<OldRange> old;
    std::vector<std::size_t> at;
    for (const ChangedRange& r : ranges) {
        if (r.offset < 0 || r.offset + static_cast<std::int64_t>(r.bytes.size()) > st.st_size)
            return FailWith(EINVAL);
        Put(record, static_cast<std::uint64_t>(r.offset), 8);
        Put(record, r.bytes.size(), 8);
        at.push_back(record.size());
        record.resize(record.size() + r.bytes.size());
        if (!ReadFully(fd, r.offset, std::span(record).last(r.bytes.size())))
            return FailWith(errno ? errno : EIO);
    }
    Put(record, Masked(record), 4);
    for (std::size_t k = 0; k < ranges.size(); ++k)
        old.push_back({ranges[k].offset, std::span(record).subspan(at[k], ranges[k].bytes.size())});

    const int out = open(rollbackPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    const std::size_t half = record.size() / 2;
    bool ok = WriteAll(out, record.data(), half, 0);
    if (ok)
        Step(SaveStep::RecordHalfWritten);
    ok = ok && WriteAll(out, record.data() + half, record.size() - half, static_cast<off_t>(half))
         && fdatasync(out) == 0;
    int code = errno;
    if (close(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok || !SyncFolder(rollbackPath)) {
        code = ok ? errno : code;
        unlink(rollbackPath.c_str());
        return FailWith(code);
    }
    Step(SaveStep::RecordFlushed);

    ok = true;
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
            RemoveRecord(rollbackPath);
        return FailWith(code);
    }
    Step(SaveStep::FileFlushed);
    // The new bytes are on disk: a record left now would only put back the
    // old file, which is still one of the two whole files.
    RemoveRecord(rollbackPath);
    Step(SaveStep::RecordRemoved);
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
        // Cut short before it was flushed, so before any range was written.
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
