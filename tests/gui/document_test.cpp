// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CHexFrame.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "platform/MovableBlock.h"
#include "platform/WholeFile.h"
#include "view/CCalvoraView.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTest>

#include <sys/stat.h>

namespace {

// Types characters into the active view, as the keyboard does.
void Type(CCalvoraView* view, const char* text)
{
    // Stops at the terminating zero, so the text cannot contain a zero character. The cast to
    // unsigned char keeps characters above 0x7F from becoming negative.
    for (const char* c = text; *c; ++c)
        view->OnChar(static_cast<unsigned char>(*c));
}

} // namespace

// Fixture for loading, saving, backing up and closing one document. OpenOne writes a file, starts
// the application on it and keeps the document in m_doc; the tests then type hex digits, run
// commands and compare what is on disk. m_doc is borrowed from the application, so it must not be
// used after the document has closed.
class Document : public AppTest {
protected:
    void OpenOne(const QByteArray& bytes, const QString& name = "report.bin")
    {
        m_path = MakeFile(name, bytes);
        Start({m_path});
        // A failed ASSERT leaves this helper, not the test that called it, and m_doc is then not
        // set.
        ASSERT_EQ(m_app->Documents().size(), 1u);
        m_doc = m_app->Documents()[0];
    }
    // True means that the command was enabled and ran, not that the file was written: a save whose
    // write fails returns true as well.
    bool Save() { return m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE); }

    QString m_path;
    CCalvoraDoc* m_doc = nullptr;
};

TEST_F(Document, SaveWritesTheBytesAndBacksUpThePreviousFileOnlyOnce)
{
    OpenOne("\x4F\x01\x02\x03");
    const auto inode = [](const QString& path) {
        struct stat st {};
        // Gives 0 for a file that does not exist. A renamed file keeps its inode and a copy gets a
        // new one, which is how the test tells the two apart.
        return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const ino_t before = inode(m_path);
    EXPECT_FALSE(Save()) << "Save is disabled until something changes";
    // Two digits fill one byte, so 4F becomes 12 and the caret moves on. The AB typed later
    // therefore lands on the second byte.
    Type(ActiveView(), "12");
    ASSERT_TRUE(m_doc->IsModified());
    ASSERT_TRUE(Save());
    EXPECT_EQ(ReadFile(m_path), QByteArray("\x12\x01\x02\x03"));
    const QString backup = Path("REPORT.BAK");
    EXPECT_EQ(ReadFile(backup), QByteArray("\x4F\x01\x02\x03")) << "the backup holds the file as it was";
    EXPECT_EQ(inode(backup), before) << "the old file itself, not a copy";
    EXPECT_FALSE(m_doc->IsModified());

    Type(ActiveView(), "AB");
    ASSERT_TRUE(Save());
    EXPECT_EQ(ReadFile(m_path), QByteArray("\x12\xAB\x02\x03"));
    EXPECT_EQ(ReadFile(backup), QByteArray("\x4F\x01\x02\x03")) << "no second backup";
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(Document, NoBackupWhenTheSettingIsOffOrThePathHasBak)
{
    MakeFile("data.bak.d", "");
    QDir(m_dir.path()).mkdir("old.BAK");
    // The name x.bin has no BAK in it; the folder's name does. The whole path counts, so this file
    // gets no backup even with the setting on.
    const QString inBakFolder = MakeFile("old.BAK/x.bin", "xy");
    OpenOne("ab", "plain.bin");
    m_app->m_bBackup = 0;
    Type(ActiveView(), "1");
    ASSERT_TRUE(Save());
    EXPECT_FALSE(QFile::exists(Path("PLAIN.BAK")));

    m_app->m_bBackup = 1;
    ASSERT_TRUE(m_app->OpenDocumentFile(inBakFolder));
    Type(ActiveView(), "1");
    ASSERT_TRUE(Save());
    EXPECT_EQ(QDir(m_dir.filePath("old.BAK")).entryList(QDir::Files), QStringList{"x.bin"});
}

TEST_F(Document, FailedSaveLeavesTheFileWholeAndTheDocumentModified)
{
    OpenOne("original");
    Type(ActiveView(), "7");
    m_app->m_bBackup = 0;
    // The backup is off, so the folder should hold report.bin alone after the failed write, and a
    // forgotten temporary file would show in the listing.
    FailNextWholeFileWrites(1);
    EXPECT_TRUE(Save());
    EXPECT_EQ(ReadFile(m_path), QByteArray("original"));
    EXPECT_TRUE(m_doc->IsModified());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.contains("No space left"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"report.bin"}) << "no temporary file left";

    // A folder that is now a regular file fails for every user, root included.
    m_nextDialog = [this](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(m_path + "/inside.bin");
        return static_cast<int>(QDialog::Accepted);
    };
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE_AS);
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_TRUE(m_doc->IsModified());
    // A failed Save As must not move the document to the new name, or the next Save would go to a
    // place that cannot be written.
    EXPECT_EQ(m_doc->GetPathName(), m_path);
}

TEST_F(Document, EmptyFileOpensAndSavesEmpty)
{
    OpenOne("");
    EXPECT_EQ(m_doc->m_lSize, 0);
    Type(ActiveView(), "12");
    EXPECT_FALSE(m_doc->IsModified()) << "typing does nothing in an empty document";
    m_nextDialog = [this](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(Path("copy.bin"));
        return static_cast<int>(QDialog::Accepted);
    };
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE_AS);
    // Checked apart from the contents, since empty contents alone say little about whether a file
    // was written.
    EXPECT_TRUE(QFile::exists(Path("copy.bin")));
    EXPECT_EQ(ReadFile(Path("copy.bin")), QByteArray());
    EXPECT_EQ(m_doc->GetPathName(), Path("copy.bin"));
}

TEST_F(Document, ReadOnlyFileRefusesEditsAndSaveAsWritesItUnchanged)
{
    const QString path = MakeFile("locked.bin", "lock");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    Start({path});
    CCalvoraDoc* doc = m_app->Documents()[0];
    EXPECT_TRUE(doc->m_bReadOnly);
    Type(ActiveView(), "12");
    EXPECT_FALSE(doc->IsModified());
    CCmdUI save(ID_FILE_SAVE);
    // Asks for the command's state without running it.
    m_app->m_pMainWnd->UpdateCommand(save);
    EXPECT_FALSE(save.m_bEnabled);
    m_nextDialog = [this](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(Path("copy.bin"));
        return static_cast<int>(QDialog::Accepted);
    };
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE_AS);
    EXPECT_EQ(ReadFile(Path("copy.bin")), QByteArray("lock"));
}

TEST_F(Document, OpenDialogReadOnlyBoxMarksTheDocument)
{
    const QString path = MakeFile("a.bin", "abc");
    Start();
    m_nextDialog = [&](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(path);
        auto* box = dialog.findChild<QCheckBox*>("readOnly");
        EXPECT_NE(box, nullptr);
        // ASSERT cannot be used in a function that returns a value. The check is therefore an
        // EXPECT followed by a test, and the dialog still closes if the box is missing.
        if (box)
            box->setChecked(true);
        return static_cast<int>(QDialog::Accepted);
    };
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_OPEN);
    ASSERT_EQ(m_app->Documents().size(), 1u);
    EXPECT_TRUE(m_app->Documents()[0]->m_bReadOnly);
}

// Opening a file already open only brings its window to the front: the
// read-only box, ticked or not, leaves the document's mode as it was.
TEST_F(Document, ReopeningAnOpenDocumentKeepsItsMode)
{
    const auto openThroughDialog = [this](const QString& path, bool readOnly) {
        // Capturing the parameters by reference works because the dialog opens and closes inside
        // the ExecuteCommand call below, while they still exist.
        m_nextDialog = [&](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).selectFile(path);
            dialog.findChild<QCheckBox*>("readOnly")->setChecked(readOnly);
            return static_cast<int>(QDialog::Accepted);
        };
        m_app->m_pMainWnd->ExecuteCommand(ID_FILE_OPEN);
    };
    // Runs the four combinations of the document's mode and the box's state, each in an
    // application of its own.
    for (const bool first : {false, true}) {
        for (const bool again : {false, true}) {
            OpenOne("abc");
            Type(ActiveView(), "41");
            m_doc->m_bReadOnly = first;
            openThroughDialog(m_path, again);
            ASSERT_EQ(m_app->Documents().size(), 1u);
            EXPECT_EQ(m_doc->m_bReadOnly, first) << first << again;
            // The typed change makes Exit ask about saving, so the No answers are queued before
            // it.
            m_answers.assign(2, MbResult::No);
            Exit();
        }
    }
}

// A modified document that became read-only (its file lost its write bits
// and a new window saw it) takes no Undo, Redo or Save.
TEST_F(Document, ReadOnlyDocumentTakesNoUndoRedoOrSave)
{
    OpenOne("abc");
    // Makes two changes, giving ABc. The one Undo below leaves Abc with a record on each side, so
    // Undo and Redo would both have something to do if they were not refused.
    Type(ActiveView(), "4142");
    m_app->m_pMainWnd->ExecuteCommand(ID_EDIT_UNDO);
    ASSERT_EQ(ActiveView()->m_nRedo, 1);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    m_app->m_pMainWnd->OnWindowNew();
    ASSERT_TRUE(m_doc->m_bReadOnly);
    const auto bytes = [this] { return DocumentBytes(*m_doc); };
    // Both windows are tried, since each view has its own history. The handlers are also called
    // directly, because a disabled command would not show whether they refuse by themselves.
    for (CCalvoraView* view : m_doc->Views()) {
        view->setFocus();
        // Lets the change of focus take effect before the command states are asked for.
        QApplication::processEvents();
        for (const int id : {ID_EDIT_UNDO, ID_REDO, ID_FILE_SAVE}) {
            CCmdUI ui(id);
            m_app->m_pMainWnd->UpdateCommand(ui);
            EXPECT_FALSE(ui.m_bEnabled) << id;
        }
        view->OnEditUndo();
        view->OnRedo();
        m_doc->OnFileSave();
    }
    EXPECT_EQ(bytes(), QByteArray("Abc"));
    EXPECT_TRUE(m_doc->IsModified());
    // Yes to saving on closing offers another name instead.
    m_answers = {MbResult::Yes};
    m_nextDialog = [this](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(Path("kept.bin"));
        return static_cast<int>(QDialog::Accepted);
    };
    EXPECT_TRUE(m_doc->SaveModified());
    EXPECT_EQ(ReadFile(Path("kept.bin")), QByteArray("Abc"));
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    // Neither the refused Save nor the Yes on closing wrote to the original file.
    EXPECT_EQ(ReadFile(m_path), QByteArray("abc"));
}

TEST_F(Document, FilesThatCannotBeLoadedLeaveNothingBehind)
{
    Start();
    const QString small = MakeFile("small.bin", QByteArray(100, 'x'));
    // A limit of 10 against a file of 100 bytes makes the load run out of memory without needing a
    // large file.
    MovableBlock::SetAllocationLimit(10);
    EXPECT_EQ(m_app->OpenDocumentFile(small), nullptr);
    // Lifted before the assertions, so that a failed one cannot leave the limit in place for later
    // tests.
    MovableBlock::SetAllocationLimit(std::nullopt);
    // The first box gives the cause and the second reports that the open failed.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0].text, "Insufficient memory, cannot load!");
    EXPECT_EQ(m_boxes[0].caption, "Error");
    EXPECT_EQ(m_boxes[0].icon, MbIcon::Stop);
    EXPECT_EQ(m_boxes[1].text, "Failed to open document.");

    EXPECT_EQ(m_app->OpenDocumentFile(m_dir.path()), nullptr) << "a folder is not a file";
    EXPECT_TRUE(m_app->Documents().empty());
    EXPECT_TRUE(m_app->m_pMainWnd->Frames().empty());
}

TEST_F(Document, ClosingAChangedDocumentAsks)
{
    OpenOne("abcd");
    Type(ActiveView(), "1");
    // Cancel keeps the document open. The second attempt closes the window itself instead of using
    // the command, and has to ask just the same.
    m_answers = {MbResult::Cancel};
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_CLOSE);
    Pump();
    ASSERT_EQ(m_app->Documents().size(), 1u);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].buttons, MbButtons::YesNoCancel);

    m_answers = {MbResult::Yes};
    ActiveFrame()->close();
    Pump();
    EXPECT_TRUE(m_app->Documents().empty());
    // One digit was typed. A digit enters at the low half of the byte and pushes the old low half
    // up, so 'a', 0x61, becomes 0x11, and the half-typed byte is saved as it stands.
    EXPECT_EQ(ReadFile(m_path), QByteArray("\x11" "bcd"));
}
