// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSource.h"

#include "platform/JournalFile.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Serves both Open and CurrentSize: a regular file's size comes from its stat, a block device's
// from the ioctl, because st_size does not give a device's capacity. Open treats the -1 of a
// failed ioctl as a failure to open.
std::int64_t SizeOf(int fd, const struct stat& st)
{
    if (!S_ISBLK(st.st_mode))
        return st.st_size;
    std::uint64_t bytes = 0;
    return ioctl(fd, BLKGETSIZE64, &bytes) == 0 ? static_cast<std::int64_t>(bytes) : -1;
}

} // namespace

std::unique_ptr<FileSource> FileSource::Open(const std::string& path)
{
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        close(fd);
        // Set after close(), which may change errno itself.
        errno = EINVAL;
        return nullptr;
    }
    // Takes off only O_NONBLOCK and keeps the other status flags.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::unique_ptr<FileSource> source(new FileSource);
    source->m_fd = fd;
    source->m_blockDevice = S_ISBLK(st.st_mode);
    source->m_size = SizeOf(fd, st);
    source->m_stamp = StampFrom(st);
    // Replaces the st_size that StampFrom copied, so that a block device's stamp agrees with
    // Size().
    source->m_stamp.size = source->m_size;
    source->m_path = path;
    // m_fd is already set, so destroying source closes the descriptor.
    if (source->m_size < 0)
        return nullptr;
    return source;
}

FileSource::~FileSource()
{
    if (m_fd >= 0)
        close(m_fd);
}

std::int64_t FileSource::ReadAt(std::int64_t offset, std::span<std::uint8_t> out) const
{
    return ReadUpTo(m_fd, offset, out);
}

std::int64_t FileSource::CurrentSize() const
{
    struct stat st {};
    return fstat(m_fd, &st) == 0 ? SizeOf(m_fd, st) : -1;
}
