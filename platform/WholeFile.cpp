#include "platform/WholeFile.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_failures = 0;

FileStamp StampFrom(const struct stat& st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::string Folder(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t done = pwrite(fd, data, size, offset);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += done;
    }
    return true;
}

void SyncFolder(const std::string& path)
{
    const int fd = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

void FailNextWholeFileWrites(int count) { g_failures = count; }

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
        *error = QStringLiteral("It is not a regular file.");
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

WholeFileWriter::~WholeFileWriter() { Discard(); }

void WholeFileWriter::Discard()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_temp.empty())
        unlink(m_temp.c_str());
    m_temp.clear();
}

bool WholeFileWriter::Fail(QString* error, int code)
{
    Discard();
    *error = FileErrorText(code);
    return false;
}

bool WholeFileWriter::Begin(const QString& path, const Options& options, QString* error)
{
    Discard();
    const std::string name = QFile::encodeName(path).toStdString();
    m_target = options.followLinks ? Resolve(name) : name;

    struct stat old {};
    const bool exists = options.followLinks ? stat(m_target.c_str(), &old) == 0
                                            : lstat(m_target.c_str(), &old) == 0;
    if (exists && options.followLinks && options.inPlaceForHardLinks && S_ISREG(old.st_mode) && old.st_nlink > 1) {
        // Every other link must see the new bytes, so the file itself is rewritten.
        m_fd = open(m_target.c_str(), O_WRONLY | O_CLOEXEC);
        return m_fd >= 0 || Fail(error, errno);
    }

    m_setMode = false;
    m_hasOwner = false;
    if (exists && S_ISREG(old.st_mode) && options.followLinks) {
        m_hasOwner = true;
        m_uid = old.st_uid;
        m_gid = old.st_gid;
        m_mode = old.st_mode & 07777;
        m_setMode = true;
    } else if (struct stat from {}; !options.modeFrom.isEmpty()
               && stat(QFile::encodeName(options.modeFrom).constData(), &from) == 0) {
        m_mode = from.st_mode & 0777;
        m_setMode = true;
    }

    // A short name whatever the target's, so a name near the limit still fits.
    const std::string folder = Folder(m_target);
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = folder + "/.cv";
        for (int i = 0; i < 10; ++i)
            temp += kChars[QRandomGenerator::global()->bounded(36)];
        // Private until it is complete; the final bits are set at commit.
        m_fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m_setMode ? 0600 : 0666);
        if (m_fd >= 0) {
            m_temp = temp;
            return true;
        }
        if (errno != EEXIST)
            return Fail(error, errno);
    }
    return Fail(error, EEXIST);
}

QString WholeFileWriter::TempPath() const { return QFile::decodeName(m_temp.c_str()); }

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
    if (inPlace && !bytes.empty()) {
        // Reserve the whole new size first: a full disk fails before any old byte is overwritten.
        if (const int rc = posix_fallocate(m_fd, 0, static_cast<off_t>(bytes.size())); rc != 0)
            return Fail(error, rc);
    }
    if (!WriteAll(m_fd, bytes.data(), bytes.size(), 0))
        return Fail(error, errno);
    if (inPlace && ftruncate(m_fd, static_cast<off_t>(bytes.size())) != 0)
        return Fail(error, errno);
    if (!inPlace) {
        // The owner first: a change of owner clears the set-user-id bits.
        if (m_hasOwner && fchown(m_fd, m_uid, m_gid) != 0)
            (void)fchown(m_fd, static_cast<uid_t>(-1), m_gid);
        if (m_setMode)
            fchmod(m_fd, m_mode);
    }
    if (fsync(m_fd) != 0)
        return Fail(error, errno);
    const int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0)
        return Fail(error, errno);
    if (!inPlace) {
        if (rename(m_temp.c_str(), m_target.c_str()) != 0)
            return Fail(error, errno);
        m_temp.clear();
        SyncFolder(m_target);
    }
    return true;
}

bool WriteWholeFile(const QString& path, std::span<const std::uint8_t> bytes, QString* error,
                    const WholeFileWriter::Options& options)
{
    WholeFileWriter writer;
    return writer.Begin(path, options, error) && writer.Commit(bytes, error);
}
