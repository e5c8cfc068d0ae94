// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "doc/InPlaceSave.h"
#include "doc/RecoveryJournal.h"
#include "platform/JournalFile.h"
#include "search/CReplaceDlg.h"
#include "view/CCalvoraView.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>

#include <cstring>
#include <functional>
#include <map>
#include <string_view>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// RecoveryJournal gives the path as raw bytes, and decodeName turns it into the QString that the
// Qt file classes take. It is asked for afresh at each call, so no test holds a stale path.
QString Folder() { return QFile::decodeName(RecoveryJournal::Folder().c_str()); }

// Bare names, not paths, sorted by name as QDir does by default. A folder that does not exist
// gives an empty list, the same as an empty one.
QStringList FilesEndingWith(const QString& suffix)
{
    return QDir(Folder()).entryList({"*" + suffix}, QDir::Files);
}

QByteArray Bytes(CCalvoraDoc* doc) { return DocumentBytes(*doc); }

// The bytes beyond the given ones stay zero and length marks the end. Nothing checks the size, so
// the argument has to fit in p.bytes.
BYTEPATTERN PatternOf(const QByteArray& bytes)
{
    BYTEPATTERN p{};
    std::copy(bytes.begin(), bytes.end(), p.bytes);
    p.length = static_cast<std::int32_t>(bytes.size());
    return p;
}

// Sends the keys one by one through OnChar, as a keyboard would. In the hex column two digits make
// one byte, so "4142" gives "AB"; with m_bAsciiColumn set each character is a byte of its own. The
// cast keeps characters above 0x7F from turning negative.
void Type(CCalvoraView* view, const char* text)
{
    for (const char* c = text; *c; ++c)
        view->OnChar(static_cast<unsigned char>(*c));
}

// Only the nine permission bits. A path that cannot be examined gives 0, which matches none of the
// modes the tests expect, so a missing file fails the comparison too.
unsigned Mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A field of /proc/self/status in KiB, or -1.
long StatusKiB(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The field is passed with its colon, as "VmRSS:". The rest of such a line is padding, the
    // number and a unit, so trimming and taking the first word leaves the number.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ')[0].toLong();
    return -1;
}

// The peak of this process's memory is set back to what it holds now; false where it cannot be.
bool ResetPeakMemory()
{
    QFile refs("/proc/self/clear_refs");
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A long path loses its middle in the box; this much is always there.
constexpr const char* kQuestion = "Calvora did not close normally. Recover the unsaved changes";

} // namespace

class Recovery : public AppTest {
protected:
    // The snapshot minimum is static and would carry over into the next test, so it goes back to
    // 64 MiB here. The folder is removed last, after the base class has done its own teardown.
    void TearDown() override
    {
        AppTest::TearDown();
        RecoveryJournal::SetSnapshotMinimum(std::int64_t{64} << 20);
        QDir(Folder()).removeRecursively();
    }

    // Writes the file, starts the program on it and remembers the path in m_path for later
    // comparisons. It gives nullptr when nothing opened, after the size check has already recorded
    // the failure.
    CCalvoraDoc* OpenOne(const QByteArray& bytes, const QString& name = "fw.bin")
    {
        m_path = MakeFile(name, bytes);
        Start({m_path});
        EXPECT_EQ(m_app->Documents().size(), 1u);
        return m_app->Documents().empty() ? nullptr : m_app->Documents()[0];
    }

    // The program ends as a kill would leave it: its journals stay, unlocked.
    void Crash()
    {
        // A normal exit deletes the journals, so every file in the folder is read into memory
        // first, exited past, and written back under its old name. That covers snapshots and
        // rollback files as well as journals.
        std::map<QString, QByteArray> left;
        for (const QString& name : QDir(Folder()).entryList(QDir::Files))
            left[name] = ReadFile(QDir(Folder()).filePath(name));
        // No is the answer to each question about unsaved changes, so the exit neither saves to
        // the user's file nor stops. Sixteen is simply more than these tests need.
        m_answers.assign(16, MbResult::No);
        Exit();
        for (const auto& [name, bytes] : left) {
            QFile file(QDir(Folder()).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            // Files made by QFile take their mode from the umask, so the owner-only mode of the
            // real ones is set again. The handle closes at the end of each turn, and no lock
            // remains on the file.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        m_boxes.clear();
    }

    // Starts again answering the recovery questions; the documents it opened.
    void Restart(std::deque<MbResult> answers, const QStringList& arguments = {})
    {
        // Answers and boxes are set before Start because the recovery questions come up during it.
        // Clearing the boxes makes later counts cover this start alone.
        m_answers = std::move(answers);
        m_boxes.clear();
        Start(arguments);
    }

    // An empty string unless there is exactly one journal, so using the result also checks that
    // there is no second one.
    QString Journal() const
    {
        const QStringList names = FilesEndingWith(".journal");
        return names.size() == 1 ? QDir(Folder()).filePath(names[0]) : QString();
    }

    // Counts by the opening words only, since the path and the time that follow differ from run to
    // run. Other messages, such as those about damage, are not counted.
    int Questions() const
    {
        return static_cast<int>(std::count_if(m_boxes.begin(), m_boxes.end(), [](const MessageBoxRequest& box) {
            return box.text.startsWith(kQuestion);
        }));
    }

    QString m_path;
};

// Typing, Paste, Insert bytes, Undo and Replace all, killed and started again.
TEST_F(Recovery, YesOpensTheFileWithEveryChangeModifiedAndUnsaved)
{
    const QByteArray original("0123456789abcdef--xyxy--");
    CCalvoraDoc* doc = OpenOne(original);
    CCalvoraView* view = ActiveView();
    m_app->m_bWarnInsert = false;
    Type(view, "C0FFEE");
    view->MoveCaretTo(10);
    // The clipboard takes ownership of the object in setMimeData, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setText(QStringLiteral("hi"));
    QApplication::clipboard()->setMimeData(mime);
    m_app->m_pMainWnd->ExecuteCommand(ID_EDIT_PASTE);
    ASSERT_TRUE(view->InsertData(2, 5, 0, true));
    // A single hex digit changes only half a byte, and the undo right after it takes that back.
    // The journal therefore has to carry an undo as well as plain edits.
    Type(view, "7");
    m_app->m_pMainWnd->ExecuteCommand(ID_EDIT_UNDO);
    // The replacement is one byte longer than the match and "xy" occurs twice, so the replay has
    // to deal with bytes that move as well as bytes that change.
    g_replaceDlg.m_find = PatternOf("xy");
    g_replaceDlg.m_replace = PatternOf("XYZ");
    g_replaceDlg.m_nDirection = 0;
    view->MoveCaretTo(0);
    view->OnReplaceAll();
    // The expected bytes are taken from the live document, so the test compares the replay with
    // what the user had and needs no copy of the editing rules. The next check guards against
    // edits that did nothing.
    const QByteArray edited = Bytes(doc);
    ASSERT_NE(edited, original);
    Crash();

    Restart({MbResult::Yes});
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.startsWith(kQuestion)) << m_boxes[0].text.toStdString();
    // Anchored at the end only: the middle of a long path may be cut out of the text, but the file
    // name and the time to the minute have to be there.
    EXPECT_TRUE(m_boxes[0].text.contains(
        QRegularExpression(R"(/fw\.bin from \d{4}-\d\d-\d\d \d\d:\d\d\?$)"))) << m_boxes[0].text.toStdString();
    EXPECT_EQ(m_boxes[0].buttons, MbButtons::YesNo);
    ASSERT_EQ(m_app->Documents().size(), 1u);
    doc = m_app->Documents()[0];
    EXPECT_EQ(doc->GetPathName(), m_path);
    EXPECT_EQ(Bytes(doc), edited);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ReadFile(m_path), original) << "nothing is written until the user saves";

    // The recovered document goes on in the same journal.
    ActiveView()->MoveCaretTo(0);
    Type(ActiveView(), "AA");
    // This second crash follows a recovery, so the result has to contain the recovered changes and
    // the new byte together.
    const QByteArray again = Bytes(doc);
    Crash();
    Restart({MbResult::Yes});
    ASSERT_EQ(m_app->Documents().size(), 1u);
    EXPECT_EQ(Bytes(m_app->Documents()[0]), again);
}

// Insert typing in runs at one place and then at another, a deletion undone
// and an overwrite across the last run: the journal gives back each byte.
TEST_F(Recovery, ClusteredInsertTypingComesBackByteForByte)
{
    // Each byte holds its own offset, so a byte that lands in the wrong place shows up as a wrong
    // value.
    QByteArray original(64, '\0');
    for (int i = 0; i < original.size(); ++i)
        original[i] = static_cast<char>(i);
    CCalvoraDoc* doc = OpenOne(original);
    CCalvoraView* view = ActiveView();
    view->m_bInsertMode = true;
    view->MoveCaretTo(0);
    Type(view, "A1B2C3");
    view->MoveCaretTo(40);
    Type(view, "D4E5F6");
    // This falls inside the first run: A1 B2 C3 at 0 to 2 becomes A1 B2 07 08 C3. Everything
    // behind moves up by two, so D4 E5 F6 goes from 40 to 42.
    view->MoveCaretTo(2);
    Type(view, "0708");
    ASSERT_TRUE(view->DeleteData(1, 20, true));
    m_app->m_pMainWnd->ExecuteCommand(ID_EDIT_UNDO);
    view->m_bInsertMode = false;
    // With that run now at 42 to 44, the two overwritten bytes lie at 41 and 42: one from the file
    // and the first one of the run. An overwrite that crosses from one kind of byte to the other
    // must still come back whole.
    view->MoveCaretTo(41);
    Type(view, "99AA");
    const QByteArray edited = Bytes(doc);
    // The runs insert 3, 3 and 2 bytes, the deletion is undone and the overwrite keeps the length,
    // so 64 becomes 72.
    ASSERT_EQ(edited.size(), original.size() + 8);
    Crash();

    Restart({MbResult::Yes});
    ASSERT_EQ(m_app->Documents().size(), 1u);
    EXPECT_EQ(Bytes(m_app->Documents()[0]), edited);
}

TEST_F(Recovery, UntitledDocumentComesBackUntitled)
{
    Start();
    m_app->OnFileNew();
    // Typing overwrites here, so a new document first needs bytes to type over. Three zeros go in
    // and 41 42 replaces two of them, leaving "AB" and one zero.
    ASSERT_TRUE(ActiveView()->InsertData(0, 3, 0, true));
    Type(ActiveView(), "4142");
    Crash();
    Restart({MbResult::Yes});
    ASSERT_EQ(m_app->Documents().size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.contains("changes to calvora1 from")) << m_boxes[0].text.toStdString();
    CCalvoraDoc* doc = m_app->Documents()[0];
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    // The length is given because the last byte is a zero, which would otherwise end the string
    // early.
    EXPECT_EQ(Bytes(doc), QByteArray("AB\0", 3));
    EXPECT_TRUE(doc->IsModified());
}

// The changes were made to the file as it was. When it changed since, the
// bytes open untitled and the file is left as it is; the same bytes under a
// new stamp are still the base, and other bytes under the old stamp are not.
TEST_F(Recovery, BaseChangedOnDiskGivesAnUntitledDocumentAndLeavesTheFile)
{
    // Without a snapshot the journal holds only the changes, so replaying "XY" over "abcdefgh"
    // gives "XYcdefgh". With a minimum of 1 it rests on a copy of the document, so the file's new
    // content plays no part and "XY345678" comes back.
    const struct {
        const char* name;
        std::int64_t snapshotMinimum;
        QByteArray fileAfter;
        QByteArray recovered;  // empty: under the file's own path
        bool inPlaceKeepingStamp = false;
    } cases[] = {
        {"file changed", std::int64_t{64} << 20, "abcdefgh", "XYcdefgh"},
        {"file changed, journal on a snapshot", 1, "abcdefgh", "XY345678"},
        {"file rewritten with the same bytes", std::int64_t{64} << 20, "12345678", ""},
        {"file changed in place, its time stamp put back", std::int64_t{64} << 20, "1234abcd", "XY34abcd", true},
        {"the same on a snapshot", 1, "1234abcd", "XY345678", true},
    };
    for (const auto& c : cases) {
        RecoveryJournal::SetSnapshotMinimum(c.snapshotMinimum);
        OpenOne("12345678");
        ActiveView()->m_bAsciiColumn = true;
        Type(ActiveView(), "XY");
        Crash();
        if (c.inPlaceKeepingStamp) {
            const QByteArray name = QFile::encodeName(m_path);
            struct stat before {};
            ASSERT_EQ(::stat(name.constData(), &before), 0);
            const int fd = ::open(name.constData(), O_WRONLY);
            ASSERT_EQ(::pwrite(fd, c.fileAfter.constData(), 8, 0), 8);
            ::close(fd);
            // Writing in place keeps inode and size but moves the modification time. Putting both
            // times back afterwards leaves a file whose usual signs of change all look untouched.
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        } else {
            // Removing the file first makes the new one a file of its own, with a new time stamp
            // even where the bytes are the same.
            QFile::remove(m_path);
            MakeFile("fw.bin", c.fileAfter);
        }
        Restart({MbResult::Yes});
        ASSERT_EQ(m_app->Documents().size(), 1u) << c.name;
        CCalvoraDoc* doc = m_app->Documents()[0];
        EXPECT_TRUE(doc->IsModified()) << c.name;
        if (c.recovered.isEmpty()) {
            EXPECT_EQ(doc->GetPathName(), m_path) << c.name;
            EXPECT_EQ(Bytes(doc), QByteArray("XY345678")) << c.name;
            EXPECT_EQ(m_boxes.size(), 1u) << c.name;
        } else {
            EXPECT_TRUE(doc->GetPathName().isEmpty()) << c.name;
            EXPECT_EQ(Bytes(doc), c.recovered) << c.name;
            // The second box is the message that the base has changed; it follows the recovery
            // question.
            ASSERT_EQ(m_boxes.size(), 2u) << c.name;
            EXPECT_TRUE(m_boxes[1].text.contains("was changed on disk")) << m_boxes[1].text.toStdString();
        }
        // Whichever way the document opened, recovery itself has written nothing to the file.
        EXPECT_EQ(ReadFile(m_path), c.fileAfter) << c.name;
        // The untitled document's own journal holds the bytes from now on.
        Crash();
        // No second message is expected to matter here, only the bytes: what was recovered has to
        // survive another crash even when it no longer rests on the file.
        Restart({MbResult::Yes});
        ASSERT_EQ(m_app->Documents().size(), 1u) << c.name;
        EXPECT_EQ(Bytes(m_app->Documents()[0]), c.recovered.isEmpty() ? "XY345678" : c.recovered) << c.name;
        Exit();
    }
}

// Two programs on one file, both killed: never two documents of one path.
TEST_F(Recovery, SecondJournalOfAnOpenPathComesBackUntitled)
{
    OpenOne("12345678");
    ActiveView()->m_bAsciiColumn = true;
    Type(ActiveView(), "AB");
    Crash();
    const QString first = Journal();
    // Kept outside the folder, the first journal is not seen by the next start, which can then
    // open the same path as a second program would. QFile::rename does not overwrite, so moving it
    // back succeeds only if the two journals have different names.
    const QString aside = QFileInfo(Folder()).path() + "/first.journal";
    ASSERT_TRUE(QFile::rename(first, aside));
    Start({m_path});
    ActiveView()->m_bAsciiColumn = true;
    Type(ActiveView(), "CD");
    Crash();
    ASSERT_TRUE(QFile::rename(aside, first));

    Restart({MbResult::Yes, MbResult::Yes});
    ASSERT_EQ(m_app->Documents().size(), 2u);
    const auto named = std::count_if(m_app->Documents().begin(), m_app->Documents().end(),
                                     [&](CCalvoraDoc* doc) { return doc->GetPathName() == m_path; });
    EXPECT_EQ(named, 1);
    QStringList bytes;
    for (CCalvoraDoc* doc : m_app->Documents())
        bytes << QString::fromLatin1(Bytes(doc));
    // Which journal is replayed first is not fixed, so neither is the order of the documents.
    // Sorting makes the comparison independent of it.
    bytes.sort();
    EXPECT_EQ(bytes.join(' ').toStdString(), "AB345678 CD345678");
    EXPECT_TRUE(std::any_of(m_boxes.begin(), m_boxes.end(),
                            [](const MessageBoxRequest& box) { return box.text.contains("already open"); }));
}

// A torn tail is cut without a word; a damaged record stops the replay and
// says so; a journal whose head cannot be read is moved aside, once.
TEST_F(Recovery, DamagedJournalsGiveWhatComesBeforeTheDamage)
{
    enum class Harm { CutLastRecord, FlipInMiddleRecord, FlipInHead, GrowTo64GiB, SparseTail, ByteFarPastZeros };
    const struct {
        const char* name;
        Harm harm;
        QByteArray recovered;  // empty: nothing opens
        const char* message;
    } cases[] = {
        {"torn tail", Harm::CutLastRecord, "AB345678", nullptr},
        {"damaged record", Harm::FlipInMiddleRecord, "A2345678", "is damaged"},
        {"damaged head", Harm::FlipInHead, "", "cannot be read"},
        {"larger than any journal", Harm::GrowTo64GiB, "", "larger than any journal"},
        {"sparse tail just under the limit", Harm::SparseTail, "ABC45678", nullptr},
        {"a byte far past zeros", Harm::ByteFarPastZeros, "ABC45678", "is damaged"},
    };
    for (const auto& c : cases) {
        OpenOne("12345678");
        ActiveView()->m_bAsciiColumn = true;
        Type(ActiveView(), "ABC");
        Crash();
        QFile file(Journal());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << c.name;
        QByteArray bytes = file.readAll();
        // Typing "ABC" ends the journal with three records of 14 bytes. Cutting 7 bytes tears the
        // record of C, leaving "AB345678". The byte at size - 15 is the last one of the record of
        // B, so flipping a bit there stops the replay after A, with "A2345678".
        const qsizetype record = 14;  // one typed byte's record
        switch (c.harm) {
        case Harm::CutLastRecord: bytes.chop(record / 2); break;
        case Harm::FlipInMiddleRecord: bytes[bytes.size() - record - 1] ^= 0x40; break;
        case Harm::FlipInHead: bytes[12] ^= 0x01; break;
        default: break;
        }
        file.resize(0);
        file.write(bytes);
        // Sparse files: their zeros take no room.
        if (c.harm == Harm::GrowTo64GiB) {
            ASSERT_TRUE(file.resize(std::int64_t{64} << 30));
        } else if (c.harm == Harm::SparseTail) {
            ASSERT_TRUE(file.resize(4'200'000'000));
        } else if (c.harm == Harm::ByteFarPastZeros) {
            // A single non-zero byte after 256 MiB of zeros sets this case apart from the sparse
            // tail: there the zeros alone are dropped silently, while here the damage has to be
            // reported. The three typed bytes come back in both.
            ASSERT_TRUE(file.seek(std::int64_t{256} << 20) && file.putChar('\x01'));
        }
        file.close();
        // The peak is reset just before the start, so the difference measures only what reading
        // the journal costs. Where the reset is refused, the old peak would spoil the figure and
        // the check is left out.
        const bool measured = ResetPeakMemory();
        const long before = StatusKiB("VmRSS:");
        Restart({MbResult::Yes});
        if (measured) {
            // Both values are in KiB, so the limit is 512 MiB. Reading the sparse journal of 4.2
            // GB into memory would go far past it.
            EXPECT_LT(StatusKiB("VmHWM:") - before, 512 * 1024) << c.name << ": the journal is not held whole";
        }
        if (c.recovered.isEmpty()) {
            EXPECT_TRUE(m_app->Documents().empty()) << c.name;
            // A journal that gives nothing is renamed, not deleted, and no recovery is offered for
            // it.
            EXPECT_EQ(FilesEndingWith(".unreadable").size(), 1u) << c.name;
            EXPECT_EQ(Questions(), 0) << c.name;
        } else {
            ASSERT_EQ(m_app->Documents().size(), 1u) << c.name;
            EXPECT_EQ(Bytes(m_app->Documents()[0]), c.recovered) << c.name;
            EXPECT_EQ(Questions(), 1) << c.name;
        }
        const auto said = std::count_if(m_boxes.begin(), m_boxes.end(), [&](const MessageBoxRequest& box) {
            return c.message && box.text.contains(c.message);
        });
        EXPECT_EQ(said, c.message ? 1 : 0) << c.name;
        Exit();
        m_boxes.clear();
        Start();
        EXPECT_TRUE(m_boxes.empty()) << c.name << ": reported once";
        Exit();
        // Files moved aside stay in the folder after the exit. Without this the next case would
        // count them too.
        QDir(Folder()).removeRecursively();
    }
}

TEST_F(Recovery, JournalOfALiveProgramIsNotOffered)
{
    OpenOne("12345678");
    Type(ActiveView(), "AB");
    Crash();
    {
        // Holding the journal open stands in for the program that is still running. The inner
        // block matters: its end destroys the handle, and only then can the second start be
        // offered the journal.
        std::unique_ptr<JournalFile> live;
        ASSERT_EQ(JournalFile::Open(Journal().toStdString(), live), JournalFile::OpenStatus::Ok);
        Start();
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_FALSE(Journal().isEmpty());
        Exit();
    }
    Restart({MbResult::Yes});
    EXPECT_EQ(Questions(), 1) << "offered once that program is gone";
}

TEST_F(Recovery, TemporariesOfADeadProgramAreRemovedAndALiveOnesKept)
{
    // No program has run yet in this test, so nothing has made the folder, and the files below
    // could not be created without it.
    ASSERT_EQ(MakePrivateFolder(RecoveryJournal::Folder()), FolderStatus::Ok);
    const auto make = [](const QString& name, int ageSeconds) {
        QFile file(QDir(Folder()).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("partial");
        // The write has to reach the file before its time is set; a buffered write on closing
        // would move the time to now again.
        file.flush();
        file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    };
    make("dead.journal.new", 120);
    make("dead.1.snapshot.new", 120);
    make("just-made.journal.new", 0);
    // Old enough to be removed, and kept only because of the lock taken next. The file just made
    // has no lock and is kept only because of its age, so each rule is tested alone.
    make("held.journal.new", 120);
    const int held = ::open(QFile::encodeName(QDir(Folder()).filePath("held.journal.new")).constData(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    Start();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(FilesEndingWith(".new").join(' ').toStdString(), "held.journal.new just-made.journal.new");
    Exit();
    ::close(held);
}

TEST_F(Recovery, NoDeletesTheJournal)
{
    OpenOne("12345678");
    Type(ActiveView(), "AB");
    Crash();
    Restart({MbResult::No});
    EXPECT_EQ(Questions(), 1);
    EXPECT_TRUE(m_app->Documents().empty());
    // The whole folder has to be empty, so snapshots and temporaries are covered as well as the
    // journal.
    EXPECT_TRUE(QDir(Folder()).isEmpty());
    Exit();
    m_boxes.clear();
    Start();
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(Recovery, UndoingBackToTheFileLeavesNothingToRecover)
{
    OpenOne("12345678");
    ActiveView()->m_bAsciiColumn = true;
    Type(ActiveView(), "A");
    ASSERT_FALSE(QDir(Folder()).isEmpty());
    m_app->m_pMainWnd->ExecuteCommand(ID_EDIT_UNDO);
    EXPECT_TRUE(QDir(Folder()).isEmpty());
    // The undo took the journal away, so the redo has to begin a new one. If it did not, the crash
    // would leave nothing to recover.
    m_app->m_pMainWnd->ExecuteCommand(ID_REDO);
    Crash();
    Restart({MbResult::Yes});
    ASSERT_EQ(m_app->Documents().size(), 1u);
    EXPECT_EQ(Bytes(m_app->Documents()[0]), QByteArray("A2345678"));
}

TEST_F(Recovery, SaveMakesTheSavedFileTheBase)
{
    OpenOne("12345678");
    ActiveView()->m_bAsciiColumn = true;
    Type(ActiveView(), "AB");
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE));
    EXPECT_TRUE(QDir(Folder()).isEmpty()) << "nothing is unsaved";
    // The caret is at 2 after "AB", so C replaces the 3 of the saved "AB345678". Recovery under
    // the file's own path shows that the new journal rests on the saved bytes and not on those
    // first opened.
    Type(ActiveView(), "C");
    Crash();
    Restart({MbResult::Yes});
    ASSERT_EQ(m_app->Documents().size(), 1u);
    EXPECT_EQ(m_app->Documents()[0]->GetPathName(), m_path);
    EXPECT_EQ(Bytes(m_app->Documents()[0]), QByteArray("ABC45678"));
}

// A journal only while there are unsaved changes, and only the user's own.
TEST_F(Recovery, JournalLivesWhileChangesAreUnsaved)
{
    CCalvoraDoc* doc = OpenOne("12345678");
    EXPECT_TRUE(FilesEndingWith(".journal").isEmpty()) << "nothing changed yet";
    Type(ActiveView(), "AB");
    ASSERT_EQ(FilesEndingWith(".journal").size(), 1u);
    EXPECT_EQ(Mode(Folder()), 0700u);
    EXPECT_EQ(Mode(Journal()), 0600u);

    m_answers = {MbResult::No};
    doc->OnFileClose();
    Pump();
    EXPECT_TRUE(QDir(Folder()).isEmpty()) << "closed without saving";

    const QString locked = MakeFile("locked.bin", "1234");
    // The mode is changed before the file is opened, so that the document is read-only from the
    // start.
    QFile::setPermissions(locked, QFile::ReadOwner);
    ASSERT_TRUE(m_app->OpenDocumentFile(locked));
    Type(ActiveView(), "AB");
    EXPECT_TRUE(QDir(Folder()).isEmpty()) << "a read-only document makes none";

    // The read-only document is still open but has no journal, so an empty folder after the exit
    // means that this document's journal was deleted.
    ASSERT_TRUE(m_app->OpenDocumentFile(m_path));
    Type(ActiveView(), "AB");
    m_answers.assign(4, MbResult::No);
    Exit();
    EXPECT_TRUE(QDir(Folder()).isEmpty()) << "a normal exit";
}

TEST_F(Recovery, PrintingFromTheCommandLineOffersNothing)
{
    OpenOne("12345678");
    Type(ActiveView(), "AB");
    Crash();
    Start({m_path, "/p"});
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(Journal().isEmpty()) << "kept for the next normal start";
}

// Past its size limit the journal starts again on a snapshot of the
// document, so it stays about the document's size however long the work.
TEST_F(Recovery, LongWorkStartsTheJournalAgainOnASnapshot)
{
    // With a limit of 300 bytes the 200 typed bytes, at 14 bytes a record about 2800 in all, pass
    // it again and again. The journal therefore starts over many times, not just once.
    RecoveryJournal::SetSnapshotMinimum(300);
    CCalvoraDoc* doc = OpenOne(QByteArray(256, 'x'));
    ActiveView()->m_bAsciiColumn = true;
    for (int i = 0; i < 200; ++i) {
        ActiveView()->MoveCaretTo(i % 256);
        ActiveView()->OnChar('a' + i % 26);
        if (i % 50 == 0) {
            // Done at 0, 50, 100 and 150, this adds 12 bytes in all and mixes changes of length in
            // with the overwrites.
            ASSERT_TRUE(ActiveView()->InsertData(7, 3, 0, true));
        }
    }
    const QByteArray edited = Bytes(doc);
    // Exactly one snapshot, although the journal has started over several times: an earlier one
    // must not stay behind.
    ASSERT_EQ(FilesEndingWith(".snapshot").size(), 1u);
    EXPECT_EQ(Mode(QDir(Folder()).filePath(FilesEndingWith(".snapshot")[0])), 0600u);
    EXPECT_LT(QFileInfo(Journal()).size(), 600);
    Crash();
    Restart({MbResult::Yes});
    ASSERT_EQ(m_app->Documents().size(), 1u);
    EXPECT_EQ(m_app->Documents()[0]->GetPathName(), m_path);
    EXPECT_EQ(Bytes(m_app->Documents()[0]), edited);
}

// Without a journal the work goes on; the user hears of it once, and why.
TEST_F(Recovery, FolderThatCannotBeMadeIsReportedOnceAndEditingGoesOn)
{
    const QString calvora = QFileInfo(Folder()).path();
    const QString elsewhere = calvora + "-elsewhere";
    const struct {
        const char* name;
        std::function<void()> make;
        const char* why;
    } cases[] = {
        {"a file in the way of a parent", [&] { QFile(calvora).open(QIODevice::WriteOnly); },
         "A part of the path is not a folder"},
        {"a file in its place",
         [&] {
             QDir().mkpath(calvora);
             QFile(Folder()).open(QIODevice::WriteOnly);
         },
         "is not a folder"},
        {"a link to a folder",
         [&] {
             QDir().mkpath(elsewhere);
             QDir().mkpath(calvora);
             QFile::link(elsewhere, Folder());
         },
         "is a symbolic link"},
        {"another user's folder",
         [&] {
             QDir().mkpath(Folder());
             ASSERT_EQ(::chown(QFile::encodeName(Folder()).constData(), 65534, 65534), 0);
         },
         "belongs to another user"},
    };
    for (const auto& c : cases) {
        // Through string_view the text is compared; two const char pointers would compare
        // addresses.
        if (std::string_view(c.name) == "another user's folder" && ::geteuid() != 0)
            continue;  // only root can give a folder away
        // The previous case may have left a folder or a plain file under this name. Each of the
        // two calls deals with one of them and does nothing for the other.
        QDir(calvora).removeRecursively();
        QFile::remove(calvora);
        c.make();
        CCalvoraDoc* doc = OpenOne("12345678");
        ActiveView()->m_bAsciiColumn = true;
        Type(ActiveView(), "AB");
        Pump();
        // A second change after the failure has been reported must not bring up a second box,
        // which is why the count below is still 1.
        Type(ActiveView(), "C");
        Pump();
        ASSERT_EQ(m_boxes.size(), 1u) << c.name;
        EXPECT_TRUE(m_boxes[0].text.contains("cannot be kept for recovery")) << m_boxes[0].text.toStdString();
        EXPECT_TRUE(m_boxes[0].text.contains(c.why)) << m_boxes[0].text.toStdString();
        EXPECT_EQ(Bytes(doc), QByteArray("ABC45678")) << c.name;
        // This matters for the link case: had the link been followed, the journal would lie in the
        // folder it points to. In the cases before it that folder does not exist, which also
        // counts as empty.
        EXPECT_TRUE(QDir(elsewhere).isEmpty()) << c.name << ": nothing written through the link";
        m_answers.assign(4, MbResult::No);
        Exit();
        m_boxes.clear();
    }
    // The last case may have left a link or a file here. QFile::remove takes away the link itself,
    // so the teardown does not go through it into the other folder.
    QFile::remove(Folder());
    QDir(calvora).removeRecursively();
    QFile::remove(calvora);
    QDir(elsewhere).removeRecursively();
}

// A large document's overwrites, killed: back over the file while the bytes
// kept under them, its size, inode and time stamp are still the base's;
// else the journal stays. A save killed after its first range is first put
// back to the old file, and the changes then come back unsaved.
TEST_F(Recovery, ALargeDocumentsOverwritesComeBackWhileItsBaseIsUnchanged)
{
    // The size is 4 GiB and 17 bytes, the change 5 bytes past 4 GiB. An offset cut to 32 bits
    // would land at 5 and be noticed.
    constexpr std::int64_t kSize = (std::int64_t{1} << 32) + 17;
    constexpr std::int64_t kAt = (std::int64_t{1} << 32) + 5;
    enum class Then { Nothing, ChangeUnderTheChangeKeepingTheTime, ChangeElsewhere, KillTheSave };
    struct Case {
        const char* name;
        Then then;
        bool recovered;
    };
    for (const Case& c : {Case{"unchanged", Then::Nothing, true},
                          Case{"changed under the change, time put back", Then::ChangeUnderTheChangeKeepingTheTime, false},
                          Case{"changed elsewhere", Then::ChangeElsewhere, false},
                          Case{"save killed after its first range", Then::KillTheSave, true}}) {
        SCOPED_TRACE(c.name);
        m_path = Path("big.bin");
        const QByteArray local = QFile::encodeName(m_path);
        int fd = open(local.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Extending by ftruncate leaves a hole, so the file takes almost no room on file systems
        // with sparse files. Only the four letters at kAt are written.
        ASSERT_EQ(ftruncate(fd, kSize), 0);
        ASSERT_EQ(pwrite(fd, "mark", 4, kAt), 4);
        close(fd);
        Start({m_path});
        ASSERT_EQ(m_app->Documents().size(), 1u);
        CCalvoraDoc* doc = m_app->Documents()[0];
        CCalvoraView* view = doc->Views()[0];
        view->MoveCaretTo(kAt);
        Type(view, "ab");
        view->MoveCaretTo(1);
        Type(view, "cd");
        // Taken after the typing, which changes only the document. These are still the times of
        // the untouched base, which one case puts back later.
        struct stat before {};
        ASSERT_EQ(stat(local.constData(), &before), 0);

        if (c.then == Then::KillTheSave) {
            // The child gets a copy of the open document and dies in the middle of its save, while
            // the parent lives on to examine the result. SIGKILL cannot be caught, so no cleanup
            // runs and the rollback file stays.
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                SetSaveStepHook([](SaveStep step) {
                    if (step == SaveStep::FirstRangeWritten)
                        raise(SIGKILL);
                });
                doc->DoFileSave();
                // Reached only if the save returned. _exit skips the exit handlers copied from the
                // parent, and the normal exit status makes the WIFSIGNALED check fail.
                _exit(1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));
            ASSERT_EQ(FilesEndingWith(".rollback").size(), 1u);
            char written[2] = {};
            fd = open(local.constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(pread(fd, written, 2, 0), 2);
            close(fd);
            // Although CD was typed last, its range is the first written because it lies lower in
            // the file. Byte 0 is still the file's own zero.
            ASSERT_EQ(QByteArray(written, 2), QByteArray("\0\xCD", 2)) << "the first range written";
        }
        Crash();
        fd = open(local.constData(), O_WRONLY | O_CLOEXEC);
        if (c.then == Then::ChangeUnderTheChangeKeepingTheTime) {
            // The m lies under the typed AB. Size, inode and time stamp end up as before, so only
            // the bytes the journal kept from under the change can show the difference.
            ASSERT_EQ(pwrite(fd, "M", 1, kAt), 1);
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(futimens(fd, times), 0);
        } else if (c.then == Then::ChangeElsewhere) {
            // Offset 100 is outside both changes, so the kept bytes still match and it is the new
            // time stamp that counts.
            ASSERT_EQ(pwrite(fd, "x", 1, 100), 1);
        }
        close(fd);
        const QString journal = Journal();
        ASSERT_FALSE(journal.isEmpty());

        Restart({MbResult::Yes});
        EXPECT_TRUE(FilesEndingWith(".rollback").isEmpty());
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.size(), kSize);
        // In the killed save, byte 1 held CD before the restart, so a zero here shows that the
        // rollback was applied. In the other cases it shows that recovery wrote nothing.
        EXPECT_EQ(file.read(2), QByteArray(2, '\0')) << "the file as it was before the save";
        file.seek(kAt);
        EXPECT_EQ(file.read(1), c.then == Then::ChangeUnderTheChangeKeepingTheTime ? "M" : "m");
        if (c.recovered) {
            ASSERT_EQ(m_app->Documents().size(), 1u);
            doc = m_app->Documents()[0];
            EXPECT_TRUE(doc->IsModified());
            EXPECT_EQ(doc->GetPathName(), m_path);
            EXPECT_EQ(doc->m_hData.At(kAt), 0xAB);
            // This is the second letter of "mark" in the file, not something typed: the two hex
            // digits changed only the byte before it.
            EXPECT_EQ(doc->m_hData.At(kAt + 1), 'a');
            EXPECT_EQ(doc->m_hData.At(1), 0xCD);
            EXPECT_EQ(Questions(), 1);
            EXPECT_EQ(m_boxes.size(), 1u);
            // Saved now, the journal goes.
            ASSERT_TRUE(doc->DoFileSave());
            EXPECT_TRUE(Journal().isEmpty());
            // The handle was opened before the save, so finding the new bytes through it shows
            // that the save wrote into the same file and did not put another in its place.
            file.seek(kAt);
            // The literal is split because "\xABa" would be read as one hex escape: a is a hex
            // digit too.
            EXPECT_EQ(file.read(2), "\xAB" "a");
        } else {
            // A small document would open untitled here. For this one nothing opens, and the same
            // journal stays in the folder.
            EXPECT_TRUE(m_app->Documents().empty());
            ASSERT_EQ(m_boxes.size(), 2u);
            EXPECT_TRUE(m_boxes[1].text.contains("changed on disk")) << m_boxes[1].text.toStdString();
            EXPECT_EQ(Journal(), journal) << "kept for a later start";
        }
        m_answers.assign(4, MbResult::No);
        Exit();
        // The refused cases leave their journal behind on purpose. It has to go before the next
        // case, where Journal() expects to find just one.
        QDir(Folder()).removeRecursively();
    }
}
