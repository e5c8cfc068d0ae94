// SPDX-License-Identifier: GPL-3.0-or-later
#include "SaveSafety.h"

#include "app/CMainFrame.h"
#include "app/CommandLine.h"
#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "platform/WholeFile.h"
#include "view/CCalvoraView.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

// The backup's name is the file's stem in upper case plus .BAK, so report.bin is backed up as
// REPORT.BAK. Here that name is already a symbolic link to mine.txt, and a backup written through
// the link would overwrite mine.txt.
TEST_F(SaveSafety, BackupReplacesAPlantedLinkAndIsNoMoreReadableThanTheFile)
{
    const QString mine = MakeFile("mine.txt", "keep me");
    ASSERT_EQ(symlink(QFile::encodeName(mine).constData(), QFile::encodeName(Path("REPORT.BAK")).constData()), 0);
    MakeFile("report.bin", "abcd");
    // The mode is narrowed before the save, because the backup and the newly saved file are both
    // measured against it below.
    chmod(QFile::encodeName(Path("report.bin")).constData(), 0600);

    ASSERT_TRUE(OpenChangeAndSave("report.bin"));
    EXPECT_EQ(ReadFile(mine), QByteArray("keep me"));
    // The link itself must be examined, not its target: following it would report mine.txt, a
    // regular file, and the next check would pass even with the link still in place.
    const struct stat backup = LStat(Path("REPORT.BAK"));
    EXPECT_TRUE(S_ISREG(backup.st_mode)) << "the link itself was replaced";
    EXPECT_EQ(backup.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFile(Path("REPORT.BAK")), QByteArray("abcd"));
    EXPECT_EQ(LStat(Path("report.bin")).st_mode & 07777, 0600u);
}

// Two saves fail in different ways, the first for want of the target folder and the second for
// want of room, and then a plain save succeeds. The boxes are not cleared in between, so the
// second failure is found at index 1.
TEST_F(SaveSafety, SaveThatFailsBeforeReplacingTheFileMakesNoBackupAndKeepsTheFlag)
{
    MakeFile("report.bin", "abcd");
    Start({Path("report.bin")});
    m_doc = m_app->Documents()[0];
    ActiveView()->OnChar('2');
    ActiveView()->OnChar('2');
    SaveAs(Path("missing/new.bin"));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.contains("does not exist")) << m_boxes[0].text.toStdString();

    // One failure is armed and the next save uses it up, so the last save of the test needs
    // nothing switched back.
    FailNextWholeFileWrites(1);
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_TRUE(m_boxes[1].text.contains("No space left")) << m_boxes[1].text.toStdString();
    EXPECT_FALSE(QFile::exists(Path("REPORT.BAK")));
    // A count of 2 would mean that the old file had been given a second name for the backup and
    // the failure had not taken it away again.
    EXPECT_EQ(LStat(Path("report.bin")).st_nlink, 1u) << "no link to the old file left behind";
    // The flag marks the document's single backup step as spent. Were it set by a failed save, the
    // good save below would skip the backup and the old bytes would be lost.
    EXPECT_FALSE(m_doc->m_bBackupDone);
    EXPECT_TRUE(m_doc->IsModified());

    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE));
    EXPECT_EQ(ReadFile(Path("REPORT.BAK")), QByteArray("abcd")) << "the next good save makes it";
}

TEST_F(SaveSafety, BackupIsOfTheFileTheSaveReplaces)
{
    // Save As under a new name replaces no file: nothing to back up, and the
    // document has had its one backup step.
    ASSERT_TRUE(OpenAndChange("a.bin"));
    SaveAs(Path("new.bin"));
    // The literal is in two parts because b, c and d are hex digits, and "\x11bcd" would be read
    // as one long escape.
    EXPECT_EQ(ReadFile(Path("new.bin")), QByteArray("\x11" "bcd"));
    EXPECT_TRUE(m_doc->m_bBackupDone);

    // Save As onto another file keeps that file's old bytes, under its name.
    MakeFile("taken.bin", "old taken");
    ASSERT_TRUE(OpenAndChange("b.bin"));
    SaveAs(Path("taken.bin"));
    EXPECT_EQ(ReadFile(Path("TAKEN.BAK")), QByteArray("old taken"));
    // There is no A.BAK, B.BAK or NEW.BAK: the backup belongs to the file that was overwritten,
    // not to the one the document was opened from.
    EXPECT_EQ(FolderEntries(), (QStringList{"TAKEN.BAK", "a.bin", "b.bin", "new.bin", "taken.bin"}));

    // A link that leads to the backup name itself: the save goes on without one.
    MakeFile("LINK.BAK", "real");
    // The relative target is resolved from the link's own folder. Saving link.bin therefore writes
    // LINK.BAK, which is also the name its backup would take.
    ASSERT_EQ(symlink("LINK.BAK", QFile::encodeName(Path("link.bin")).constData()), 0);
    ASSERT_TRUE(OpenChangeAndSave("link.bin"));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QString("Cannot create backup file!"));
    EXPECT_EQ(ReadFile(Path("LINK.BAK")), QByteArray("\x11" "eal"));
    EXPECT_TRUE(S_ISLNK(LStat(Path("link.bin")).st_mode));
    // Five entries from before, plus LINK.BAK and link.bin, make seven; an eighth would be a
    // leftover temporary.
    EXPECT_EQ(FolderEntries().size(), 7) << FolderEntries().join(' ').toStdString();
}

// A second link forces the save to write into the existing inode, since a rename would leave
// other.bin with the old bytes. The backup then has to be a separate copy: another link to that
// inode would change along with the file.
TEST_F(SaveSafety, BackupOfAFileWrittenInPlaceIsACopyOfItsOldBytes)
{
    const QString path = MakeFile("linked.bin", "abcd");
    chmod(QFile::encodeName(path).constData(), 0640);
    ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(Path("other.bin")).constData()), 0);
    ASSERT_TRUE(OpenChangeAndSave("linked.bin"));
    EXPECT_EQ(ReadFile(Path("other.bin")), QByteArray("\x11" "bcd"));
    EXPECT_EQ(ReadFile(Path("LINKED.BAK")), QByteArray("abcd"));
    const struct stat backup = LStat(Path("LINKED.BAK"));
    // One link shows that the backup has an inode of its own, while the file below still shares
    // its inode with other.bin.
    EXPECT_EQ(backup.st_nlink, 1u);
    EXPECT_EQ(backup.st_mode & 07777, 0640u);
    EXPECT_EQ(LStat(path).st_nlink, 2u);
}

// Big files take the direct path from the block to the disk, with an
// unaligned tail; the bytes must come out the same either way a file is saved.
TEST_F(SaveSafety, LargeFileSavesEveryByteRenamedOrWrittenInPlace)
{
    QByteArray bytes(3 * 1024 * 1024 + 5, '\0');
    // Multiplying by 7 alone repeats every 256 bytes, so 4096-byte blocks would look alike and a
    // swapped one would go unseen. Adding i / 4096 shifts each block by one: byte 0 is 0, while
    // byte 4096 is 28673, which is 1 in its low eight bits.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 4096);
    QByteArray expected = bytes;
    expected[0] = '\x11';
    // The inserted byte moves everything after the first byte along by one, so the saved file has
    // 3145734 bytes and a tail of 6 past the 3 MiB, not 5.
    expected.insert(1, '\xEE');
    // With one link the file is replaced by a rename; with two it is written in place. Both must
    // give the same file and the same backup.
    for (const char* name : {"single.bin", "linked.bin"}) {
        const QString path = MakeFile(name, bytes);
        if (QByteArray(name) == "linked.bin") {
            ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(Path("other.bin")).constData()), 0);
        }
        ASSERT_TRUE(OpenAndChange(name, bytes));
        ASSERT_TRUE(ActiveView()->InsertData(1, 1, 0xEE, true));
        ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE));
        EXPECT_TRUE(ReadFile(path) == expected) << name;
        EXPECT_TRUE(ReadFile(Path(QString(name).section('.', 0, 0).toUpper() + ".BAK")) == bytes) << name;
    }
    EXPECT_TRUE(ReadFile(Path("other.bin")) == expected);
}

// Replacing a fifo or device by a rename would destroy the node, and writing into a fifo could
// block until some reader opens it. The refusal has to hold through a symbolic link as well.
TEST_F(SaveSafety, SaveAsOntoADeviceOrAFifoIsRefused)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(Path("fifo")).constData(), 0666), 0);
    // Only root may make a device node; without one its rows are skipped.
    const bool device = mknod(QFile::encodeName(Path("zero")).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    ASSERT_EQ(symlink("fifo", QFile::encodeName(Path("to-fifo")).constData()), 0);
    ASSERT_EQ(symlink("zero", QFile::encodeName(Path("to-zero")).constData()), 0);
    ASSERT_TRUE(OpenChangeAndSave("report.bin"));
    ActiveView()->OnChar('2');
    // The snapshot is taken once report.bin and its backup exist, so any later difference comes
    // from the refused saves.
    const QStringList before = FolderEntries();
    struct Case {
        const char* name;
        mode_t type;
    };
    for (const Case& c : {Case{"fifo", S_IFIFO}, Case{"to-fifo", S_IFLNK}, Case{"zero", S_IFCHR},
                          Case{"to-zero", S_IFLNK}}) {
        if (!device && QByteArray(c.name).contains("zero"))
            continue;
        m_boxes.clear();
        SaveAs(Path(c.name));
        ASSERT_EQ(m_boxes.size(), 1u) << c.name;
        EXPECT_TRUE(m_boxes[0].text.contains("It is not a regular file.")) << m_boxes[0].text.toStdString();
        // The type is that of the name itself, so a link must still be a link and must not have
        // been replaced by a regular file.
        EXPECT_EQ(LStat(Path(c.name)).st_mode & S_IFMT, c.type) << c.name;
        // A refused Save As must leave the document tied to its old file, or the next plain save
        // would go to the refused name.
        EXPECT_EQ(m_doc->GetPathName(), Path("report.bin"));
        EXPECT_TRUE(m_doc->IsModified());
    }
    EXPECT_EQ(FolderEntries(), before);
    if (device) {
        EXPECT_TRUE(S_ISCHR(LStat(Path("zero")).st_mode));
    }
}

// A member of a file's group saves another user's group-writable file. The
// saver must be an ordinary user, so the save runs in a child that root turns
// into one.
TEST_F(SaveSafety, GroupMemberSaveKeepsTheOwnerByWritingInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another owner and become a group member";
    constexpr uid_t kOwner = 4321, kSaver = 4322;
    constexpr gid_t kShared = 4330, kSaverGroup = 4340;
    // The saver passes through the run's private folders to a shared one.
    for (QDir dir(m_dir.path()); !(LStat(dir.path()).st_mode & S_IXOTH); dir.cdUp())
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), LStat(dir.path()).st_mode | 0111), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("shared"));
    const QByteArray shared = QFile::encodeName(Path("shared"));
    ASSERT_EQ(chown(shared.constData(), 0, kShared), 0);
    // Group members may create files here, so the saver could also save by renaming. The owner and
    // inode checks below are what tell the two ways apart.
    ASSERT_EQ(chmod(shared.constData(), 0770), 0);
    const QString path = MakeFile("shared/report.bin", "abcd");
    ASSERT_EQ(chown(QFile::encodeName(path).constData(), kOwner, kShared), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0664), 0);
    const ino_t inode = LStat(path).st_ino;
    // The document is loaded while still root, and the forked child inherits it in memory along
    // with its unsaved change.
    ASSERT_TRUE(OpenAndChange("shared/report.bin"));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const gid_t groups[] = {kShared};
        // The order matters: once the user id is given up, the process may no longer change its
        // groups. Setting the real, effective and saved ids together leaves no way back to root,
        // and the && chain keeps the save from running if any step fails.
        const bool saved = setgroups(1, groups) == 0 && setresgid(kSaverGroup, kSaverGroup, kSaverGroup) == 0
                           && setresuid(kSaver, kSaver, kSaver) == 0 && m_doc->OnSaveDocument(path)
                           && m_boxes.empty();
        // _exit ends the child here, before it can return into the test runner and tear down the
        // fixture that the parent still uses. A failed check in the child would not reach the
        // parent, so the result travels as the exit status.
        _exit(saved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the saver's save failed";
    const struct stat after = LStat(path);
    // An ordinary user cannot give a file away, so a file put in place by a rename would have
    // belonged to kSaver.
    EXPECT_EQ(after.st_uid, kOwner);
    EXPECT_EQ(after.st_gid, kShared);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(after.st_ino, inode) << "written in place";
    EXPECT_EQ(ReadFile(path), QByteArray("\x11" "bcd"));
    EXPECT_EQ(FolderEntries("shared"), (QStringList{"REPORT.BAK", "report.bin"}));

    // The saver's copy of the old file is no easier to read than the file.
    const struct stat backup = LStat(Path("shared/REPORT.BAK"));
    EXPECT_EQ(ReadFile(Path("shared/REPORT.BAK")), QByteArray("abcd"));
    EXPECT_EQ(backup.st_uid, kSaver);
    // The saver's primary group is kSaverGroup, so a new file would normally get 4340 here. Seeing
    // 4330 shows that the file's group was passed on to the copy.
    EXPECT_EQ(backup.st_gid, kShared);
    EXPECT_EQ(backup.st_mode & 07777, 0664u);
}

TEST_F(SaveSafety, SaveAsksWhenTheFileChangedOnDisk)
{
    const QString path = MakeFile("report.bin", "abcd");
    Start({path});
    m_app->m_bBackup = 0;
    m_doc = m_app->Documents()[0];
    ActiveView()->OnChar('3');
    // The new text has 17 bytes against 4, so the two versions differ in size even where time
    // stamps are too coarse to tell them apart.
    MakeFile("report.bin", "changed elsewhere");

    // Answering No must leave both sides alone: the other program's bytes on disk, and the unsaved
    // change in the document.
    m_answers = {MbResult::No};
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].buttons, MbButtons::YesNo);
    EXPECT_EQ(m_boxes[0].caption, CCalvoraApp::kTitle);
    EXPECT_TRUE(m_boxes[0].text.contains("changed on disk"));
    EXPECT_EQ(ReadFile(path), QByteArray("changed elsewhere"));
    EXPECT_TRUE(m_doc->IsModified());

    m_answers = {MbResult::Yes};
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE);
    EXPECT_EQ(ReadFile(path).size(), 4);
    EXPECT_FALSE(m_doc->IsModified());

    // Our own save is not a change by another program; a deleted file is simply written again.
    ActiveView()->OnChar('4');
    QFile::remove(path);
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE);
    // The two boxes are the earlier questions, one for each answer; the save after the deletion
    // added none.
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(ReadFile(path).size(), 4);
}

TEST_F(SaveSafety, FileKeepsItsLinksOwnerAndModeBits)
{
    const QString path = MakeFile("linked.bin", "abcd");
    ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(Path("other.bin")).constData()), 0);
    const QString special = MakeFile("special.bin", "abcd");
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(QFile::encodeName(special).constData(), 4321, 4321), 0);
    }
    chmod(QFile::encodeName(special).constData(), 02751);  // after chown, which clears it

    Start();
    m_app->m_bBackup = 0;
    // An unchanged inode after the save proves that the file was written in place, not replaced
    // under the same name.
    const ino_t inode = LStat(path).st_ino;
    ASSERT_TRUE(OpenChangeAndSave("linked.bin"));
    EXPECT_EQ(ReadFile(Path("other.bin")), QByteArray("\x11" "bcd")) << "written in place";
    EXPECT_EQ(LStat(path).st_ino, inode);

    ASSERT_TRUE(OpenChangeAndSave("special.bin"));
    const struct stat after = LStat(special);
    // 02751 includes the set-group-id bit, which a change of owner can clear, so the mode must be
    // put back after the owner.
    EXPECT_EQ(after.st_mode & 07777, 02751u);
    if (root) {
        EXPECT_EQ(after.st_uid, 4321u);
        EXPECT_EQ(after.st_gid, 4321u);
    }
}

TEST_F(SaveSafety, NamesNearTheLimitSaveAndTooLongNamesSaySo)
{
    // File names are usually limited to 255 bytes. With 250 taken, .BAK still fits at 254, but a
    // temporary named by adding a longer suffix to the file's name would not.
    ASSERT_TRUE(OpenChangeAndSave(QString(250, 'n')));
    // Hidden files are counted too, because the temporaries of a save begin with a dot.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2u) << "file and backup only";

    const QString tooLong = Path(QString(300, 'x'));
    EXPECT_EQ(m_app->OpenDocumentFile(tooLong), nullptr);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.contains("The file name is too long.")) << m_boxes[0].text.toStdString();
    // The name alone has 300 characters, so the message must break it up or shorten it to keep
    // each line within 120.
    for (const QString& line : m_boxes[0].text.split('\n'))
        EXPECT_LE(line.size(), 120) << "the box stays within the screen";
}

TEST_F(SaveSafety, OnlyANameWhoseBytesAreNotTextIsRefused)
{
    // A file named with a byte that is not UTF-8, and what a dialog makes of its name.
    const QByteArray raw = QFile::encodeName(Path("bad")) + "\xff.bin";
    ::close(::open(raw.constData(), O_CREAT | O_WRONLY, 0600));
    // Decoding turns the byte 0xFF into U+FFFD, and encoding that again gives the three bytes EF
    // BF BD. The decoded name therefore leads to no existing file, while the name made next really
    // holds U+FFFD and survives the round trip.
    const QString standIn = QFile::decodeName(raw);
    const QString real = MakeFile(QStringLiteral("real\uFFFD.bin"), "real");

    m_app = std::make_unique<CCalvoraApp>();
    CommandLinePlan plan;
    // The command line hands over raw bytes, so the bad name arrives here undecoded; the call to
    // OpenDocumentFile below gets only the decoded text.
    plan.items = {{raw.toStdString()}, {real.toStdString()}};
    ASSERT_TRUE(m_app->InitInstance(plan));
    ASSERT_EQ(m_app->Documents().size(), 1u) << "a valid name that holds U+FFFD opens";
    EXPECT_EQ(m_app->Documents()[0]->GetPathName(), real);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.contains("cannot be represented")) << m_boxes[0].text.toStdString();

    EXPECT_EQ(m_app->OpenDocumentFile(standIn), nullptr);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_TRUE(m_boxes[1].text.contains("cannot be represented"));

    ASSERT_TRUE(OpenChangeAndSave("good.bin"));
    SaveAs(standIn);
    EXPECT_FALSE(QFileInfo::exists(standIn)) << "no file under the stand-in name";
    EXPECT_EQ(m_boxes.size(), 3u);
    ASSERT_TRUE(OpenChangeAndSave(QStringLiteral("real\uFFFD.bin"))) << LastBox();
    EXPECT_EQ(ReadFile(real), QByteArray("\x11" "eal"));
    // The temporary folder's own clean-up cannot name it.
    ::unlink(raw.constData());
}

TEST_F(SaveSafety, LoadTakesExactlyTheBytesThereAre)
{
    Start();
    struct Case {
        qint64 stated;
        QByteArray bytes;
    };
    const QByteArray big(200000, 'g');
    // The stated size is only a hint: the cases cover fewer bytes than stated, many where none
    // were stated, more than stated, and none at all.
    for (const Case& c : {Case{10, "abc"}, Case{0, big}, Case{3, "abcdef"}, Case{0, ""}}) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        CCalvoraDoc doc;
        ASSERT_EQ(doc.SerializeLoad(buffer, c.stated), CCalvoraDoc::LoadResult::Ok);
        ASSERT_EQ(doc.m_lSize, c.bytes.size()) << "stated " << c.stated;
        // Even an empty document must own a block, and its size must equal the bytes read, with no
        // room left over from a larger stated size.
        ASSERT_TRUE(doc.m_hData.HasBlock());
        EXPECT_EQ(doc.m_hData.Size(), doc.m_lSize);
        EXPECT_EQ(DocumentBytes(doc), c.bytes);
    }

    // A file that states no size still opens with what it holds.
    CCalvoraDoc* proc = m_app->OpenDocumentFile("/proc/self/status");
    ASSERT_NE(proc, nullptr);
    EXPECT_GT(proc->m_lSize, 0);
}

// Editing a set-id or capable program must not leave its old version
// runnable with those rights: the backup is a plain copy's equal, whether
// it is the old file renamed or a copy made before writing in place.
TEST_F(SaveSafety, BackupIsNeverMorePrivilegedToRunThanACopy)
{
    const bool root = geteuid() == 0;
    // A capability set of version 2 granting CAP_NET_RAW, effective.
    const std::uint8_t capability[20] = {0x01, 0, 0, 0x02, 0, 0x20};
    struct Case {
        const char* name;
        mode_t mode;
        bool linked;
        bool capable;
    };
    for (const Case& c : {Case{"setgid.bin", 02755, false, false}, Case{"setgid-linked.bin", 02755, true, false},
                          Case{"setuid.bin", 04755, false, false}, Case{"setuid-linked.bin", 04755, true, false},
                          Case{"capable.bin", 0755, false, true}}) {
        const QString path = MakeFile(c.name, "abcd");
        const QByteArray name = QFile::encodeName(path);
        if (c.capable && !root)
            continue;  // only root gives capabilities
        if (c.linked) {
            ASSERT_EQ(link(name.constData(), (name + ".link").constData()), 0);
        }
        ASSERT_EQ(chmod(name.constData(), c.mode), 0);
        if (c.capable && setxattr(name.constData(), "security.capability", capability, sizeof capability, 0) != 0) {
            ADD_FAILURE() << "cannot give " << c.name << " a capability: " << std::strerror(errno);
            continue;
        }
        ASSERT_TRUE(OpenChangeAndSave(c.name)) << c.name;
        const QString backup = Path(QString(c.name).section('.', 0, 0).toUpper() + ".BAK");
        EXPECT_EQ(ReadFile(backup), QByteArray("abcd")) << c.name;
        // The set-id bits must be gone and the rest kept: 02755 and 04755 both become 0755.
        EXPECT_EQ(LStat(backup).st_mode & 07777, 0755u) << c.name;
        EXPECT_EQ(LStat(backup).st_nlink, 1u) << c.name;
        // Asked with a size of 0, getxattr returns the length of the attribute if there is one, so
        // a negative result means the backup carries no capability.
        EXPECT_LT(getxattr(QFile::encodeName(backup).constData(), "security.capability", nullptr, 0), 0) << c.name;
        if (!c.linked) {
            EXPECT_EQ(LStat(path).st_mode & 07777, c.mode) << c.name << " keeps its own bits";
        }
    }
    EXPECT_TRUE(m_boxes.empty());
}

// A backup name that is another name of the file itself (here a second
// link; on a file system that ignores case, the file's own name) must not
// replace it: the file is written, and there is no backup.
TEST_F(SaveSafety, BackupNameThatLeadsToTheFileItselfLeavesTheFileWhole)
{
    const QString path = MakeFile("linked.bin", "abcd");
    // Both names now lead to one inode, so replacing LINKED.BAK with a copy would break the link,
    // and renaming the file onto it would do nothing.
    ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(Path("LINKED.BAK")).constData()), 0);
    ASSERT_TRUE(OpenChangeAndSave("linked.bin"));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QString("Cannot create backup file!"));
    EXPECT_EQ(ReadFile(path), QByteArray("\x11" "bcd"));
    // The backup name shows the new bytes because it is still the same file, which the link count
    // of 2 confirms.
    EXPECT_EQ(ReadFile(Path("LINKED.BAK")), QByteArray("\x11" "bcd"));
    EXPECT_EQ(LStat(path).st_nlink, 2u);
    EXPECT_TRUE(Temporaries().isEmpty());
}
