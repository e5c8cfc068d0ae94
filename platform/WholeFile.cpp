// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WholeFile.h"

#include "platform/FileWrites.h"
#include "platform/JournalFile.h"
#include "platform/LargeCopy.h"
#include "platform/XdgHome.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

int g_failures = 0;
int g_fullReservations = 0;
bool g_bareFileSystem = false;

// The test seam's full disk, met where a real one is.
bool DiskFull()
{
    if (g_fullReservations == 0)
        return false;
    --g_fullReservations;
    errno = ENOSPC;
    return true;
}

// The calls a file system without owners or preallocation refuses, through
// the test seam.
int Fallocate(int fd, off_t size)
{
    if (g_bareFileSystem) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return DiskFull() ? -1 : fallocate(fd, 0, 0, size);
}

int Fchown(int fd, uid_t uid, gid_t gid)
{
    if (g_bareFileSystem) {
        errno = ENOSYS;
        return -1;
    }
    return fchown(fd, uid, gid);
}

int Fchmod(int fd, mode_t mode)
{
    if (g_bareFileSystem) {
        errno = ENOSYS;
        return -1;
    }
    return fchmod(fd, mode);
}

// The file a path finally names: a link's target when the link leads anywhere.
std::string Resolve(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char real[PATH_MAX];
    return realpath(path.c_str(), real) ? std::string(real) : path;
}

// Large blocks go from memory straight to the disk. Through the page cache
// every 4 KiB of the new file takes a freshly allocated page, and on a machine
// that hands freed memory back to its host, getting those pages made a
// 256 MiB save take a second. The unaligned tail, and any file system that
// takes no direct writes, go through the page cache.
bool WriteFrom(int fd, std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t kAlign = 4096;
    constexpr std::size_t kDirectFrom = std::size_t{1} << 20;
    std::size_t direct = bytes.size() / kAlign * kAlign;
    const int flags = fcntl(fd, F_GETFL);
    if (bytes.size() < kDirectFrom || reinterpret_cast<std::uintptr_t>(bytes.data()) % kAlign != 0 || flags < 0
        || fcntl(fd, F_SETFL, flags | O_DIRECT) != 0)
        direct = 0;
    if (direct > 0) {
        const bool wrote = WriteAll(fd, bytes.data(), direct, 0);
        const int code = errno;
        fcntl(fd, F_SETFL, flags);
        if (!wrote && code != EINVAL) {
            errno = code;
            return false;
        }
        if (!wrote)
            direct = 0;
    }
    return WriteAll(fd, bytes.data() + direct, bytes.size() - direct, static_cast<off_t>(direct));
}

constexpr std::string_view kTempPrefix = ".cv";
constexpr std::string_view kTempChars = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTempRandom = 10;

bool IsTemporaryName(std::string_view name)
{
    return name.size() == kTempPrefix.size() + kTempRandom && name.starts_with(kTempPrefix)
           && name.find_first_not_of(kTempChars, kTempPrefix.size()) == std::string_view::npos;
}

// Calls make(name) on fresh names in folder until one is free, and returns
// that name; empty, with errno set, when none could be had. A short name
// whatever the target's, so a name near the limit still fits.
template <class Make>
std::string OnFreshName(const std::string& folder, Make make)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/" + std::string(kTempPrefix);
        for (std::size_t i = 0; i < kTempRandom; ++i)
            name += kTempChars[QRandomGenerator::global()->bounded(static_cast<int>(kTempChars.size()))];
        if (make(name))
            return name;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

// The proof that a temporary is one of ours, for the remover: a record in
// the user's state folder (0700, its files 0600), named after the
// temporary's device, inode and name and holding its full path, made before
// the temporary's first byte and removed once that name is gone. A name
// alone proves nothing: a user may have a file called so.
std::string RecordsFolder()
{
    return QFile::encodeName(XdgHome("XDG_STATE_HOME", QStringLiteral("/.local/state"))).toStdString()
           + "/calvora/temporaries";
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string RecordName(std::uint64_t device, std::uint64_t inode, const std::string& path)
{
    return RecordsFolder() + "/" + std::to_string(device) + "-" + std::to_string(inode) + "-" + BaseName(path);
}

// The path as every instance names it, whatever its working folder.
std::string CanonicalPath(const std::string& path)
{
    char real[PATH_MAX];
    return realpath(FolderOf(path).c_str(), real) ? std::string(real) + "/" + BaseName(path) : std::string();
}

std::string ReadRecord(const std::string& record)
{
    const int fd = open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text(PATH_MAX + 1, '\0');
    const ssize_t got = read(fd, text.data(), text.size());
    close(fd);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

} // namespace

class TemporaryRecord {
public:
    TemporaryRecord() = default;
    TemporaryRecord(const TemporaryRecord&) = delete;
    TemporaryRecord& operator=(const TemporaryRecord&) = delete;
    ~TemporaryRecord() { Remove(); }

    // Records the file device/inode as the temporary at path. Without a
    // state folder of the user's own there is none, and so no removal.
    void Make(const std::string& path, std::uint64_t device, std::uint64_t inode)
    {
        Remove();
        const std::string canonical = CanonicalPath(path);
        if (canonical.empty() || MakePrivateFolder(RecordsFolder()) != FolderStatus::Ok)
            return;
        const std::string record = RecordName(device, inode, path);
        const int fd = open(record.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const bool written = WriteAll(fd, reinterpret_cast<const std::uint8_t*>(canonical.data()), canonical.size());
        if (close(fd) == 0 && written)
            m_record = record;
        else
            unlink(record.c_str());
    }
    void Remove()
    {
        if (!m_record.empty())
            unlink(m_record.c_str());
        m_record.clear();
    }

private:
    std::string m_record;
};

namespace {

bool IsRecorded(const std::string& path, const struct stat& file)
{
    const std::string canonical = CanonicalPath(path);
    return !canonical.empty()
           && ReadRecord(RecordName(static_cast<std::uint64_t>(file.st_dev), static_cast<std::uint64_t>(file.st_ino),
                                    path))
                  == canonical;
}

// Drops the records of temporaries that are gone: put in place or removed
// by a save killed before it dropped the record, or removed as leftovers.
// A minute's grace covers a record being written, and one made just before
// its link.
void RemoveDeadRecords()
{
    const std::string folder = RecordsFolder();
    const std::time_t old = std::time(nullptr) - 60;
    for (const std::string& name : RegularFilesIn(folder, [](std::string_view) { return true; })) {
        const std::string record = folder + "/" + name;
        struct stat st {};
        if (lstat(record.c_str(), &st) != 0 || st.st_mtime >= old)
            continue;
        unsigned long long device = 0;
        unsigned long long inode = 0;
        struct stat named {};
        if (std::sscanf(name.c_str(), "%llu-%llu-", &device, &inode) == 2
            && lstat(ReadRecord(record).c_str(), &named) == 0 && named.st_dev == device && named.st_ino == inode)
            continue;
        unlink(record.c_str());
    }
}

// A new private temporary of ours, recorded, and locked so that no other
// instance takes it for one a dead save left; a file system without locks
// keeps only the minute's grace.
int CreateTemporary(const std::string& name, mode_t mode, TemporaryRecord& record)
{
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0) {
        flock(fd, LOCK_EX | LOCK_NB);
        record.Make(name, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
    }
    return fd;
}

// Whether running the file gives more than its user's rights: a set-id bit
// or file capabilities. Unknown counts as yes.
bool RunsPrivileged(const std::string& path, unsigned mode)
{
    if (mode & (S_ISUID | S_ISGID))
        return true;
    return getxattr(path.c_str(), "security.capability", nullptr, 0) >= 0 || (errno != ENODATA && errno != ENOTSUP);
}

// Zeros where the file has holes before `end`: they read the same, and
// take their room now.
bool FillHoles(int fd, off_t end)
{
    std::vector<std::uint8_t> zeros;
    for (off_t at = 0; at < end;) {
        const off_t hole = lseek(fd, at, SEEK_HOLE);
        if (hole < 0 || hole >= end)
            return hole >= 0 || errno == EINVAL;  // EINVAL: holes unknown there, none made by us
        off_t data = lseek(fd, hole, SEEK_DATA);
        if (data < 0 && errno != ENXIO)
            return false;
        data = data < 0 ? end : std::min(data, end);
        for (off_t from = hole; from < data;) {
            const std::size_t size = static_cast<std::size_t>(std::min<off_t>(data - from, off_t{1} << 20));
            zeros.resize(std::max(zeros.size(), size));
            if (!WriteAll(fd, zeros.data(), size, from))
                return false;
            from += static_cast<off_t>(size);
        }
        at = data;
    }
    return true;
}

// Takes the room for `bytes` in the file written in place before any old
// byte is overwritten, so that a full disk fails while the file is whole.
// Gives how many leading bytes are left to write, or nullopt with errno
// set and the file as it was, its time stamp included.
std::optional<std::size_t> ReserveRoom(int fd, std::span<const std::uint8_t> bytes)
{
    const off_t size = static_cast<off_t>(bytes.size());
    if (size == 0)
        return bytes.size();
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return std::nullopt;
    const off_t oldSize = st.st_size;
    std::optional<std::size_t> left;
    if (Fallocate(fd, size) == 0) {
        left = bytes.size();
    } else if (errno == EOPNOTSUPP || errno == ENOSYS) {
        // No fallocate here (ext4 without extents, ext3, FAT, many FUSE file
        // systems). glibc's emulation reads every block, which fails on a
        // file opened write-only, and rewrites zero bytes that another writer
        // may be changing; instead the new bytes past the old end are written
        // first and the old holes filled, all flushed, since some file
        // systems learn of a full disk only then.
        if (FillHoles(fd, std::min(oldSize, size))
            && (size <= oldSize
                || WriteAll(fd, bytes.data() + oldSize, static_cast<std::size_t>(size - oldSize), oldSize))
            && !DiskFull() && fdatasync(fd) == 0)
            left = static_cast<std::size_t>(std::min(oldSize, size));
    }
    if (left)
        return left;
    const int code = errno;
    // Every old byte is still there; only what was added goes (a failed
    // fallocate may have grown the file too). The bytes are the old ones, so
    // the old stamp is put back rather than the new one taken as ours: that
    // would take as ours whatever another program wrote meanwhile, and
    // anyone else who goes by the stamp would see a change that is none.
    while (ftruncate(fd, oldSize) != 0 && errno == EINTR) {
    }
    const struct timespec stamps[2] = {{0, UTIME_OMIT}, st.st_mtim};
    futimens(fd, stamps);
    errno = code;
    return std::nullopt;
}

QString NotRegularText() { return QStringLiteral("It is not a regular file."); }

} // namespace

void FailNextWholeFileWrites(int count) { g_failures = count; }

void FailNextRoomReservations(int count) { g_fullReservations = count; }

void SimulateBareFileSystem(bool on) { g_bareFileSystem = on; }

QString FileErrorText(int error)
{
    switch (error) {
    case ENOENT: return QStringLiteral("The file does not exist.");
    case ENAMETOOLONG: return QStringLiteral("The file name is too long.");
    case EACCES:
    case EPERM: return QStringLiteral("Access denied.");
    case ENOTDIR: return QStringLiteral("A part of the path is not a folder.");
    case ENOSPC: return QStringLiteral("No space left on device.");
    case EROFS: return QStringLiteral("The file system is read-only.");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

std::optional<FileStamp> StampOf(const QString& path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return StampFrom(st);
}

bool OpenRegularFile(const QString& path, QFile& file, FileStamp* stamp, QString* error)
{
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = FileErrorText(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *error = NotRegularText();
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        close(fd);
        *error = file.errorString();
        return false;
    }
    *stamp = StampFrom(st);
    return true;
}

WholeFileWriter::WholeFileWriter() : m_tempRecord(std::make_unique<TemporaryRecord>()) {}

WholeFileWriter::~WholeFileWriter() { Discard(); }

void WholeFileWriter::Discard()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_temp.empty())
        unlink(m_temp.c_str());
    m_temp.clear();
    m_tempRecord->Remove();
    if (m_held >= 0)
        close(m_held);
    m_held = -1;
}

bool WholeFileWriter::Fail(QString* error, int code)
{
    Discard();
    *error = FileErrorText(code);
    return false;
}

bool WholeFileWriter::NamesOldFile(const std::string& name) const
{
    struct stat st {};
    return lstat(name.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == m_old->device
           && static_cast<std::uint64_t>(st.st_ino) == m_old->inode;
}

bool WholeFileWriter::OpenInPlace(QString* error)
{
    m_fd = open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
    return m_fd >= 0 || Fail(error, errno);
}

bool WholeFileWriter::GiveOldOwner(int fd) const
{
    if (Fchown(fd, m_old->uid, m_old->gid) == 0)
        return true;
    // A file system without owners (FAT) refuses, but shows every file with
    // the same owner and group: then there is nothing to keep.
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_uid == m_old->uid && st.st_gid == m_old->gid;
}

bool WholeFileWriter::Begin(const QString& path, const Options& options, QString* error)
{
    Discard();
    m_target = Resolve(QFile::encodeName(path).toStdString());
    m_backup = QFile::encodeName(options.backupPath).toStdString();
    m_backupOutcome = Backup::NotReached;
    m_old.reset();
    RemoveStaleTemporaries(FolderOf(m_target), IsTemporaryName, IsRecorded);
    RemoveDeadRecords();

    struct stat old {};
    if (stat(m_target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            *error = NotRegularText();
            return false;
        }
        m_old = OldFile{static_cast<std::uint64_t>(old.st_dev), static_cast<std::uint64_t>(old.st_ino),
                        old.st_uid, old.st_gid, static_cast<unsigned>(old.st_mode & 07777)};
        // Every other link must see the new bytes, so the file itself is rewritten.
        if (old.st_nlink > 1 && !options.replaceOnly)
            return OpenInPlace(error);
    }

    // Private until it is complete; the final bits are set at commit.
    m_temp = OnFreshName(FolderOf(m_target), [this](const std::string& name) {
        m_fd = CreateTemporary(name, m_old ? 0600 : 0666, *m_tempRecord);
        return m_fd >= 0;
    });
    if (m_temp.empty())
        return Fail(error, errno);
    // A saver who cannot give the new file the old owner and group (a member
    // of the file's group saving another user's file) writes the old file in
    // place rather than take it over.
    if (m_old && !GiveOldOwner(m_fd) && !options.replaceOnly) {
        Discard();
        return OpenInPlace(error);
    }
    return true;
}

QString WholeFileWriter::TempPath() const { return QFile::decodeName(m_temp.c_str()); }

std::string WholeFileWriter::CopyOldFileInto(const std::string& folder, TemporaryRecord& record,
                                             const CopyControl& control)
{
    const int from = open(m_target.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return {};
    int to = -1;
    std::string copy = OnFreshName(folder, [&to, &record](const std::string& name) {
        to = CreateTemporary(name, 0600, record);
        return to >= 0;
    });
    m_copyStatus = copy.empty() ? CopyStatus::Failed : CopyWholeFile(from, to, control);
    const int code = errno;
    bool ok = m_copyStatus == CopyStatus::Done;
    close(from);
    errno = code;
    if (ok) {
        // The old owner and group where the saver may give them. Read access
        // of a group the copy does not belong to is dropped, and no set-id bit
        // carries over, so the copy is never easier to read or more privileged
        // to run than the file.
        const bool oldGroup = GiveOldOwner(to) || Fchown(to, static_cast<uid_t>(-1), m_old->gid) == 0;
        mode_t mode = m_old->mode & 0777;
        if (!oldGroup)
            mode &= ~static_cast<mode_t>(070);
        // A file system that keeps no modes refuses; what it shows must then
        // allow no more than the mode asked for.
        struct stat got {};
        ok = (Fchmod(to, mode) == 0 || (fstat(to, &got) == 0 && (got.st_mode & 07777 & ~mode) == 0))
             && fsync(to) == 0;
    }
    if (to >= 0 && close(to) != 0)
        ok = false;
    if (!ok && !copy.empty())
        unlink(copy.c_str());
    return ok ? copy : std::string();
}

bool WholeFileWriter::KeepOldFile(const CopyControl& control)
{
    // A backup name that leads to the file itself (a link of it, or its own
    // name on a file system that ignores case) would replace the file.
    if (NamesOldFile(m_backup))
        return false;
    // The old file comes in under a fresh name and is renamed over the backup
    // name, so nothing there is followed or written through. Where the new
    // file is renamed over the old one, the old file itself becomes the
    // backup, unless running it gives more than its user's rights: a copy
    // carries neither set-id bits nor capabilities.
    const std::string folder = FolderOf(m_backup);
    std::string kept;
    TemporaryRecord record;
    int hold = -1;
    if (!m_temp.empty() && !RunsPrivileged(m_target, m_old->mode)) {
        // Locked while it has a temporary's name, so that no other instance
        // takes that name for one a dead save left.
        hold = open(m_target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (hold >= 0)
            flock(hold, LOCK_SH | LOCK_NB);
        kept = OnFreshName(folder, [this, &record](const std::string& name) {
            record.Make(name, m_old->device, m_old->inode);
            if (link(m_target.c_str(), name.c_str()) == 0)
                return true;
            const int code = errno;
            record.Remove();
            errno = code;
            return false;
        });
    }
    if (kept.empty())
        kept = CopyOldFileInto(folder, record, control);
    const bool placed = !kept.empty() && rename(kept.c_str(), m_backup.c_str()) == 0;
    if (hold >= 0)
        close(hold);
    if (!placed) {
        if (!kept.empty())
            unlink(kept.c_str());
        return false;
    }
    SyncFolder(m_backup);
    return true;
}

void WholeFileWriter::BackUp(const CopyControl& control)
{
    if (!m_backup.empty())
        m_backupOutcome = !m_old || KeepOldFile(control) ? Backup::Made : Backup::Failed;
}

bool WholeFileWriter::Commit(std::span<const std::uint8_t> bytes, QString* error)
{
    if (m_fd < 0)
        return Fail(error, EBADF);
    const bool inPlace = m_temp.empty();
    if (g_failures > 0) {
        --g_failures;
        if (!inPlace)
            WriteAll(m_fd, bytes.data(), bytes.size() / 2, 0);
        return Fail(error, ENOSPC);
    }
    std::size_t toWrite = bytes.size();
    if (inPlace) {
        // The old bytes are copied away before any of them is overwritten.
        BackUp({});
        const auto left = ReserveRoom(m_fd, bytes);
        if (!left)
            return Fail(error, errno);
        toWrite = *left;
    }
    if (!WriteFrom(m_fd, bytes.first(toWrite)))
        return Fail(error, errno);
    if (inPlace && ftruncate(m_fd, static_cast<off_t>(bytes.size())) != 0)
        return Fail(error, errno);
    return PutInPlace(error);
}

bool WholeFileWriter::PutInPlace(QString* error)
{
    const bool inPlace = m_temp.empty();
    // Set last: the owner was given at Begin, and writing clears set-id bits.
    // A file system that keeps no modes refuses, and shows its own.
    if (!inPlace && m_old)
        Fchmod(m_fd, m_old->mode);
    if (fsync(m_fd) != 0)
        return Fail(error, errno);
    // The temporary stays locked, through a duplicate, until it has the
    // file's name: making the backup may take long.
    if (!inPlace)
        m_held = dup(m_fd);
    const int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0)
        return Fail(error, errno);
    if (!inPlace) {
        BackUp({});
        if (rename(m_temp.c_str(), m_target.c_str()) != 0) {
            const int code = errno;
            // The old file keeps its name; a second link to it would make the
            // next save write it in place, through the backup.
            if (m_backupOutcome == Backup::Made && m_old && NamesOldFile(m_backup))
                unlink(m_backup.c_str());
            return Fail(error, code);
        }
        m_temp.clear();
        Discard();  // lets go of the lock
        SyncFolder(m_target);
    }
    return true;
}

namespace {

QString CopyErrorText(CopyStatus status, const char* what)
{
    switch (status) {
    case CopyStatus::NoRoom:
        return QStringLiteral("There is not enough free space on the disk for the %1.").arg(QLatin1String(what));
    case CopyStatus::Cancelled: return QStringLiteral("The save was cancelled.");
    default: return FileErrorText(errno);
    }
}

} // namespace

CopyStatus WholeFileWriter::CommitLarge(int source, std::int64_t size, std::span<const ChangedRange> ranges,
                                        const CopyControl& control, QString* error)
{
    if (m_fd < 0) {
        Fail(error, EBADF);
        return CopyStatus::Failed;
    }
    const auto fail = [this, error](CopyStatus status, const char* what) {
        const QString text = CopyErrorText(status, what);
        Discard();
        *error = text;
        return status;
    };
    const bool inPlace = m_temp.empty();
    if (inPlace) {
        BackUp(control);
        if (m_copyStatus == CopyStatus::NoRoom || m_copyStatus == CopyStatus::Cancelled)
            return fail(m_copyStatus, "backup");
        // Room first, so that a full disk fails before an old byte is
        // overwritten; a file system that cannot preallocate goes without.
        if (Fallocate(m_fd, static_cast<off_t>(size)) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
            return fail(errno == ENOSPC ? CopyStatus::NoRoom : CopyStatus::Failed, "file");
    } else if (ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        return fail(errno == ENOSPC ? CopyStatus::NoRoom : CopyStatus::Failed, "file");
    }
    // A fresh temporary reads as zeros where the source has holes, and keeps
    // them; the file itself holds old bytes there, which are overwritten.
    const CopyHoles holes = inPlace ? CopyHoles::AsZeros : CopyHoles::Skip;
    CopyProgress progress(control, size);
    std::int64_t at = 0;
    for (std::size_t k = 0; k <= ranges.size(); ++k) {
        const std::int64_t next = k < ranges.size() ? ranges[k].offset : size;
        const CopyStatus copied = CopyFileRange(source, m_fd, at, next - at, progress, holes);
        if (copied != CopyStatus::Done)
            return fail(copied, "file");
        if (k == ranges.size())
            break;
        const auto& bytes = ranges[k].bytes;
        if (!WriteAll(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(next)))
            return fail(errno == ENOSPC ? CopyStatus::NoRoom : CopyStatus::Failed, "file");
        if (!progress.Advance(static_cast<std::int64_t>(bytes.size())))
            return fail(CopyStatus::Cancelled, "file");
        at = next + static_cast<std::int64_t>(bytes.size());
    }
    if (inPlace && ftruncate(m_fd, static_cast<off_t>(size)) != 0)
        return fail(CopyStatus::Failed, "file");
    return PutInPlace(error) ? CopyStatus::Done : CopyStatus::Failed;
}

CopyStatus WholeFileWriter::KeepLargeBackup(const QString& path, const QString& backupPath,
                                            const CopyControl& control, QString* error)
{
    WholeFileWriter writer;
    writer.m_target = Resolve(QFile::encodeName(path).toStdString());
    writer.m_backup = QFile::encodeName(backupPath).toStdString();
    struct stat old {};
    const bool found = stat(writer.m_target.c_str(), &old) == 0;
    if (!found || !S_ISREG(old.st_mode)) {
        *error = found ? NotRegularText() : FileErrorText(errno);
        return CopyStatus::Failed;
    }
    writer.m_old = OldFile{static_cast<std::uint64_t>(old.st_dev), static_cast<std::uint64_t>(old.st_ino), old.st_uid,
                           old.st_gid, static_cast<unsigned>(old.st_mode & 07777)};
    if (writer.NamesOldFile(writer.m_backup))
        return CopyStatus::Done;
    if (writer.KeepOldFile(control))
        return CopyStatus::Done;
    const CopyStatus status = writer.m_copyStatus == CopyStatus::Done ? CopyStatus::Failed : writer.m_copyStatus;
    *error = CopyErrorText(status, "backup");
    return status;
}
