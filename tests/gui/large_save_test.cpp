// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "platform/LargeCopy.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

struct stat Stat(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(stat(Local(path).c_str(), &st), 0) << Local(path);
    return st;
}

Bytes ReadAt(const QString& path, std::int64_t offset, std::size_t size)
{
    Bytes bytes(size);
    const int fd = open(Local(path).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(pread(fd, bytes.data(), size, offset), static_cast<ssize_t>(size)) << Local(path) << " at " << offset;
    close(fd);
    return bytes;
}

// A sparse file of `size` bytes with a marker of 8 bytes near each power of
// two from 2^20 and at its end; `mode` set after.
struct SparseFile {
    QString path;
    std::int64_t size;
    std::vector<std::int64_t> markers;

    SparseFile(const QString& at, std::int64_t fileSize, mode_t mode = 0644) : path(at), size(fileSize)
    {
        const int fd = open(Local(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_EQ(ftruncate(fd, size), 0);
        for (std::int64_t p = std::int64_t{1} << 20; p < size; p <<= 1)
            markers.push_back(p - 3);
        markers.push_back(size - 8);
        for (const std::int64_t m : markers)
            EXPECT_EQ(pwrite(fd, Marker(m).data(), 8, m), 8);
        fchmod(fd, mode);
        close(fd);
    }
    static Bytes Marker(std::int64_t at)
    {
        Bytes bytes(8);
        for (int i = 0; i < 8; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(at >> (8 * i)) ^ 0x5A;
        return bytes;
    }
    // Whether the file at path holds these markers, and (when `sparse`) takes
    // little room: its holes stayed holes.
    void ExpectIn(const QString& other, bool sparse = true) const
    {
        EXPECT_EQ(Stat(other).st_size, size);
        for (const std::int64_t m : markers)
            EXPECT_EQ(ReadAt(other, m, 8), Marker(m)) << "at " << m;
        if (sparse) {
            EXPECT_LT(Stat(other).st_blocks * 512, std::int64_t{16} << 20) << Local(other);
        }
    }
};

// A small file system of its own, mounted for as long as it lives.
class Mount {
public:
    Mount(const QString& point, const QString& command) : m_point(point)
    {
        m_ok = geteuid() == 0 && QDir().mkpath(point) && Run(command.arg(point));
    }
    ~Mount()
    {
        if (m_ok)
            Run("umount " + m_point);
    }
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;
    bool ok() const { return m_ok; }

private:
    static bool Run(const QString& command)
    {
        return std::system((command + " >/dev/null 2>&1").toLocal8Bit().constData()) == 0;
    }
    QString m_point;
    bool m_ok = false;
};

std::int64_t FreeBytes(const QString& folder)
{
    struct statvfs st {};
    statvfs(Local(folder).c_str(), &st);
    return static_cast<std::int64_t>(st.f_bavail) * static_cast<std::int64_t>(st.f_frsize);
}

} // namespace

class LargeSave : public AppTest {
protected:
    QStringList Entries(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// The copy keeps the bytes and the holes, takes no set-id bit, and replaces
// a link at the backup name rather than writing through it.
TEST_F(LargeSave, BackupByCopyKeepsTheBytesAndHolesAndTheRules)
{
    const SparseFile file(Path("disk.img"), (std::int64_t{1} << 32) + 17, 04750);
    const QString elsewhere = MakeFile("elsewhere", "keep");
    ASSERT_EQ(symlink(Local(elsewhere).c_str(), Local(Path("DISK.BAK")).c_str()), 0);
    std::int64_t last = 0;
    CopyControl control;
    control.progress = [&last, &file](std::int64_t done, std::int64_t total) {
        EXPECT_GE(done, last);
        EXPECT_EQ(total, file.size);
        last = done;
    };
    QString error;
    ASSERT_EQ(WholeFileWriter::KeepLargeBackup(file.path, Path("DISK.BAK"), control, &error), CopyStatus::Done)
        << error.toStdString();
    EXPECT_EQ(last, file.size);
    file.ExpectIn(Path("DISK.BAK"));
    const struct stat backup = Stat(Path("DISK.BAK"));
    EXPECT_EQ(backup.st_mode & 07777, 0750u);
    EXPECT_NE(backup.st_ino, Stat(file.path).st_ino);
    EXPECT_EQ(ReadFile(elsewhere), QByteArray("keep"));
    EXPECT_EQ(Entries(Path("")).filter(".cv").size(), 0);
}

// Escape during the copy, and a disk without room for it (a real one where
// root may mount a small file system, the seam's otherwise): no backup,
// no temporary left, and the reason.
TEST_F(LargeSave, BackupCancelledOrWithoutRoomLeavesNothing)
{
    const Mount tmpfs(Path("small"), "mount -t tmpfs -o size=4m tmpfs %1");
    for (const bool cancelled : {true, false}) {
        const QString folder = cancelled ? Path("roomy") : tmpfs.ok() ? Path("small") : Path("full");
        QDir().mkpath(folder);
        // Data of 3 MiB in a sparse file: the copy needs what the data takes.
        const SparseFile file(folder + "/data.img", std::int64_t{1} << 33);
        {
            const int fd = open(Local(file.path).c_str(), O_WRONLY | O_CLOEXEC);
            const Bytes block(3 << 20, 0x77);
            ASSERT_EQ(pwrite(fd, block.data(), block.size(), (1 << 22) + 4096), static_cast<ssize_t>(block.size()));
            close(fd);
        }
        std::atomic<bool> cancel = false;
        CopyControl control;
        control.progress = [&cancel](std::int64_t, std::int64_t) { cancel = true; };
        control.cancel = &cancel;
        if (!cancelled && !tmpfs.ok())
            SimulateFullDisk(true);
        QString error;
        const CopyStatus status = WholeFileWriter::KeepLargeBackup(file.path, folder + "/DATA.BAK", control, &error);
        SimulateFullDisk(false);
        EXPECT_EQ(status, cancelled ? CopyStatus::Cancelled : CopyStatus::NoRoom);
        EXPECT_EQ(error, cancelled ? QString("The save was cancelled.")
                                   : QString("There is not enough free space on the disk for the backup."));
        EXPECT_EQ(Entries(folder), QStringList{"data.img"}) << cancelled;
        file.ExpectIn(file.path);
    }
}

// Where the file system shares blocks, the backup is a clone: it takes no
// room of its own.
TEST_F(LargeSave, BackupIsAReflinkCloneWhereTheFileSystemHasThem)
{
    const QString image = Path("xfs.img");
    const Mount xfs(Path("xfs"), "truncate -s 320M " + image + " && mkfs.xfs -q -m reflink=1 " + image
                                     + " && mount -o loop " + image + " %1");
    if (!xfs.ok())
        GTEST_SKIP() << "needs root, loop devices and mkfs.xfs";
    const SparseFile file(Path("xfs/data.img"), std::int64_t{1} << 36);
    {
        const int fd = open(Local(file.path).c_str(), O_WRONLY | O_CLOEXEC);
        const Bytes block(std::size_t{200} << 20, 0x77);
        ASSERT_EQ(pwrite(fd, block.data(), block.size(), 0), static_cast<ssize_t>(block.size()));
        fsync(fd);
        close(fd);
    }
    const std::int64_t before = FreeBytes(Path("xfs"));
    QString error;
    ASSERT_EQ(WholeFileWriter::KeepLargeBackup(file.path, Path("xfs/DATA.BAK"), {}, &error), CopyStatus::Done)
        << error.toStdString();
    EXPECT_EQ(ReadAt(Path("xfs/DATA.BAK"), (std::int64_t{200} << 20) - 1, 1), Bytes{0x77});
    EXPECT_EQ(ReadAt(Path("xfs/DATA.BAK"), file.size - 8, 8), SparseFile::Marker(file.size - 8));
    EXPECT_LT(before - FreeBytes(Path("xfs")), std::int64_t{16} << 20);
}

// Save As writes the unchanged ranges from the source, holes kept, and the
// changed ones from memory; over an existing file it keeps that file's mode,
// and one with other links is written in place so every link sees it.
TEST_F(LargeSave, SaveAsWritesTheChangedRangesOverTheSourceAndKeepsTheTarget)
{
    const Bytes a(5000, 0xA1);
    const Bytes b(3, 0xB2);
    const struct {
        const char* what;
        std::int64_t size;
        bool exists;
        bool linked;
    } cases[] = {
        {"a new file", std::int64_t{1} << 36, false, false},
        {"over a file", (std::int64_t{1} << 32) + 17, true, false},
        {"over a linked file", std::int64_t{1} << 24, true, true},
    };
    for (const auto& c : cases) {
        const QString source = Path(QString("source-%1").arg(c.size));
        const QString target = Path(QString("target-%1").arg(c.size));
        const SparseFile file(source, c.size);
        if (c.exists) {
            MakeFile(QFileInfo(target).fileName(), QByteArray(100000, 'o'));
            ASSERT_EQ(chmod(Local(target).c_str(), 0640), 0);
        }
        if (c.linked) {
            ASSERT_EQ(link(Local(target).c_str(), Local(target + ".link").c_str()), 0);
        }
        const std::vector<ChangedRange> ranges = {{(std::int64_t{1} << 21) + 100, a}, {c.size - 3, b}};
        const int fd = open(Local(source).c_str(), O_RDONLY | O_CLOEXEC);
        WholeFileWriter writer;
        QString error;
        ASSERT_TRUE(writer.Begin(target, {}, &error)) << c.what;
        std::int64_t last = 0;
        CopyControl control;
        control.progress = [&last](std::int64_t done, std::int64_t) { last = done; };
        ASSERT_EQ(writer.CommitLarge(fd, c.size, ranges, control, &error), CopyStatus::Done)
            << c.what << ": " << error.toStdString();
        close(fd);
        EXPECT_EQ(last, c.size) << c.what;
        const QString check = c.linked ? target + ".link" : target;
        EXPECT_EQ(ReadAt(check, ranges[0].offset, a.size()), a) << c.what;
        EXPECT_EQ(ReadAt(check, ranges[1].offset, b.size()), b) << c.what;
        EXPECT_EQ(ReadAt(check, ranges[0].offset - 1, 1), Bytes{0}) << c.what;
        EXPECT_EQ(ReadAt(check, 0, 1), Bytes{0}) << c.what;
        SparseFile copy = file;
        copy.markers.pop_back();  // overwritten by the last range
        copy.ExpectIn(check, !c.linked);
        const mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(Stat(target).st_mode & 07777, c.exists ? 0640u : 0666u & ~mask) << c.what;
        EXPECT_EQ(Entries(Path("")).filter(".cv").size(), 0) << c.what;
    }
}

// Escape during Save As, and a disk that fills during it, leave the target
// as it was and no temporary.
TEST_F(LargeSave, SaveAsCancelledOrOutOfRoomLeavesTheTargetAsItWas)
{
    const Mount tmpfs(Path("small"), "mount -t tmpfs -o size=4m tmpfs %1");
    for (const bool cancelled : {true, false}) {
        if (!cancelled && !tmpfs.ok())
            GTEST_SKIP() << "needs root to mount a small file system";
        const QString folder = cancelled ? Path("") : Path("small");
        const SparseFile file(Path("source"), std::int64_t{1} << 32);
        {
            const int fd = open(Local(file.path).c_str(), O_WRONLY | O_CLOEXEC);
            const Bytes block(5 << 20, 0x77);
            ASSERT_EQ(pwrite(fd, block.data(), block.size(), (1 << 23) + 4096), static_cast<ssize_t>(block.size()));
            close(fd);
        }
        const QString target = folder + "/target";
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        std::atomic<bool> cancel = cancelled;
        CopyControl control;
        control.cancel = &cancel;
        const int fd = open(Local(file.path).c_str(), O_RDONLY | O_CLOEXEC);
        WholeFileWriter writer;
        QString error;
        ASSERT_TRUE(writer.Begin(target, {}, &error));
        EXPECT_EQ(writer.CommitLarge(fd, file.size, {}, control, &error),
                  cancelled ? CopyStatus::Cancelled : CopyStatus::NoRoom);
        close(fd);
        EXPECT_EQ(ReadFile(target), QByteArray("old"));
        EXPECT_EQ(Entries(folder).filter(".cv").size(), 0);
    }
}
