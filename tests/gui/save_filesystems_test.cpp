// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveSafety.h"

#include "platform/FileWrites.h"
#include "platform/WholeFile.h"

#include <QDateTime>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// While it lives, saves meet a file system with no fallocate, fchown or fchmod.
struct BareFileSystem {
    BareFileSystem() { SimulateBareFileSystem(true); }
    ~BareFileSystem() { SimulateBareFileSystem(false); }
    BareFileSystem(const BareFileSystem&) = delete;
    BareFileSystem& operator=(const BareFileSystem&) = delete;
};

void Age(const QString& path, int seconds)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

// A small file system of its own, loop-mounted at `mountPoint` for as long
// as it lives; ok() is false where it cannot be had (not root, no loop
// devices, no such file system).
class LoopMount {
public:
    // `fuseCommand`, given the image and the mount point, mounts it where
    // the kernel lacks the file system.
    LoopMount(const QString& mountPoint, const QString& makeCommand, const QString& fuseCommand = {})
        : m_point(mountPoint)
    {
        if (geteuid() != 0 || !QDir().mkpath(mountPoint))
            return;
        const QString image = mountPoint + ".img";
        m_mounted = Run(QString("truncate -s 32M %1 && %2 %1").arg(image, makeCommand))
                    && (Run(QString("mount -o loop %1 %2").arg(image, mountPoint))
                        || (!fuseCommand.isEmpty() && Run(fuseCommand.arg(image, mountPoint))));
    }
    ~LoopMount()
    {
        // mount -o loop frees its loop device at the unmount.
        if (m_mounted)
            Run("umount " + m_point);
    }
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;
    bool ok() const { return m_mounted; }

private:
    static bool Run(const QString& command)
    {
        return std::system((command + " >/dev/null 2>&1").toLocal8Bit().constData()) == 0;
    }

    QString m_point;
    bool m_mounted = false;
};

} // namespace

class SaveFileSystems : public SaveSafety {
protected:
    // The backup of name, made by its first save.
    QString BackupOf(const QString& name) const
    {
        const QFileInfo info(Path(name));
        return info.dir().filePath(info.fileName().section('.', 0, 0).toUpper() + ".BAK");
    }
    // Makes name with bytes, and a second link to it when `linked`.
    QString MakeFileWithLinks(const QString& name, const QByteArray& bytes, bool linked)
    {
        const QString path = MakeFile(name, bytes);
        if (linked) {
            EXPECT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(path + ".link").constData()), 0);
        }
        return path;
    }
};

// Where fallocate, fchown and fchmod are missing, as on FAT through FUSE,
// a file with other links is still written in place (growing, shrinking,
// with holes), a single one still renamed, each with its backup.
TEST_F(SaveFileSystems, SavesInPlaceAndRenamedWithoutFallocateOrOwners)
{
    const BareFileSystem bare;
    const QByteArray sparse = QByteArray("head") + QByteArray(1 << 20, '\0') + "tail";
    struct Case {
        const char* name;
        bool linked;
        QByteArray bytes;
        int inserted;  // after the first byte; negative: deleted
    };
    for (const Case& c : {Case{"single.bin", false, "abcd", 3}, Case{"grown.bin", true, "abcd", 5000},
                          Case{"shrunk.bin", true, "abcdefgh", -5}, Case{"sparse.bin", true, sparse, 1}}) {
        const bool holed = c.bytes == sparse;
        const QString path = MakeFileWithLinks(c.name, holed ? QByteArray("head") : c.bytes, c.linked);
        if (holed) {
            // Its zeros are a hole, not written blocks.
            ASSERT_EQ(truncate(QFile::encodeName(path).constData(), sparse.size() - 4), 0);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write("tail");
        }
        const struct stat before = LStat(path);
        ASSERT_TRUE(OpenAndChange(c.name, c.bytes)) << c.name;
        QByteArray expected = c.bytes;
        expected[0] = '\x11';
        if (c.inserted > 0) {
            ASSERT_TRUE(ActiveView()->InsertData(1, c.inserted, 0xEE, true));
            expected.insert(1, QByteArray(c.inserted, '\xEE'));
        } else {
            ASSERT_TRUE(ActiveView()->DeleteData(1, -c.inserted, true));
            expected.remove(1, -c.inserted);
        }
        ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE)) << c.name << LastBox();
        EXPECT_TRUE(ReadFile(path) == expected) << c.name;
        EXPECT_TRUE(ReadFile(BackupOf(c.name)) == c.bytes) << c.name;
        EXPECT_EQ(LStat(BackupOf(c.name)).st_mode & ~before.st_mode & 07777, 0u) << c.name;
        if (c.linked) {
            EXPECT_EQ(LStat(path).st_ino, before.st_ino) << c.name << " is written in place";
            EXPECT_TRUE(ReadFile(path + ".link") == expected) << c.name;
        } else {
            EXPECT_NE(LStat(path).st_ino, before.st_ino) << c.name << " is renamed: its owner is already the saver's";
        }
    }
    EXPECT_TRUE(m_boxes.empty()) << LastBox();
    EXPECT_TRUE(Temporaries().isEmpty());
}

// A file written in place gets all of its new room before its first byte
// changes; a size limit on the process stands in for a full disk.
TEST_F(SaveFileSystems, FullDiskFailsBeforeAnyOldByteOfAFileWrittenInPlace)
{
    const QByteArray old(8192, 'o');
    for (const bool withFallocate : {true, false}) {
        const QString name = withFallocate ? "native.bin" : "bare.bin";
        const QString path = MakeFileWithLinks(name, old, true);
        ASSERT_TRUE(OpenAndChange(name, old));
        m_app->m_bBackup = 0;
        ASSERT_TRUE(ActiveView()->InsertData(1, 65536, 0xEE, true));
        std::optional<BareFileSystem> bare;
        if (!withFallocate)
            bare.emplace();
        struct rlimit was {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
        const struct rlimit limit = {16384, was.rlim_max};
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        m_boxes.clear();
        m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE);
        setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, oldHandler);

        ASSERT_EQ(m_boxes.size(), 1u) << name.toStdString();
        EXPECT_TRUE(m_boxes[0].text.contains("File too large")) << m_boxes[0].text.toStdString();
        EXPECT_TRUE(ReadFile(path) == old) << name.toStdString() << ": whole, and not one byte longer";
        EXPECT_TRUE(m_doc->IsModified());
    }
}

// A full disk met while the room of a file written in place is taken, with
// or without its backup made first: the file is as it was, time stamp
// included, and the next save asks nothing and makes the backup.
TEST_F(SaveFileSystems, FailedInPlaceSaveLeavesTheFileAndItsStampAndTheNextOneBacksUp)
{
    const BareFileSystem bare;
    for (const bool backupFails : {false, true}) {
        const QString name = backupFails ? "nobackup.bin" : "backedup.bin";
        const QByteArray old(4096, 'o');
        const QString path = MakeFileWithLinks(name, old, true);
        Age(path, 3600);
        const std::optional<FileStamp> before = StampOf(path);
        if (backupFails) {
            // A folder under the backup's name, with something in it, takes no file.
            ASSERT_TRUE(QDir().mkpath(BackupOf(name) + "/in"));
        }
        ASSERT_TRUE(OpenAndChange(name, old));
        ASSERT_TRUE(ActiveView()->InsertData(1, 8192, 0xEE, true));
        m_boxes.clear();
        FailNextRoomReservations(1);
        m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE);
        ASSERT_EQ(m_boxes.size(), backupFails ? 2u : 1u) << name.toStdString();
        EXPECT_EQ(m_boxes.front().text == "Cannot create backup file!", backupFails) << LastBox();
        EXPECT_TRUE(m_boxes.back().text.contains("No space left on device")) << LastBox();
        EXPECT_TRUE(ReadFile(path) == old) << name.toStdString();
        EXPECT_TRUE(StampOf(path) == before) << name.toStdString() << ": its time stamp moved";
        EXPECT_TRUE(m_doc->IsModified());

        // Room made, and the last backup gone with it.
        QFileInfo(BackupOf(name)).isDir() ? QDir(BackupOf(name)).removeRecursively() : QFile::remove(BackupOf(name));
        m_boxes.clear();
        ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE)) << LastBox();
        EXPECT_TRUE(m_boxes.empty()) << name.toStdString() << ": " << LastBox();
        EXPECT_TRUE(ReadFile(BackupOf(name)) == old) << name.toStdString();
        EXPECT_EQ(ReadFile(path + ".link").size(), old.size() + 8192);
    }
}

TEST_F(SaveFileSystems, StaleTemporariesOfKilledSavesGoAtTheNextSaveThereAndNothingElseDoes)
{
    // A save in progress in another instance, quiet for longer than a minute.
    WholeFileWriter live;
    QString error;
    ASSERT_TRUE(live.Begin(Path("live.bin"), {}, &error));
    Age(live.TempPath(), 120);
    // Saves killed once their temporaries held a few bytes: the names they left.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
    const auto killedSave = [this](const QString& target) {
        const QString folder = QFileInfo(target).path();
        const QStringList before = Temporaries(folder);
        const pid_t child = fork();
        if (child == 0) {
            WholeFileWriter killed;
            QString ignored;
            if (killed.Begin(Path(target), {}, &ignored))
                WriteAll(open(QFile::encodeName(killed.TempPath()).constData(), O_WRONLY | O_CLOEXEC),
                         reinterpret_cast<const std::uint8_t*>("partial"), 7);
            raise(SIGKILL);
        }
        int status = 0;
        waitpid(child, &status, 0);
        QStringList left = Temporaries(folder);
        for (const QString& name : before)
            left.removeOne(name);
        EXPECT_EQ(left.size(), 1) << target.toStdString();
        return left.isEmpty() ? QString() : left[0];
    };
    const QString stale = killedSave("killed.bin");
    const QString fresh = killedSave("fresh.bin");
    const QString held = killedSave("held.bin");
    const QString elsewhere = killedSave("sub/killed.bin");
    // Files that only look like temporaries: the user's own, and a link to one.
    MakeFile(".cvbackup2024", "precious");
    const QString data = MakeFile("data.bin", "data");
    ASSERT_EQ(link(QFile::encodeName(data).constData(), QFile::encodeName(Path(".cvlinked0000")).constData()), 0);
    MakeFile(".cvNOTOURS000", "not a name of ours");
    for (const QString& name : {stale, held, "sub/" + elsewhere, QString(".cvbackup2024"), QString(".cvlinked0000"),
                                QString(".cvNOTOURS000")})
        Age(Path(name), 120);
    const int lock = open(QFile::encodeName(Path(held)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE(OpenChangeAndSave("report.bin"));
    QStringList kept{".cvNOTOURS000", ".cvbackup2024", ".cvlinked0000", fresh, held,
                     QFileInfo(live.TempPath()).fileName()};
    kept.sort();
    EXPECT_EQ(Temporaries(), kept) << Temporaries().join(' ').toStdString();
    EXPECT_EQ(ReadFile(Path(".cvbackup2024")), QByteArray("precious"));
    EXPECT_EQ(LStat(data).st_nlink, 2u);
    EXPECT_EQ(Temporaries("sub"), QStringList{elsewhere});
    close(lock);

    const QByteArray bytes("live");
    ASSERT_TRUE(live.Commit({reinterpret_cast<const std::uint8_t*>(bytes.data()), 4}, &error)) << error.toStdString();
    EXPECT_EQ(ReadFile(Path("live.bin")), bytes);
}

// Real file systems where the machine lets root mount them: ext4 without
// extents has no fallocate, FAT has no owners or links and ignores case.
TEST_F(SaveFileSystems, LoopMountedExt4WithoutExtentsSavesInPlaceAndFailsWholeWhenFull)
{
    const LoopMount mount(Path("ext"), "mkfs.ext4 -q -F -O ^extent,^flex_bg,^huge_file,^64bit");
    if (!mount.ok())
        GTEST_SKIP() << "needs root, loop devices and mkfs.ext4";
    const QByteArray old(65536, 'o');
    MakeFileWithLinks("ext/linked.bin", old, true);
    ASSERT_TRUE(OpenAndChange("ext/linked.bin", old));
    ASSERT_TRUE(ActiveView()->InsertData(1, 100000, 0xEE, true));
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE)) << LastBox();
    EXPECT_EQ(ReadFile(Path("ext/linked.bin.link")).size(), old.size() + 100000);
    EXPECT_TRUE(ReadFile(BackupOf("ext/linked.bin")) == old);

    // The disk filled to the last block: the growth cannot fit.
    const QString full = MakeFileWithLinks("ext/full.bin", old, true);
    {
        QFile filler(Path("ext/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    ASSERT_TRUE(OpenAndChange("ext/full.bin", old));
    m_app->m_bBackup = 0;
    ASSERT_TRUE(ActiveView()->InsertData(1, 1 << 20, 0xEE, true));
    m_boxes.clear();
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.contains("No space left on device")) << m_boxes[0].text.toStdString();
    EXPECT_TRUE(ReadFile(full) == old);
    EXPECT_TRUE(Temporaries("ext").isEmpty());
}

TEST_F(SaveFileSystems, LoopMountedFatSavesWithBackupsAndCaseIsOneName)
{
    const LoopMount mount(Path("fat"), "mkfs.vfat", "fusefat -o rw+ %1 %2");
    if (!mount.ok())
        GTEST_SKIP() << "needs root, mkfs.vfat, and loop devices with vfat or else fusefat";
    MakeFile("fat/report.bin", "abcd");
    MakeFile("fat/report.bak", "an older backup");
    MakeFile("fat/notes.bak", "a file that looks like a backup");
    ASSERT_TRUE(OpenChangeAndSave("fat/report.bin")) << LastBox();
    ASSERT_TRUE(OpenChangeAndSave("fat/notes.bak")) << LastBox();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(ReadFile(Path("fat/report.bin")), QByteArray("\x11" "bcd"));
    EXPECT_EQ(ReadFile(Path("fat/REPORT.BAK")), QByteArray("abcd"));
    EXPECT_EQ(ReadFile(Path("fat/notes.bak")), QByteArray("\x11" " file that looks like a backup"));
    EXPECT_EQ(FolderEntries("fat").size(), 3) << FolderEntries("fat").join(' ').toStdString();
}
