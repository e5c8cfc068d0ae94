// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LargeCopy.h"

#include "platform/FileWrites.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// Copies a byte range or a whole file between two open descriptors. CopyWholeFile tries a clone
// first, then checks for room, grows the target and hands the range to CopyFileRange. That walks
// the data in pieces of at most 64 MiB, each passed to CopyPiece, which falls back to
// CopyThroughMemory when the kernel declines. Between pieces CopyProgress reports the bytes done
// and checks for cancelling. Errors travel up through errno.
bool g_fullDisk = false;

// Small enough that progress and Escape are seen several times a second.
constexpr std::int64_t kPiece = std::int64_t{64} << 20;

// Reads errno, so it must run straight after the call that failed, before anything else can
// overwrite it.
CopyStatus Failure() { return errno == ENOSPC || errno == EDQUOT ? CopyStatus::NoRoom : CopyStatus::Failed; }

// Through memory, where the kernel cannot copy between these files.
bool CopyThroughMemory(int from, int to, off_t at, std::size_t size)
{
    static thread_local std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    while (size > 0) {
        const ssize_t got = pread(from, buffer.data(), std::min(size, buffer.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // A read of zero bytes sets no errno. The source ended before the range did, so EIO is
            // put there for Failure to see.
            errno = got == 0 ? EIO : errno;
            return false;
        }
        if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got), at))
            return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// One piece, in the kernel where it can, so that file systems sharing
// blocks reflink it.
bool CopyPiece(int from, int to, off_t at, std::size_t size)
{
    while (size > 0) {
        // Passing offsets leaves both descriptors' file positions untouched. The call moves these
        // copies itself, while `at` advances by the bytes reported done.
        off_t in = at;
        off_t out = at;
        const ssize_t done = copy_file_range(from, &in, to, &out, size, 0);
        if (done > 0) {
            at += done;
            size -= static_cast<std::size_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR)
            continue;
        // Zero is tested before errno, which is stale when nothing failed. Only the part not yet
        // copied goes through memory.
        if (done == 0 || errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            return CopyThroughMemory(from, to, at, size);
        return false;
    }
    return true;
}

} // namespace

void SimulateFullDisk(bool on) { g_fullDisk = on; }

bool CopyProgress::Advance(std::int64_t bytes)
{
    m_done += bytes;
    if (m_control.progress)
        m_control.progress(m_done, m_total);
    return !Cancelled();
}

CopyStatus CopyFileRange(int from, int to, std::int64_t offset, std::int64_t length, CopyProgress& progress,
                         CopyHoles holes)
{
    if (holes == CopyHoles::AsZeros) {
        for (std::int64_t at = offset; at < offset + length;) {
            const std::int64_t piece = std::min(offset + length - at, kPiece);
            if (!CopyPiece(from, to, static_cast<off_t>(at), static_cast<std::size_t>(piece)))
                return Failure();
            if (!progress.Advance(piece))
                return CopyStatus::Cancelled;
            at += piece;
        }
        return CopyStatus::Done;
    }
    const std::int64_t end = offset + length;
    for (std::int64_t at = offset; at < end;) {
        if (progress.Cancelled())
            return CopyStatus::Cancelled;
        // Holes read as zeros and are left as they are; where holes are not
        // known everything counts as data.
        std::int64_t data = lseek(from, at, SEEK_DATA);
        // ENXIO means no data from `at` to the end of the file, so the rest counts as done.
        if (data < 0) {
            if (errno == ENXIO)
                return progress.Advance(end - at) ? CopyStatus::Done : CopyStatus::Cancelled;
            data = at;
        }
        if (data >= end)
            return progress.Advance(end - at) ? CopyStatus::Done : CopyStatus::Cancelled;
        std::int64_t hole = lseek(from, data, SEEK_HOLE);
        hole = hole < 0 ? end : std::min(hole, end);
        const std::int64_t piece = std::min(hole - data, kPiece);
        if (!CopyPiece(from, to, static_cast<off_t>(data), static_cast<std::size_t>(piece)))
            return Failure();
        // The hole skipped before the data counts too, so the sum reaches the total. With data
        // from 10 to 100 MiB, the first round copies 64 and advances by 74; the next copies 26.
        if (!progress.Advance(data + piece - at))
            return CopyStatus::Cancelled;
        at = data + piece;
    }
    return CopyStatus::Done;
}

CopyStatus CopyWholeFile(int from, int to, const CopyControl& control)
{
    struct stat st {};
    if (fstat(from, &st) != 0)
        return CopyStatus::Failed;
    // A clone is already complete when reported, so a cancel at that point is ignored.
    if (!g_fullDisk && ioctl(to, FICLONE, from) == 0) {
        CopyProgress(control, st.st_size).Advance(st.st_size);
        return CopyStatus::Done;
    }
    struct statvfs room {};
    // st_blocks counts 512-byte units actually allocated, so holes need no room. If fstatvfs
    // fails, the copy goes ahead unchecked.
    const std::int64_t takes = static_cast<std::int64_t>(st.st_blocks) * 512;
    if (g_fullDisk
        || (fstatvfs(to, &room) == 0
            && static_cast<std::int64_t>(room.f_bavail) * static_cast<std::int64_t>(room.f_frsize) < takes))
        return CopyStatus::NoRoom;
    // Must precede the copy: skipped holes, including one at the end, exist in the target only
    // through this size.
    if (ftruncate(to, st.st_size) != 0)
        return Failure();
    CopyProgress progress(control, st.st_size);
    return CopyFileRange(from, to, 0, st.st_size, progress);
}
