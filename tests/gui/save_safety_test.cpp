#include "GuiTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "view/CCalvoraView.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat LStat(const QString& path)
{
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

} // namespace

class SaveSafety : public AppTest {
protected:
    // Opens name (made with bytes unless it exists), changes its first byte to 0x11 and saves.
    bool OpenChangeAndSave(const QString& name, const QByteArray& bytes = "abcd")
    {
        const QString path = QFile::exists(Path(name)) ? Path(name) : MakeFile(name, bytes);
        if (!m_app)
            Start();
        m_doc = m_app->OpenDocumentFile(path);
        if (!m_doc)
            return false;
        ActiveView()->OnChar('1');
        ActiveView()->OnChar('1');
        return m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE) && !m_doc->IsModified();
    }
    void SaveAs(const QString& path)
    {
        m_nextDialog = [path](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).selectFile(path);
            return static_cast<int>(QDialog::Accepted);
        };
        m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE_AS);
    }

    CCalvoraDoc* m_doc = nullptr;
};

TEST_F(SaveSafety, BackupReplacesAPlantedLinkAndIsNoMoreReadableThanTheFile)
{
    const QString mine = MakeFile("mine.txt", "keep me");
    ASSERT_EQ(symlink(QFile::encodeName(mine).constData(), QFile::encodeName(Path("REPORT.BAK")).constData()), 0);
    MakeFile("report.bin", "abcd");
    chmod(QFile::encodeName(Path("report.bin")).constData(), 0600);

    ASSERT_TRUE(OpenChangeAndSave("report.bin"));
    EXPECT_EQ(ReadFile(mine), QByteArray("keep me"));
    const struct stat backup = LStat(Path("REPORT.BAK"));
    EXPECT_TRUE(S_ISREG(backup.st_mode)) << "the link itself was replaced";
    EXPECT_EQ(backup.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFile(Path("REPORT.BAK")), QByteArray("\x11" "bcd"));
    EXPECT_EQ(LStat(Path("report.bin")).st_mode & 07777, 0600u);
}

TEST_F(SaveSafety, SaveThatCannotCreateItsTargetWritesNoBackupAndKeepsTheFlag)
{
    MakeFile("report.bin", "abcd");
    Start({Path("report.bin")});
    m_doc = m_app->Documents()[0];
    ActiveView()->OnChar('2');
    SaveAs(Path("missing/new.bin"));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.contains("does not exist")) << m_boxes[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(Path("REPORT.BAK")));
    EXPECT_FALSE(m_doc->m_bBackupDone);
    EXPECT_TRUE(m_doc->IsModified());

    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE));
    EXPECT_EQ(ReadFile(Path("REPORT.BAK")), ReadFile(Path("report.bin"))) << "the next good save makes it";
}

TEST_F(SaveSafety, SaveAsksWhenTheFileChangedOnDisk)
{
    const QString path = MakeFile("report.bin", "abcd");
    Start({path});
    m_app->m_bBackup = 0;
    m_doc = m_app->Documents()[0];
    ActiveView()->OnChar('3');
    MakeFile("report.bin", "changed elsewhere");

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
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(ReadFile(path).size(), 4);
}

TEST_F(SaveSafety, FileKeepsItsLinksOwnerAndModeBits)
{
    const QString path = MakeFile("linked.bin", "abcd");
    ASSERT_EQ(link(QFile::encodeName(path).constData(), QFile::encodeName(Path("other.bin")).constData()), 0);
    const QString special = MakeFile("special.bin", "abcd");
    const bool root = geteuid() == 0;
    if (root)
        ASSERT_EQ(chown(QFile::encodeName(special).constData(), 4321, 4321), 0);
    chmod(QFile::encodeName(special).constData(), 02751);  // after chown, which clears it

    Start();
    m_app->m_bBackup = 0;
    const ino_t inode = LStat(path).st_ino;
    ASSERT_TRUE(OpenChangeAndSave("linked.bin"));
    EXPECT_EQ(ReadFile(Path("other.bin")), QByteArray("\x11" "bcd")) << "written in place";
    EXPECT_EQ(LStat(path).st_ino, inode);

    ASSERT_TRUE(OpenChangeAndSave("special.bin"));
    const struct stat after = LStat(special);
    EXPECT_EQ(after.st_mode & 07777, 02751u);
    if (root) {
        EXPECT_EQ(after.st_uid, 4321u);
        EXPECT_EQ(after.st_gid, 4321u);
    }
}

TEST_F(SaveSafety, NamesNearTheLimitSaveAndTooLongNamesSaySo)
{
    ASSERT_TRUE(OpenChangeAndSave(QString(250, 'n')));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2u) << "file and backup only";

    const QString tooLong = Path(QString(300, 'x'));
    EXPECT_EQ(m_app->OpenDocumentFile(tooLong), nullptr);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.contains("The file name is too long.")) << m_boxes[0].text.toStdString();
    for (const QString& line : m_boxes[0].text.split('\n'))
        EXPECT_LE(line.size(), 120) << "the box stays within the screen";
}

TEST_F(SaveSafety, NameThatCannotBeRepresentedIsRefused)
{
    // What a name with a byte that is not UTF-8 arrives as.
    const QString standIn = MakeFile(QStringLiteral("bad\uFFFD.bin"), "other file");
    Start({standIn});
    EXPECT_TRUE(m_app->Documents().empty());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.contains("cannot be represented"));

    ASSERT_TRUE(OpenChangeAndSave("good.bin"));
    SaveAs(standIn);
    EXPECT_EQ(ReadFile(standIn), QByteArray("other file"));
    EXPECT_EQ(m_boxes.size(), 2u);
}

TEST_F(SaveSafety, LoadTakesExactlyTheBytesThereAre)
{
    Start();
    struct Case {
        qint64 stated;
        QByteArray bytes;
    };
    const QByteArray big(200000, 'g');
    for (const Case& c : {Case{10, "abc"}, Case{0, big}, Case{3, "abcdef"}, Case{0, ""}}) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        CCalvoraDoc doc;
        ASSERT_EQ(doc.SerializeLoad(buffer, c.stated), CCalvoraDoc::LoadResult::Ok);
        ASSERT_EQ(doc.m_lSize, c.bytes.size()) << "stated " << c.stated;
        ASSERT_TRUE(doc.m_hData);
        EXPECT_EQ(doc.m_hData->Size(), doc.m_lSize);
        MovableBlock::Lock lock(*doc.m_hData);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(lock.Bytes().data()), doc.m_lSize), c.bytes);
    }

    // A file that states no size still opens with what it holds.
    CCalvoraDoc* proc = m_app->OpenDocumentFile("/proc/self/status");
    ASSERT_NE(proc, nullptr);
    EXPECT_GT(proc->m_lSize, 0);
}
