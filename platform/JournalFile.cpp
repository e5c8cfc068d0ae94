// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/JournalFile.h"

#include "platform/FileWrites.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A new private file under a name nobody reads, locked before anything is in it.
int CreateLocked(const std::string& temp)
{
    ::unlink(temp.c_str());
    // After the unlink, O_EXCL makes the open fail if someone else creates the name first.
    // O_APPEND matters because Create and Replace keep this descriptor for the journal's later
    // appends.
    const int fd = ::open(temp.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    // The lock belongs to the open file, not its name, so it still holds after a rename.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        return -1;
    }
    return fd;
}

} // namespace

// Stops at a full span, the end of the file or an error; a short count does not tell the last two
// apart. pread leaves the file position alone.
std::int64_t ReadUpTo(int fd, std::int64_t offset, std::span<std::uint8_t> to)
{
    std::size_t done = 0;
    while (done < to.size()) {
        const ssize_t got = ::pread(fd, to.data() + done, to.size() - done, static_cast<off_t>(offset) + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

bool ReadFully(int fd, std::int64_t offset, std::span<std::uint8_t> to)
{
    return ReadUpTo(fd, offset, to) == static_cast<std::int64_t>(to.size());
}

FolderStatus MakePrivateFolder(const std::string& path)
{
    // Makes each leading part in turn: "/a/b" gives "/a", then "/a/b". The search starts at 1 so
    // that the root's slash does not yield an empty part.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return FolderStatus::Failed;
        if (slash == std::string::npos)
            break;
    }
    struct stat st {};
    // mkdir also reports EEXIST for a file or a link, so the last part is examined here, without
    // following it.
    if (::lstat(path.c_str(), &st) != 0)
        return FolderStatus::Failed;
    if (S_ISLNK(st.st_mode))
        return FolderStatus::Link;
    if (!S_ISDIR(st.st_mode))
        return FolderStatus::NotAFolder;
    if (st.st_uid != ::geteuid())
        return FolderStatus::OtherOwner;
    // An existing folder may be open to others, as with 0755; it is narrowed to 0700 before it
    // counts as Ok.
    return (st.st_mode & 07777) == 0700 || ::chmod(path.c_str(), 0700) == 0 ? FolderStatus::Ok : FolderStatus::Failed;
}

std::vector<std::string> FilesEndingWith(const std::string& folder, const std::string& suffix)
{
    return RegularFilesIn(folder, [&suffix](std::string_view name) {
        // A name that is nothing but the suffix is not taken.
        return name.size() > suffix.size() && name.ends_with(suffix);
    });
}

void RemoveStaleTemporaries(const std::string& folder)
{
    RemoveStaleTemporaries(folder, [](std::string_view name) { return name.size() > 4 && name.ends_with(".new"); });
}

bool WritePrivateFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::string temp = path + ".new";
    const int fd = CreateLocked(temp);
    if (fd < 0)
        return false;
    // The data is flushed before the rename, so that after a crash the name does not lead to a
    // half-written file.
    const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fdatasync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // By now the new file has its name; false here means only that the folder could not be
    // flushed.
    return SyncFolder(path);
}

JournalFile::JournalFile(int fd, std::string path, std::int64_t size)
    : m_path(std::move(path)), m_fd(fd), m_size(size)
{
}

std::unique_ptr<JournalFile> JournalFile::Create(const std::string& path, std::span<const std::uint8_t> head)
{
    const std::string temp = path + ".new";
    const int fd = CreateLocked(temp);
    if (fd < 0)
        return nullptr;
    // The descriptor stays open across the rename and becomes the journal's, so there is no moment
    // when the file has its name but no lock.
    if (!WriteAll(fd, head.data(), head.size()) || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        return nullptr;
    }
    std::unique_ptr<JournalFile> file(new JournalFile(fd, path, static_cast<std::int64_t>(head.size())));
    // Its name reaches the disk with the first flush of what is written to it.
    file->m_syncFolder = true;
    return file;
}

JournalFile::OpenStatus JournalFile::Open(const std::string& path, std::unique_ptr<JournalFile>& file)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return OpenStatus::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return OpenStatus::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // close may change errno, so the reason is saved first.
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? OpenStatus::Busy : OpenStatus::Failed;
    }
    file.reset(new JournalFile(fd, path, static_cast<std::int64_t>(st.st_size)));
    return OpenStatus::Ok;
}

JournalFile::~JournalFile()
{
    {
        // Setting the flag under the mutex keeps the syncer from missing the wake-up between its
        // test and its sleep. The join must come before the close, because the thread flushes
        // m_fd.
        const std::lock_guard want(m_wantMutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_syncer.joinable())
        m_syncer.join();
    ::close(m_fd);
}

std::int64_t JournalFile::ModifiedTime() const
{
    struct stat st {};
    return ::fstat(m_fd, &st) == 0 ? static_cast<std::int64_t>(st.st_mtim.tv_sec) : 0;
}

bool JournalFile::Append(std::span<const std::uint8_t> bytes)
{
    if (!WriteAll(m_fd, bytes.data(), bytes.size()))
        return false;
    // m_size counts only appends that went out whole; after a failed one the file may be longer
    // than it says.
    m_size += static_cast<std::int64_t>(bytes.size());
    return true;
}

bool JournalFile::ReadAt(std::int64_t offset, std::span<std::uint8_t> to) const
{
    return ReadFully(m_fd, offset, to);
}

bool JournalFile::ZerosFrom(std::int64_t offset) const
{
    std::vector<std::uint8_t> piece(std::size_t{1} << 20);
    for (std::int64_t at = offset; at < m_size;) {
        // Skips holes without reading them. The seek moves the file position, but appends go to
        // the end through O_APPEND and reads use pread.
        const off_t data = ::lseek(m_fd, static_cast<off_t>(at), SEEK_DATA);
        if (data < 0)
            return errno == ENXIO;  // nothing but a hole up to the end
        at = data;
        if (at >= m_size)
            break;
        // The last piece may be shorter: 2.5 MiB of data are read as 1, 1 and 0.5 MiB.
        const auto size = static_cast<std::size_t>(std::min<std::int64_t>(piece.size(), m_size - at));
        if (!ReadFully(m_fd, at, std::span(piece).first(size))
            || !std::all_of(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(size),
                            [](std::uint8_t b) { return b == 0; }))
            return false;
        at += static_cast<std::int64_t>(size);
    }
    return true;
}

bool JournalFile::Truncate(std::int64_t size)
{
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
        return false;
    m_size = size;
    return true;
}

bool JournalFile::Replace(std::span<const std::uint8_t> bytes)
{
    const std::string temp = m_path + ".new";
    const int fd = CreateLocked(temp);
    if (fd < 0)
        return false;
    // On disk before it takes the name: what it replaces may be all there is.
    if (!WriteAll(fd, bytes.data(), bytes.size()) || ::fdatasync(fd) != 0
        || ::rename(temp.c_str(), m_path.c_str()) != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    {
        // Keeps the syncer from flushing a descriptor that is being closed. Append and ReadAt use
        // m_fd without this mutex, so they must not run on another thread during a Replace.
        const std::lock_guard lock(m_fdMutex);
        ::close(std::exchange(m_fd, fd));
    }
    m_size = static_cast<std::int64_t>(bytes.size());
    // False at this point still leaves the new content in place and m_fd and m_size switched to
    // it.
    return SyncFolder(m_path);
}

void JournalFile::SyncSoon()
{
    {
        const std::lock_guard want(m_wantMutex);
        // Requests made before the thread gets to them merge into one flush. The thread starts
        // with the first request, and the mutex keeps two callers from both starting it.
        m_syncWanted = true;
        if (!m_syncer.joinable())
            m_syncer = std::thread(&JournalFile::SyncLoop, this);
    }
    m_wake.notify_one();
}

bool JournalFile::SyncNow()
{
    // Waits for a background flush under way, then flushes on the caller's thread; a request
    // already made with SyncSoon stays pending.
    const std::lock_guard lock(m_fdMutex);
    return ::fdatasync(m_fd) == 0;
}

void JournalFile::SyncLoop()
{
    std::unique_lock want(m_wantMutex);
    for (;;) {
        m_wake.wait(want, [this] { return m_syncWanted || m_stop; });
        // Testing the request rather than m_stop lets a flush still wanted at shutdown run before
        // the thread ends.
        if (!m_syncWanted)
            return;
        // Cleared before the flush, so a request that arrives during it causes another round and
        // covers bytes appended meanwhile.
        m_syncWanted = false;
        const bool folder = std::exchange(m_syncFolder, false);
        // Released during the slow flush, so that SyncSoon does not wait for the disk.
        want.unlock();
        {
            const std::lock_guard lock(m_fdMutex);
            ::fdatasync(m_fd);
            if (folder)
                SyncFolder(m_path);
        }
        want.lock();
    }
}

// Only the name goes; the open descriptor keeps the file itself alive until the destructor closes
// it.
void JournalFile::Remove() { ::unlink(m_path.c_str()); }
