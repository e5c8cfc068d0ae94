// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CHexFrame.h"
#include "app/CHexSplitter.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "platform/MovableBlock.h"
#include "view/CCalvoraView.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QStatusBar>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <functional>

namespace {

// Tests editing in the hex view: typing in overwrite and insert mode, undo and redo, the
// clipboard, the count dialogs and the size limit. A test opens a file through the fixture, acts
// on a view with keys, commands or direct calls, and then compares the document's bytes, the
// view's caret, anchor and record counts, and the recorded boxes. Undo records belong to a view
// while the bytes and the modified state belong to the document, so several tests use two windows
// or panes. Answers and dialog functions have to be queued before the action that needs them.
class Edit : public AppTest {
protected:
    // Gives the view a fixed size of 16 bytes to a row, on which the tests' row arithmetic rests,
    // and the keyboard focus. It also sets m_doc, which Bytes reads.
    CCalvoraView* Open(const QByteArray& bytes)
    {
        m_path = MakeFile("data.bin", bytes);
        Start({m_path});
        m_doc = m_app->Documents().at(0);
        CCalvoraView* view = ActiveView();
        SizeView(view, 16, 20);
        view->setFocus();
        Pump();
        return view;
    }
    QByteArray Bytes() const
    {
        // Each look at the bytes also compares the block's size with the document's count, so a
        // change that updates one and not the other fails in the test that made it.
        EXPECT_EQ(m_doc->m_hData.Size(), m_doc->m_lSize);
        return DocumentBytes(*m_doc);
    }
    bool Run(int id) { return m_app->m_pMainWnd->ExecuteCommand(id); }
    bool Enabled(int id)
    {
        CCmdUI ui(id);
        m_app->m_pMainWnd->UpdateCommand(ui);
        return ui.m_bEnabled;
    }
    static void Type(CCalvoraView* view, const char* keys) { QTest::keyClicks(view, keys); }
    // Sets the two fields directly. An anchor of -1 means no selection. With the anchor before the
    // caret the caret's own byte is left out: anchor 2 and caret 5 select bytes 2, 3 and 4. With
    // the anchor after the caret the anchor's byte is included.
    static void Select(CCalvoraView* view, std::int32_t anchor, std::int32_t caret)
    {
        view->m_lAnchor = anchor;
        view->m_lCaret = caret;
    }
    // Returns the raw clipboard block, which is a count of four bytes followed by the data.
    static QByteArray Clip() { return QApplication::clipboard()->mimeData()->data("Binary Data"); }
    static void SetClip(const QByteArray& bytes)
    {
        auto* mime = new QMimeData;
        QByteArray count(4, 0);
        // Writes the count lowest byte first, so "XY" is stored as 02 00 00 00 58 59.
        for (int i = 0; i < 4; ++i)
            count[i] = static_cast<char>(bytes.size() >> (8 * i));
        mime->setData("Binary Data", count + bytes);
        // The clipboard takes ownership of the object, so it is not deleted here.
        QApplication::clipboard()->setMimeData(mime);
    }
    // A second window on the document; its view.
    CCalvoraView* NewWindow()
    {
        m_app->m_pMainWnd->OnWindowNew();
        Pump();
        return ActiveView();
    }
    // Puts the keyboard in a view as a click on its window would.
    void Focus(CCalvoraView* view)
    {
        // Works from the outside in: the main window, then the window that holds the view, then
        // the view. Commands go to the active view, so tests with two windows call this before
        // they switch.
        QApplication::setActiveWindow(m_app->m_pMainWnd);
        m_app->m_pMainWnd->MdiArea()->setActiveSubWindow(CHexFrame::FrameOf(view));
        view->setFocus();
        Pump();
    }
    // Hex digits as typed, or a Ctrl shortcut written "^Z".
    static void Press(CCalvoraView* view, const char* keys)
    {
        // The code of a capital letter is also its Qt key value, so the letter after ^ has to be a
        // capital.
        if (keys[0] == '^')
            QTest::keyClick(view, static_cast<Qt::Key>(keys[1]), Qt::ControlModifier);
        else
            QTest::keyClicks(view, keys);
    }
    void Restart()
    {
        if (m_app) {
            // Changed documents make Exit ask about saving; the No answers let it leave without
            // writing. The unused ones are cleared below, so that they cannot answer a question of
            // the next run.
            m_answers.assign(8, MbResult::No);
            Exit();
        }
        m_boxes.clear();
        m_answers.clear();
    }
    // Answers the next count dialog with `text`, pressing OK until it closes or `tries` run out.
    void AnswerCount(const QString& text)
    {
        // The text is captured by value because the function runs later, after AnswerCount has
        // returned. The title and the first text are noted before the text is replaced, so that a
        // test can check them after the dialog has gone.
        m_nextDialog = [this, text](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>();
            m_dialogTitle = dialog.windowTitle();
            m_dialogStart = edit->text();
            edit->setText(text);
            dialog.accept();
            return dialog.result();
        };
    }
    void Settings(bool warnInsert, bool warnDelete)
    {
        // With both warnings off, insertions and deletions go ahead without a box, and a test
        // needs no queued answers.
        m_app->m_bWarnInsert = warnInsert;
        m_app->m_bWarnDelete = warnDelete;
    }

    CCalvoraDoc* m_doc = nullptr;
    QString m_path;
    QString m_dialogTitle;
    QString m_dialogStart;
};

TEST_F(Edit, TypedBytesUndoOneAtATimeAndUndoingAllClearsModified)
{
    CCalvoraView* view = Open("\x10\x20\x30");
    // Four digits make two changes. The first undo brings back 20 and the second 10, and the
    // document counts as unmodified only after the second.
    Type(view, "4142");
    ASSERT_EQ(Bytes(), QByteArray("\x41\x42\x30"));
    EXPECT_EQ(view->m_nUndo, 2) << "both digits of a byte are one change";
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Bytes(), QByteArray("\x41\x20\x30"));
    EXPECT_EQ(view->m_lCaret, 1);
    EXPECT_TRUE(m_doc->IsModified());
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Bytes(), QByteArray("\x10\x20\x30"));
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_FALSE(Enabled(ID_FILE_SAVE));
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    ASSERT_TRUE(Run(ID_REDO));
    EXPECT_EQ(Bytes(), QByteArray("\x41\x20\x30"));
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(Edit, InsertedRunUndoesAndRedoesAtItsOffset)
{
    CCalvoraView* view = Open("abcdef");
    view->MoveCaretTo(2);
    ASSERT_TRUE(view->InsertData(2, 10, 0, true));
    // Six bytes and ten inserted zeros make the 16 that the view and the status bar have to show.
    const QByteArray grown = QByteArray("ab") + QByteArray(10, 0) + "cdef";
    EXPECT_EQ(Bytes(), grown);
    EXPECT_EQ(view->m_lDataSize, 16);
    EXPECT_TRUE(m_app->m_pMainWnd->statusBar()->currentMessage().endsWith(" 16 bytes"));
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Bytes(), QByteArray("abcdef"));
    EXPECT_TRUE(m_app->m_pMainWnd->statusBar()->currentMessage().endsWith(" 6 bytes"));
    EXPECT_FALSE(m_doc->IsModified());
    // Moves the caret away before the redo, to show that the redo goes by the offset in its
    // record, 2, and not by the caret at 5.
    view->MoveCaretTo(5);
    ASSERT_TRUE(Run(ID_REDO));
    EXPECT_EQ(Bytes(), grown);
    EXPECT_EQ(view->m_lCaret, 2);
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(Edit, AfterAHundredAndOneChangesUndoingAllLeavesTheDocumentModified)
{
    CCalvoraView* view = Open("abc");
    // Inserting no bytes is still a recorded change. The history holds 100 records, so the 101st
    // drops the oldest, and undoing the ones that remain does not lead back to the loaded state.
    for (int i = 0; i < 101; ++i)
        ASSERT_TRUE(view->InsertData(0, 0, 0, true));
    EXPECT_EQ(view->m_nUndo, 100);
    while (Enabled(ID_EDIT_UNDO))
        Run(ID_EDIT_UNDO);
    EXPECT_TRUE(m_doc->IsModified());
}

// The document is unmodified exactly when its bytes are those last loaded or
// saved, whichever views made and undid the changes in between.
TEST_F(Edit, UndoAndRedoAcrossTheSavePointSetAndClearModified)
{
    struct Step {
        // Index into the views array below.
        int view;  // 0, or 1 for a second window on the document
        const char* keys;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool modified;
    };
    // 202 digits make 101 one-byte changes, one more than the history holds. The string has to
    // outlive the table, which keeps a pointer into it.
    const std::string hundredAndOne(202, '0');
    const Case cases[] = {
        {"save then undo", {{0, "ff"}, {0, "^S"}, {0, "^Z"}}, true},
        {"save, undo and redo back", {{0, "ff"}, {0, "^S"}, {0, "^Z"}, {0, "^A"}}, false},
        {"undo past the save and redo back to it",
         {{0, "1122"}, {0, "^S"}, {0, "^Z"}, {0, "^Z"}, {0, "^A"}, {0, "^A"}}, false},
        {"redo past the save", {{0, "1122"}, {0, "^Z"}, {0, "^S"}, {0, "^A"}}, true},
        {"undo back to the load", {{0, "1122"}, {0, "^Z"}, {0, "^Z"}}, false},
        {"undo of 100 after 101 changes", {{0, hundredAndOne.c_str()}, {0, "^Z"}}, true},
        {"save after the oldest record was dropped, undo and redo",
         {{0, hundredAndOne.c_str()}, {0, "^S"}, {0, "^Z"}, {0, "^A"}}, false},
        {"a change in another view", {{0, "ff"}, {0, "^S"}, {1, "ee"}}, true},
        {"two views undone newest first", {{0, "ff"}, {1, "ee"}, {1, "^Z"}, {0, "^Z"}}, false},
        // Both views stand where the file was loaded, but byte 0 holds the first view's FF.
        {"two views undone oldest first", {{0, "ff"}, {1, "ee"}, {0, "^Z"}, {1, "^Z"}}, true},
        {"two views, a save, undo and redo in one", {{0, "ff"}, {1, "ee"}, {0, "^S"}, {1, "^Z"}, {1, "^A"}}, false},
    };
    for (const Case& c : cases) {
        Restart();
        // The file is longer than 101 bytes, so the longest row of typing does not reach its end.
        CCalvoraView* views[2] = {Open(QByteArray(128, 'x')), nullptr};
        Settings(false, false);
        // The new window becomes the active one, so each step below has to move the focus to its
        // own view first.
        views[1] = NewWindow();
        for (const Step& step : c.steps) {
            Focus(views[step.view]);
            Press(views[step.view], step.keys);
        }
        EXPECT_EQ(m_doc->IsModified(), c.modified) << c.name;
        EXPECT_EQ(Enabled(ID_FILE_SAVE), c.modified) << c.name;
        // Cancel makes the two outcomes differ: an unmodified document gives true without asking,
        // while a modified one asks and the Cancel gives false.
        m_answers = {MbResult::Cancel};
        EXPECT_EQ(m_doc->SaveModified(), !c.modified) << c.name << ": closing asks while modified";
    }
    // What the window shows after Save and Undo is not what the file holds, and the close asks.
    EXPECT_EQ(ReadFile(m_path).left(1), QByteArray("\xEE"));
}

// A Shift press that only begins a Shift+key shortcut selects nothing the
// shortcut then takes: each acts as its Ctrl twin.
TEST_F(Edit, ShiftShortcutsActAsTheirCtrlTwins)
{
    struct Case {
        const char* name;
        int selectRight;  // Shift+Right presses first
        Qt::Key key;
        Qt::KeyboardModifier modifier;
        QByteArray bytes, clipboard;
    };
    const Case cases[] = {
        {"Ctrl+V inserts", 0, Qt::Key_V, Qt::ControlModifier, "XYHello world", "XY"},
        {"Shift+Ins inserts", 0, Qt::Key_Insert, Qt::ShiftModifier, "XYHello world", "XY"},
        {"Ctrl+V over a selection", 2, Qt::Key_V, Qt::ControlModifier, "XYllo world", "XY"},
        {"Shift+Ins over a selection", 2, Qt::Key_Insert, Qt::ShiftModifier, "XYllo world", "XY"},
        {"Ctrl+X with nothing selected", 0, Qt::Key_X, Qt::ControlModifier, "Hello world", "XY"},
        {"Shift+Del with nothing selected", 0, Qt::Key_Delete, Qt::ShiftModifier, "Hello world", "XY"},
        {"Ctrl+X of a selection", 2, Qt::Key_X, Qt::ControlModifier, "llo world", "He"},
        {"Shift+Del of a selection", 2, Qt::Key_Delete, Qt::ShiftModifier, "llo world", "He"},
    };
    CCalvoraView* view = Open("Hello world");
    Settings(false, false);
    Focus(view);
    for (const Case& c : cases) {
        // Filled again for each row, so that a Cut with nothing selected can be seen to leave the
        // clipboard as it was.
        SetClip("XY");
        // Starts from no selection at byte 0. The selection is then made with keys: two presses of
        // Shift+Right select "He".
        Select(view, -1, 0);
        for (int i = 0; i < c.selectRight; ++i)
            QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(view, c.key, c.modifier);
        EXPECT_EQ(Bytes(), c.bytes) << c.name;
        // The contents are shorter than 256 bytes, so the count is one byte followed by three
        // zeros.
        EXPECT_EQ(Clip(), QByteArray(1, static_cast<char>(c.clipboard.size())) + QByteArray(3, 0) + c.clipboard)
            << c.name;
        // Undoes whatever the row changed, one step or two, so that the next row can use the same
        // view.
        while (view->m_nUndo > 0)
            Run(ID_EDIT_UNDO);
        ASSERT_EQ(Bytes(), QByteArray("Hello world")) << c.name;
    }
    // Shift on its own still selects the caret's byte, and Shift+Right then selects from there.
    SetClip("XY");
    Select(view, -1, 3);
    QTest::keyPress(view, Qt::Key_Shift);
    EXPECT_EQ(view->m_lAnchor, 3);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    // The Shift press put the anchor on 3 and Shift+Right moved the caret to 4, so the second l is
    // selected and XY replaces it.
    QTest::keyClick(view, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Bytes(), QByteArray("HelXYo world")) << "a selection the Shift made with a key stays";
}

// The second digit of a byte, typed elsewhere, is recorded where it is typed;
// a digit pending in one document never completes a byte of another.
TEST_F(Edit, APendingDigitCompletesNoByteOfAnotherDocumentUnrecorded)
{
    CCalvoraView* a = Open("0123456789");
    CCalvoraView* a2 = NewWindow();
    m_app->OpenDocumentFile(MakeFile("b.bin", "abcdefghij"));
    Pump();
    CCalvoraView* b = ActiveView();
    CCalvoraDoc* docB = b->GetDocument();
    ASSERT_NE(docB, m_doc);

    // A digit pending in one window is a first digit nowhere else; each records its own change.
    Focus(a);
    a->MoveCaretTo(5);
    // A digit enters at the low half and pushes the old low half up, so '5', 0x35, becomes 0x51.
    Press(a, "1");
    Focus(a2);
    a2->MoveCaretTo(5);
    Press(a2, "3");
    // The second window's 3 turned 0x51 into 0x13. Had it completed the first window's byte, the
    // caret would have moved on and no record would have been made here.
    EXPECT_EQ(Bytes()[5], '\x13');
    EXPECT_EQ(a2->m_lCaret, 5) << "a first digit of its own";
    EXPECT_EQ(a2->m_nUndo, 1);
    // Takes back the second window's digit and leaves the first window's half-typed 0x51, so the
    // document is still modified.
    Run(ID_EDIT_UNDO);
    EXPECT_EQ(Bytes()[5], '\x51');
    EXPECT_TRUE(m_doc->IsModified());
    Focus(a);
    Run(ID_EDIT_UNDO);
    EXPECT_EQ(Bytes(), QByteArray("0123456789"));
    EXPECT_FALSE(m_doc->IsModified());

    // Leaves a digit pending in the first document while the typing goes on in the other one.
    Press(a, "1");
    Focus(b);
    b->MoveCaretTo(5);
    Press(b, "2");
    EXPECT_EQ(b->m_lCaret, 5) << "a first digit in the other document";
    EXPECT_EQ(b->m_nUndo, 1);
    EXPECT_TRUE(docB->IsModified());
    Run(ID_EDIT_UNDO);
    EXPECT_FALSE(docB->IsModified());
    EXPECT_EQ(Bytes()[5], '\x51') << "the first document keeps its half-typed byte";
}

// A byte half typed in one window, by overwriting or inserting, is never
// completed by typing in another window on the document: that typing drops it.
TEST_F(Edit, TypingInAnotherWindowDropsAPendingDigit)
{
    struct Case {
        const char* name;
        bool insertFirst;
        QByteArray bytes;
    };
    // In the first row, 00 becomes 01 with the first window's 1, and the second window's 2 and 3
    // make it 12 and then 23. In the second row the 1 inserts a new byte 10, which 2 and 3 turn
    // into 02 and then 23.
    const Case cases[] = {
        {"overwritten", false, QByteArray("\x23\x01\x02\x03", 4)},
        {"inserted", true, QByteArray("\x23\x00\x01\x02\x03", 5)},
    };
    for (const Case& c : cases) {
        Restart();
        CCalvoraView* first = Open(QByteArray("\x00\x01\x02\x03", 4));
        Settings(false, false);
        CCalvoraView* second = NewWindow();
        Focus(first);
        // Switches the first window alone to insert mode. The second stays in overwrite mode, so
        // its digits change the byte at 0 in both rows.
        if (c.insertFirst)
            QTest::keyClick(first, Qt::Key_Insert);
        Press(first, "1");
        Focus(second);
        Press(second, "23");
        EXPECT_EQ(Bytes(), c.bytes) << c.name;
        EXPECT_EQ(second->m_lCaret, 1) << c.name;
        // Both digits of the second window belong to one change of its own; nothing was added to
        // the first window's record.
        EXPECT_EQ(second->m_nUndo, 1) << c.name;
    }
}

// Window 2 overwrites the byte at 10; window 1 then moves bytes. Undo in
// window 2 reverts exactly its own byte wherever it went, or nothing once
// window 1 removed it.
TEST_F(Edit, UndoAfterAnotherWindowMovedTheBytesRevertsOnlyItsOwnByte)
{
    QByteArray original(16, 0);
    for (int i = 0; i < original.size(); ++i)
        original[i] = static_cast<char>(i);
    struct Case {
        const char* name;
        std::int32_t at, delta;  // window 1's insertion of 0xEE bytes, or removal
        // What is left after window 2's undo, while window 1's change is still in place.
        QByteArray afterUndo;
    };
    const Case cases[] = {
        {"insertion before", 0, 1, "\xEE" + original},
        {"insertion after", 11, 2, original.left(11) + "\xEE\xEE" + original.mid(11)},
        {"removal before", 2, -3, original.left(2) + original.mid(5)},
        {"removal of the byte", 9, -2, original.left(9) + original.mid(11)},
    };
    for (const Case& c : cases) {
        Restart();
        CCalvoraView* first = Open(original);
        CCalvoraView* second = NewWindow();
        Focus(second);
        second->MoveCaretTo(10);
        Press(second, "ff");
        Focus(first);
        if (c.delta > 0)
            ASSERT_TRUE(first->InsertData(c.at, c.delta, 0xEE, true)) << c.name;
        else
            ASSERT_TRUE(first->DeleteData(c.at, -c.delta, true)) << c.name;
        // The byte at 10 is gone when the removed range covers it. Removing two bytes at 9 takes 9
        // and 10; removing three at 2 takes 2 to 4 and only moves the byte to 7.
        const bool removed = c.delta < 0 && c.at <= 10 && 10 < c.at - c.delta;
        // A record whose byte was removed is dropped, and m_bUndoLost notes it, so Undo in window
        // 2 then has nothing to act on.
        EXPECT_EQ(second->m_nUndo, removed ? 0 : 1) << c.name;
        EXPECT_EQ(second->m_bUndoLost, removed) << c.name;
        Focus(second);
        Run(ID_EDIT_UNDO);
        EXPECT_EQ(Bytes(), c.afterUndo) << c.name;
        Focus(first);
        Run(ID_EDIT_UNDO);
        // Window 1's removal took the byte with window 2's FF in it. Undoing the removal puts the
        // FF back, and window 2 no longer has a record to revert it.
        EXPECT_EQ(Bytes(), removed ? original.left(10) + "\xFF" + original.mid(11) : original) << c.name;
    }
}

// Paste over a selection is one change of the block: it fits whole, or
// nothing changes and the user is told once.
TEST_F(Edit, PastePastTheLargestSizeChangesNothing)
{
    CCalvoraView* view = Open("abcdef");
    Settings(false, false);
    Focus(view);
    const std::int32_t largest = MaxDocumentSize();
    // Six bytes less the three selected plus five make 8, which just fits. The six bytes pasted
    // later would make 9.
    SetMaxDocumentSize(8);
    SetClip("12345");
    Select(view, 1, 4);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), QByteArray("a12345ef")) << "five bytes over three reach the largest size";
    // Paste over a selection makes two records, a deletion and an insertion. Undoing both leaves
    // two redo records, which the refused paste below must not clear.
    Run(ID_EDIT_UNDO);
    Run(ID_EDIT_UNDO);
    SetClip("123456");
    Select(view, 1, 4);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ShiftModifier);
    // Put back before the ASSERT below, which could otherwise end the test with the small limit
    // still set.
    SetMaxDocumentSize(largest);
    EXPECT_EQ(Bytes(), QByteArray("abcdef"));
    EXPECT_EQ(view->m_lAnchor, 1) << "the selection stays";
    EXPECT_EQ(view->m_lCaret, 4);
    EXPECT_EQ(view->m_nRedo, 2) << "no record made";
    EXPECT_FALSE(m_doc->IsModified());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.startsWith("The file cannot grow past 8 bytes")) << m_boxes[0].text.toStdString();

    // Undoing a deletion puts its bytes back only while they fit.
    Select(view, 0, 3);
    QTest::keyClick(view, Qt::Key_Delete);
    // Three bytes are left and three would come back, which makes 6, so the undo is refused with a
    // box. The record has to survive for the second try.
    SetMaxDocumentSize(5);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    SetMaxDocumentSize(largest);
    EXPECT_EQ(Bytes(), QByteArray("def"));
    EXPECT_EQ(m_boxes.size(), 2u);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), QByteArray("abcdef")) << "the record waited for a later try";
}

TEST_F(Edit, CutWithoutMemoryForTheClipboardKeepsTheBytes)
{
    CCalvoraView* view = Open("abcdef");
    Settings(false, false);
    SetClip("XY");
    Select(view, 1, 4);
    // Room for the record of the three bytes, not for the clipboard's block of seven.
    MovableBlock::SetAllocationLimit(10);
    // The command itself counts as run even though nothing was cut. The clipboard is filled before
    // the bytes are removed, so a failure there must stop the removal.
    ASSERT_TRUE(Run(ID_EDIT_CUT));
    MovableBlock::SetAllocationLimit(std::nullopt);
    EXPECT_EQ(Bytes(), QByteArray("abcdef")) << "bytes the clipboard could not take stay";
    EXPECT_EQ(Clip(), QByteArray("\x02\0\0\0" "XY", 6));
}

TEST_F(Edit, DeletionIsRefusedWhenItsBytesCannotBeKept)
{
    CCalvoraView* view = Open("abcdef");
    // The document's own six bytes use up this limit, so there is no room to keep the three
    // removed bytes for Undo. The deletion is refused, since it could not be undone.
    MovableBlock::SetAllocationLimit(6);
    EXPECT_FALSE(view->DeleteData(0, 3, true));
    MovableBlock::SetAllocationLimit(std::nullopt);
    EXPECT_EQ(Bytes(), QByteArray("abcdef"));
    EXPECT_EQ(view->m_nUndo, 0);
    EXPECT_FALSE(m_doc->IsModified());
}

// Each pane has histories of its own; the other pane follows the size.
TEST_F(Edit, PanesUndoTheirOwnChanges)
{
    Open(QByteArray(40, 'x'));
    CHexFrame* frame = ActiveFrame();
    frame->resize(700, 400);
    Pump();
    ASSERT_TRUE(frame->Splitter()->SplitRow(150));
    Pump();
    CCalvoraView* upper = frame->Splitter()->View(0);
    CCalvoraView* lower = frame->Splitter()->View(1);
    upper->MoveCaretTo(39);
    // Caret 39 and anchor 30 both lie in the part the lower pane is about to delete. After the
    // deletion 20 bytes remain, and both are brought back to the last one, 19.
    upper->m_lAnchor = 30;
    lower->MoveCaretTo(20);
    ASSERT_TRUE(lower->DeleteData(20, 20, true));
    EXPECT_EQ(upper->m_lDataSize, 20);
    EXPECT_EQ(upper->m_lCaret, 19) << "the other pane's caret stays on the data";
    EXPECT_EQ(upper->m_lAnchor, 19);
    upper->MoveCaretTo(0);
    // Gives each pane one change of its own, made after the other, so that a shared history would
    // show in the counts.
    ASSERT_TRUE(upper->InsertData(0, 1, 'u', true));
    EXPECT_EQ(lower->m_nUndo, 1);
    EXPECT_EQ(upper->m_nUndo, 1);

    // Undo acts on the pane that has the focus, so the focus has to settle before the command
    // runs. Here it takes out the inserted u and leaves the deletion in place.
    upper->setFocus();
    Pump();
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Bytes(), QByteArray(20, 'x'));
    EXPECT_EQ(lower->m_nUndo, 1) << "the lower pane's history is left alone";
    EXPECT_TRUE(m_doc->IsModified()) << "the lower pane's change is still there";
    lower->setFocus();
    Pump();
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Bytes(), QByteArray(40, 'x'));
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(Edit, CopyThenPasteElsewhereInsertsTheBytesSelected)
{
    CCalvoraView* view = Open("0123456789");
    Settings(false, false);
    Select(view, 2, 5);
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    EXPECT_EQ(Clip(), QByteArray("\x03\0\0\0" "234", 7));
    EXPECT_EQ(Bytes(), QByteArray("0123456789")) << "copy changes nothing";
    // Without a selection the paste goes in before the caret's byte, so 234 lands between 8 and 9.
    Select(view, -1, 9);
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    EXPECT_EQ(Bytes(), QByteArray("012345678234" "9"));
    // The pasted run is left selected, with the anchor on its first byte and the caret just past
    // its last.
    EXPECT_EQ(view->m_lAnchor, 9);
    EXPECT_EQ(view->m_lCaret, 12) << "the last byte stays last, after the pasted run";
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(Edit, CtrlShortcutsFindTheSelectionTheKeysMade)
{
    CCalvoraView* view = Open("0123456789");
    Settings(false, false);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    // A real keyboard sends the press of Ctrl as an event of its own before the letter. That event
    // must not end the selection.
    QTest::keyPress(view, Qt::Key_Control);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clip(), QByteArray("\x02\0\0\0" "01", 6));
    // The copy left the selection standing, so the cut takes the same two bytes.
    QTest::keyClick(view, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), QByteArray("23456789"));
}

TEST_F(Edit, PastingTextTakesItsCharactersAndAZero)
{
    CCalvoraView* view = Open("xy");
    Settings(false, false);
    QApplication::clipboard()->setText("abc");
    Select(view, -1, 1);
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    // The text goes in with a zero after it, so three characters insert four bytes. The length is
    // given because the literal contains a zero.
    EXPECT_EQ(Bytes(), QByteArray("xabc\0y", 6));

    // A block whose count does not fit what it holds is refused.
    auto* mime = new QMimeData;
    // The count says nine and two bytes follow. Going by the count would read past the end of the
    // block.
    mime->setData("Binary Data", QByteArray("\x09\0\0\0" "ab", 6));
    QApplication::clipboard()->setMimeData(mime);
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    EXPECT_EQ(Bytes(), QByteArray("xabc\0y", 6));
}

TEST_F(Edit, CutAnsweredNoLeavesTheBytesOnTheClipboardOnly)
{
    CCalvoraView* view = Open("abcdef");
    Select(view, 1, 3);
    m_answers = {MbResult::No};
    // Cut copies first and asks afterwards, so the bytes are on the clipboard even when the answer
    // is No.
    ASSERT_TRUE(Run(ID_EDIT_CUT));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, "Warning");
    EXPECT_EQ(m_boxes[0].buttons, MbButtons::YesNo);
    EXPECT_EQ(m_boxes[0].icon, MbIcon::Question);
    EXPECT_TRUE(m_boxes[0].text.startsWith("Deleting bytes from a binary file"));
    EXPECT_EQ(Clip(), QByteArray("\x02\0\0\0" "bc", 6));
    EXPECT_EQ(Bytes(), QByteArray("abcdef"));

    // The selection is still there after the No, so the second Cut works on the same two bytes.
    m_answers = {MbResult::Yes};
    ASSERT_TRUE(Run(ID_EDIT_CUT));
    EXPECT_EQ(Bytes(), QByteArray("adef"));
    EXPECT_EQ(view->m_lCaret, 1);
    EXPECT_EQ(view->m_lAnchor, -1);
}

TEST_F(Edit, PasteOverASelectionTakesTwoUndoSteps)
{
    CCalvoraView* view = Open("0123456789");
    Settings(false, false);
    auto* mime = new QMimeData;
    // The length 9 is the four bytes of the count and the five of data.
    mime->setData("Binary Data", QByteArray("\x05\0\0\0" "ABCDE", 9));
    QApplication::clipboard()->setMimeData(mime);
    Select(view, 2, 5);
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    EXPECT_EQ(Bytes(), QByteArray("01ABCDE56789"));
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    // The deletion was recorded first and the insertion second. Undo therefore takes out ABCDE
    // first and brings back 234 with the second step.
    EXPECT_EQ(Bytes(), QByteArray("0156789"));
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Bytes(), QByteArray("0123456789"));
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
}

TEST_F(Edit, DeleteKeyRemovesTheSelectionWithTheAnchorByte)
{
    struct Case {
        const char* name;
        std::int32_t anchor, caret;
        QByteArray after;
        std::int32_t caretAfter;
    };
    // Anchor 1 with caret 3 removes b and c, while anchor 3 with caret 1 removes b, c and d. In
    // the last row bytes 3 to 5 go, and the caret falls back to the new last byte, 2.
    const Case cases[] = {
        {"no selection", -1, 2, "abcdef", 2},
        {"anchor on the caret", 2, 2, "abdef", 2},
        {"anchor before the caret leaves the caret's byte", 1, 3, "adef", 1},
        {"anchor after the caret takes the anchor's byte", 3, 1, "aef", 1},
        {"run reaching the end", 5, 3, "abc", 2},
    };
    CCalvoraView* view = Open("abcdef");
    for (const Case& c : cases) {
        Select(view, c.anchor, c.caret);
        QTest::keyClick(view, Qt::Key_Delete);
        EXPECT_EQ(Bytes(), c.after) << c.name;
        EXPECT_EQ(view->m_lCaret, c.caretAfter) << c.name;
        EXPECT_TRUE(m_boxes.empty()) << c.name << ": the Delete key never asks";
        while (view->m_nUndo > 0)
            Run(ID_EDIT_UNDO);
        ASSERT_EQ(Bytes(), QByteArray("abcdef")) << c.name;
    }
}

TEST_F(Edit, InsertBytesIntoANewDocument)
{
    Start();
    ASSERT_TRUE(Run(ID_FILE_NEW));
    m_doc = m_app->Documents().at(0);
    // A new document has no memory block at all, so both the empty deletion and the first
    // insertion have to work without one.
    ASSERT_FALSE(m_doc->m_hData.HasBlock());
    AnswerCount("0");
    m_answers = {MbResult::Yes};
    ASSERT_TRUE(Run(ID_DELETE_BYTES));
    EXPECT_EQ(ActiveView()->m_nUndo, 1) << "a count of 0 is a change of no bytes";
    // Drops the box of the deletion, so that the count below covers the insertion alone.
    m_boxes.clear();
    AnswerCount("16");
    m_answers = {MbResult::Yes};
    ASSERT_TRUE(Run(ID_INSERT_BYTES));
    EXPECT_EQ(m_dialogTitle, "Insert bytes");
    EXPECT_EQ(m_dialogStart, "0");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.startsWith("Inserting bytes into a binary file"));
    EXPECT_EQ(Bytes(), QByteArray(16, 0));
    EXPECT_EQ(ActiveView()->m_lCaret, 0);
}

TEST_F(Edit, CountDialogsTakeIntegersInRangeAndStayOpenOtherwise)
{
    CCalvoraView* view = Open("abcdef");
    Settings(false, false);
    // Four bytes remain from offset 2 to the end, which gives the upper bound of 4 in the
    // messages.
    view->MoveCaretTo(2);
    struct Case {
        const char* text;
        QString message;  // empty: accepted
    };
    const Case cases[] = {
        {"x1", "Please enter an integer."},
        {"-1", "Please enter an integer between 0 and 4."},
        {"5", "Please enter an integer between 0 and 4."},
        {"4", ""},
    };
    for (const Case& c : cases) {
        m_boxes.clear();
        bool accepted = false;
        m_nextDialog = [&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>()->setText(c.text);
            dialog.accept();
            // dialog.accept() leaves the dialog open when the text is refused, so the result tells
            // whether OK went through.
            accepted = dialog.result() == QDialog::Accepted;
            return QDialog::Rejected;  // what OK did is all this row checks
        };
        Run(ID_DELETE_BYTES);
        EXPECT_EQ(accepted, c.message.isEmpty()) << c.text;
        EXPECT_EQ(m_boxes.empty() ? QString() : m_boxes[0].text, c.message) << c.text;
    }
    // The rows above deleted nothing, because their function returned Rejected. Removing 4 bytes
    // at offset 2 leaves "ab", and the caret falls back to byte 1.
    AnswerCount("4");
    ASSERT_TRUE(Run(ID_DELETE_BYTES));
    EXPECT_EQ(Bytes(), QByteArray("ab"));
    EXPECT_EQ(view->m_lCaret, 1) << "the removal reached the end";
}

TEST_F(Edit, ReadOnlyDocumentEnablesOnlyCopy)
{
    CCalvoraView* view = Open("abcdef");
    m_doc->m_bReadOnly = true;
    // Puts something on the clipboard, so that Paste is disabled by the read-only mode and not by
    // an empty clipboard.
    QApplication::clipboard()->setText("abc");
    Select(view, 1, 3);
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
    for (const int id : {ID_EDIT_CUT, ID_EDIT_PASTE, ID_DELETE_KEY, ID_INSERT_BYTES, ID_DELETE_BYTES})
        EXPECT_FALSE(Enabled(id)) << id;
    // The view's own methods refuse as well, so the protection does not rest on the commands being
    // disabled.
    EXPECT_FALSE(view->InsertData(0, 1, 0, true));
    EXPECT_FALSE(view->DeleteData(0, 1, true));
    EXPECT_EQ(Bytes(), QByteArray("abcdef"));
}

// ---- insert typing (the Insert key) and Select All

TEST_F(Edit, InsertModeTypingInsertsInBothColumnsOneUndoStepPerByte)
{
    CCalvoraView* view = Open(QByteArray("\x00\x11\x22", 3));
    Settings(false, false);
    QTest::keyClick(view, Qt::Key_Insert);
    ASSERT_TRUE(view->m_bInsertMode);
    Type(view, "4");
    EXPECT_EQ(Bytes(), QByteArray("\x40\x00\x11\x22", 4)) << "a first digit is the new byte's high half";
    EXPECT_EQ(view->m_lCaret, 0);
    // The second digit fills the low half of the new byte, 40 to 41, and belongs to the same
    // insertion, so it adds no record.
    Type(view, "1");
    EXPECT_EQ(Bytes(), QByteArray("\x41\x00\x11\x22", 4));
    EXPECT_EQ(view->m_lCaret, 1) << "on the byte it stood on";
    Type(view, "42");
    // Tab switches to the character column, where Z goes in as a character and Return as the byte
    // 0D.
    QTest::keyClick(view, Qt::Key_Tab);
    Type(view, "Z");
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(Bytes(), QByteArray("\x41\x42Z\r\x00\x11\x22", 7)) << "characters, control ones too";
    EXPECT_EQ(view->m_lCaret, 4);
    EXPECT_EQ(view->m_nUndo, 4) << "one insertion per byte";
    EXPECT_TRUE(m_doc->IsModified());

    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Bytes(), QByteArray("\x00\x11\x22", 3));
    EXPECT_FALSE(m_doc->IsModified());
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Run(ID_REDO));
    EXPECT_EQ(Bytes(), QByteArray("\x41\x42Z\r\x00\x11\x22", 7)) << "redo puts back the whole bytes";

    // A digit left alone stays the high half; the next one at another place starts a byte of its own.
    QTest::keyClick(view, Qt::Key_Tab);
    view->MoveCaretTo(6);
    Type(view, "7");
    // Moves the caret from the half-typed byte at 6 to 7. The 8 then starts a byte of its own
    // there instead of completing 70 to 78.
    QTest::keyClick(view, Qt::Key_Right);
    Type(view, "8");
    EXPECT_EQ(Bytes().right(3), QByteArray("\x70\x80\x22", 3));
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_FALSE(view->m_bInsertMode);
    Type(view, "9");
    // In overwrite mode the digit pushes the low half up, so 80 becomes 09. The size stays at 9:
    // the first seven bytes and the two inserted since.
    EXPECT_EQ(Bytes().right(3), QByteArray("\x70\x09\x22", 3)) << "overwrite again: the pending digit is dropped";
    EXPECT_EQ(Bytes().size(), 9);
}

TEST_F(Edit, InsertModeTypesIntoANewDocumentInOrder)
{
    Start();
    ASSERT_TRUE(Run(ID_FILE_NEW));
    m_doc = m_app->Documents().at(0);
    CCalvoraView* view = ActiveView();
    Settings(false, false);
    Focus(view);
    QTest::keyClick(view, Qt::Key_Insert);
    Type(view, "4142");
    // Each byte goes in at the caret, which then steps past it. A caret that stayed at 0 would
    // give "BA".
    EXPECT_EQ(Bytes(), QByteArray("AB")) << "a caret past the last byte appends";
    EXPECT_EQ(view->m_lCaret, 2);
}

TEST_F(Edit, InsertionsShowInASecondViewWhoseModeStaysItsOwn)
{
    CCalvoraView* view = Open("abcdefgh");
    Settings(false, false);
    CCalvoraView* other = NewWindow();
    other->MoveCaretTo(7);
    Focus(view);
    QTest::keyClick(view, Qt::Key_Insert);
    Pump();
    EXPECT_EQ(m_app->m_pMainWnd->PaneText(ID_INDICATOR_INSERT), "INS");
    Type(view, "30");
    EXPECT_EQ(other->m_lDataSize, 9);
    Focus(other);
    EXPECT_EQ(m_app->m_pMainWnd->PaneText(ID_INDICATOR_INSERT), "") << "the pane follows the active view";
    // The other view's caret keeps its offset, 7. That was h before the insertion at 0 and is g
    // after it, so the 31 replaces g.
    Type(other, "31");
    EXPECT_EQ(Bytes(), QByteArray("0abcdef1h")) << "the other view overwrites";
    EXPECT_EQ(view->m_lDataSize, 9);
}

TEST_F(Edit, InsertModeAsksOnceWhenSwitchedOnAndNeverForReadOnly)
{
    CCalvoraView* view = Open("abcd");
    Settings(true, true);
    QTest::keyClick(view, Qt::Key_Insert);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.startsWith("Inserting bytes into a binary file"));
    // No answer was queued for this question, and the mode stays off.
    EXPECT_FALSE(view->m_bInsertMode) << "answered No";
    m_answers = {MbResult::Yes};
    QTest::keyClick(view, Qt::Key_Insert);
    ASSERT_TRUE(view->m_bInsertMode);
    // Typing after the Yes must not ask again. With the key that switches the mode off, the box
    // count stays at 2.
    Type(view, "4142");
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(m_boxes.size(), 2u) << "no question at each key, nor switching off";
    EXPECT_EQ(Bytes(), QByteArray("ABabcd"));

    m_boxes.clear();
    m_doc->m_bReadOnly = true;
    // The Yes is there so that the mode staying off cannot be put down to the answer.
    m_answers = {MbResult::Yes};
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_FALSE(view->m_bInsertMode);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(Edit, InsertTypingPastTheLargestSizeIsRefusedAsPasteIs)
{
    CCalvoraView* view = Open("abc");
    Settings(false, false);
    const std::int32_t largest = MaxDocumentSize();
    SetMaxDocumentSize(4);
    QTest::keyClick(view, Qt::Key_Insert);
    // The 4 grows the file to four bytes, which is the limit, and the 1 completes that byte. The 5
    // would need a fifth byte and raises the first box; the x in the other column raises the
    // second.
    Type(view, "415");
    QTest::keyClick(view, Qt::Key_Tab);
    Type(view, "x");
    SetMaxDocumentSize(largest);
    EXPECT_EQ(Bytes(), QByteArray("Aabc")) << "the low digit fills the byte in, no growth";
    EXPECT_EQ(view->m_nUndo, 1);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_TRUE(m_boxes[0].text.startsWith("The file cannot grow past 4 bytes")) << m_boxes[0].text.toStdString();
}

TEST_F(Edit, SelectAllTakesTheLastByteThatADragToTheEndLeavesOut)
{
    CCalvoraView* view = Open(QByteArray("0123456789abcdefghijklmnopqrstu"));
    Focus(view);
    // From the first byte to far past the last one.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(11 * view->m_nCharWidth, 1));
    QTest::mouseMove(view, QPoint(view->width() - 1, 5 * view->m_nLineHeight));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(view->width() - 1, 5 * view->m_nLineHeight));
    // The file has 31 bytes, so the drag stops on the last one, 30. The caret's own byte is not
    // part of the selection, and the copy lacks the final u.
    EXPECT_EQ(view->m_lCaret, 30);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clip().mid(4), QByteArray("0123456789abcdefghijklmnopqrst"));

    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->m_lAnchor, 0);
    // Select All has to go one further than the mouse can, to 31, for the last byte to be
    // included.
    EXPECT_EQ(view->m_lCaret, 31) << "at the end, past the last byte";
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clip().mid(4), Bytes()) << "every byte";
    // The count is 0x1F, which is 31.
    EXPECT_EQ(Clip().left(4), QByteArray("\x1f\0\0\0", 4));
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Bytes().size(), 31) << "Ctrl+A stays Redo, with nothing to redo";

    Settings(false, false);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(Bytes().isEmpty());
    EXPECT_FALSE(Enabled(ID_EDIT_SELECT_ALL)) << "nothing to select";
}

// Text beside "Binary Data", once asked for: other programs get the column
// as it shows, while a paste inside the editor still takes every byte.
TEST_F(Edit, CopyOffersTheCaretColumnAsTextAndPasteStaysExact)
{
    CCalvoraView* view = Open(QByteArray("\x7F" "ELF\x00\x01", 6));
    Settings(false, false);
    // The caret stands one past the last byte, so all six are selected.
    Select(view, 0, 6);
    ASSERT_TRUE(Run(ID_EDIT_COPY));
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    EXPECT_EQ(mime->formats(), QStringList({"Binary Data"})) << "no text until the user turns it on";
    ASSERT_TRUE(Run(ID_COPY_TEXT));
    EXPECT_EQ(m_app->m_bCopyText, 1);
    for (const bool ascii : {false, true}) {
        view->m_bAsciiColumn = ascii;
        Select(view, 0, 6);
        ASSERT_TRUE(Run(ID_EDIT_COPY));
        // Fetched again after each copy, because the clipboard's data object is replaced and the
        // earlier pointer must not be used.
        mime = QApplication::clipboard()->mimeData();
        EXPECT_EQ(mime->formats(), QStringList({"Binary Data", "text/plain"}));
        // The character column shows dots for 00 and 01, and the text follows what is shown, so
        // the original bytes cannot be got back from it.
        EXPECT_EQ(mime->text(), ascii ? QString("\x7F" "ELF..") : QString("7F 45 4C 46 00 01"));
    }
    EXPECT_EQ(Clip(), QByteArray("\x06\0\0\0\x7F" "ELF\x00\x01", 10));
    Select(view, -1, 6);
    view->m_lCaret = 6;
    ASSERT_TRUE(Run(ID_EDIT_PASTE));
    // The paste has to take "Binary Data" although text is on offer too. The text would bring dots
    // in place of bytes and a zero at the end.
    EXPECT_EQ(Bytes(), QByteArray("\x7F" "ELF\x00\x01\x7F" "ELF\x00\x01", 12)) << "no text, no added zero";
}

TEST_F(Edit, CopyAsPutsOnlyThatTextOnTheClipboard)
{
    CCalvoraView* view = Open(QByteArray("\x00\xDE\xAD\xBE\xEF", 5));
    const struct {
        int id;
        std::string text;
    } cases[] = {
        {ID_COPY_AS_HEX, "DE AD BE EF"},
        {ID_COPY_AS_C, "const unsigned char data[4] = { 0xDE, 0xAD, 0xBE, 0xEF };"},
        {ID_COPY_AS_BASE64, "3q2+7w=="},
        {ID_COPY_AS_ESCAPED, "\\xDE\\xAD\\xBE\\xEF"},
        {ID_COPY_AS_DUMP, "00000000     DE AD BE EF" + std::string(37, ' ') + "\u00DE\u00AD\u00BE\u00EF"},
    };
    for (const auto& c : cases) {
        // Turns the character column on for the hex copy and off for the others, to show that the
        // output does not depend on the column.
        view->m_bAsciiColumn = c.id == ID_COPY_AS_HEX;  // whichever column
        // Leaves out the zero at the front, so the four bytes DE AD BE EF are selected.
        Select(view, 1, 5);
        ASSERT_TRUE(Run(c.id)) << c.text;
        const QMimeData* mime = QApplication::clipboard()->mimeData();
        EXPECT_EQ(mime->formats(), QStringList("text/plain")) << c.text;
        EXPECT_EQ(mime->text().toStdString(), c.text);
    }
    Select(view, -1, 2);
    for (const auto& c : cases)
        EXPECT_FALSE(Enabled(c.id)) << "nothing selected: " << c.text;
}

TEST_F(Edit, PasteHexTextPastesEachFormAsPasteDoesAndRefusesTheRest)
{
    CCalvoraView* view = Open("xy");
    Settings(false, false);
    const struct {
        const char* text;
        QByteArray pasted;  // empty: refused with `message`
        // Lines and columns in the messages count from 1: in "DE AD BG" the G is the eighth
        // character, and in the second line of "DE\nADB" the lone B is the third.
        const char* message;
    } cases[] = {
        {"DE AD, 0xBE \\xEF", "\xDE\xAD\xBE\xEF", ""},
        {"00000000: 7f45 4c46 0201  .ELF..\n", "\x7F" "ELF\x02\x01", ""},
        {"00000000  7f 45 4c 46  |.ELF|\n00000004\n", "\x7F" "ELF", ""},
        {"DE AD BG", "", "The Clipboard's text is not hex bytes: \"G\" at line 1, column 8 is neither a hex digit nor a separator.\nNothing was pasted."},
        {"DE\nADB", "", "The Clipboard's text is not hex bytes: the digit \"B\" at line 2, column 3 has no second digit.\nNothing was pasted."},
        {"\x01", "", "The Clipboard's text is not hex bytes: U+0001 at line 1, column 1 is neither a hex digit nor a separator.\nNothing was pasted."},
        {" , ", "", "The Clipboard's text holds no hex bytes.\nNothing was pasted."},
    };
    for (const auto& c : cases) {
        QApplication::clipboard()->setText(QString::fromUtf8(c.text));
        m_boxes.clear();
        // Selects the x, so an accepted paste replaces it and a refused one has to leave it.
        Select(view, 0, 1);
        ASSERT_TRUE(Run(ID_PASTE_HEX)) << c.text;
        if (c.pasted.isEmpty()) {
            EXPECT_EQ(Bytes(), QByteArray("xy")) << c.text;
            ASSERT_EQ(m_boxes.size(), 1u) << c.text;
            EXPECT_EQ(m_boxes[0].text, QString::fromUtf8(c.message));
            // Accepted rows undo their changes, so the count is 0 when a row starts, and a refused
            // paste must not even record the deletion of the selection.
            EXPECT_EQ(view->m_nUndo, 0) << c.text;
            continue;
        }
        EXPECT_TRUE(m_boxes.empty()) << c.text;
        EXPECT_EQ(Bytes(), c.pasted + "y") << c.text;
        EXPECT_EQ(view->m_lAnchor, 0);
        EXPECT_EQ(view->m_lCaret, c.pasted.size()) << "the pasted run is selected, as Paste leaves it";
        ASSERT_TRUE(Run(ID_EDIT_UNDO));
        ASSERT_TRUE(Run(ID_EDIT_UNDO));
        EXPECT_EQ(Bytes(), QByteArray("xy")) << "undone as Paste over a selection: " << c.text;
        EXPECT_FALSE(m_doc->IsModified());
    }

    // The insertion warning asks first, as for Paste; No changes nothing.
    Settings(true, true);
    QApplication::clipboard()->setText("41");
    Select(view, -1, 1);
    m_answers = {MbResult::No};
    m_boxes.clear();
    // The warnings are on again, so this also shows that the shortcut asks before it inserts.
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].caption, "Warning");
    EXPECT_EQ(Bytes(), QByteArray("xy"));
    m_doc->m_bReadOnly = true;
    EXPECT_FALSE(Enabled(ID_PASTE_HEX)) << "a read-only document takes no paste";
}

TEST_F(Edit, HexTextCopiedFromTheEditorPastesBackAsItsBytes)
{
    QByteArray all(300, 0);
    // Steps of 7 modulo 256 go through every byte value within 256 steps, so the 300 bytes contain
    // each value at least once.
    for (int i = 0; i < all.size(); ++i)
        all[i] = static_cast<char>(i * 7);
    CCalvoraView* view = Open(all);
    Settings(false, false);
    for (const int id : {ID_COPY_AS_HEX, ID_COPY_AS_DUMP}) {
        // Selects 285 bytes, starting and ending inside a row, so the dump has a partial first and
        // last row to be read back.
        Select(view, 5, 290);
        ASSERT_TRUE(Run(id));
        // With the caret one past the last byte and no selection, the paste appends. The result
        // can then be compared with the original followed by the copied part.
        Select(view, -1, 300);
        view->m_lCaret = 300;
        ASSERT_TRUE(Run(ID_PASTE_HEX));
        EXPECT_EQ(Bytes(), all + all.mid(5, 285)) << id;
        ASSERT_TRUE(Run(ID_EDIT_UNDO));
        EXPECT_EQ(Bytes(), all);
    }
}

} // namespace

namespace {

// In insert mode the caret reaches one past the last byte, by any way there,
// and typing then appends; in overwrite mode it stops on the last byte.
TEST_F(Edit, InsertModeTypingAppendsAfterTheLastByte)
{
    struct Case {
        const char* name;
        std::function<void(CCalvoraView*)> reach;
    };
    const auto keys = [](Qt::Key key, int times, Qt::KeyboardModifiers mods = {}) {
        // Captures by value, because the returned function is called after keys has returned.
        return [=](CCalvoraView* view) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(view, key, mods);
        };
    };
    const Case cases[] = {
        {"Right", keys(Qt::Key_Right, 12)},
        {"End", keys(Qt::Key_End, 1)},
        {"Ctrl+End", keys(Qt::Key_End, 1, Qt::ControlModifier)},
        {"a click past the end",
         [](CCalvoraView* view) {
             // A byte takes three character widths, so this points at byte 14 of the first row,
             // where a file of ten bytes has none.
             QTest::mouseClick(view, Qt::LeftButton, {}, QPoint((11 + 3 * 14) * view->m_nCharWidth, 1));
         }},
        {"Undo of an appended byte",
         [](CCalvoraView* view) {
             // Appends a byte and undoes it. The caret has to end up one past the last byte again,
             // not on it.
             QTest::keyClick(view, Qt::Key_End);
             QTest::keyClicks(view, "7a");
             QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        Restart();
        CCalvoraView* view = Open("abcdefghij");
        Settings(false, false);
        Focus(view);
        QTest::keyClick(view, Qt::Key_Insert);
        c.reach(view);
        // Ten bytes have offsets 0 to 9, so 10 is the place after the last one.
        EXPECT_EQ(view->m_lCaret, 10) << c.name;
        Type(view, "41");
        // Tries both columns: 41 goes in as digits and B as a character, one after the other at
        // the end.
        QTest::keyClick(view, Qt::Key_Tab);
        Type(view, "B");
        EXPECT_EQ(Bytes(), QByteArray("abcdefghijAB")) << c.name;
        EXPECT_EQ(view->m_lCaret, 12) << c.name;

        QTest::keyClick(view, Qt::Key_Insert);
        EXPECT_EQ(view->m_lCaret, 11) << c.name << ": overwrite brings the caret back onto the last byte";
        // Goes the same ways in overwrite mode. The file now has twelve bytes, so the caret may
        // not get past 11.
        c.reach(view);
        EXPECT_LE(view->m_lCaret, 11) << c.name;
    }
}

// The Insert key ends the selection and brings the caret back into view,
// as every key without Shift does, whichever way its question is answered.
TEST_F(Edit, InsertKeyEndsTheSelectionAndShowsTheCaret)
{
    for (const MbResult answer : {MbResult::Yes, MbResult::No}) {
        Restart();
        // Makes 60 rows, more than the view shows, so that it can be scrolled.
        CCalvoraView* view = Open(QByteArray(16 * 60, 'x'));
        Settings(true, true);
        Focus(view);
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        // Scrolling moves the view and not the caret, so the caret near the start is now out of
        // sight.
        view->OnVScroll(ScrollCode::Bottom, 0);
        ASSERT_GT(view->m_lTop, 0);
        m_answers = {answer};
        QTest::keyClick(view, Qt::Key_Insert);
        EXPECT_EQ(view->m_bInsertMode, answer == MbResult::Yes);
        // The selection ends and the view returns to the top for No as well, although the mode
        // does not change then.
        EXPECT_EQ(view->m_lAnchor, -1);
        EXPECT_EQ(view->m_lTop, 0);
        EXPECT_TRUE(view->CaretShown());
    }
}

TEST_F(Edit, SelectAllLeavesTheViewWhereItIs)
{
    CCalvoraView* view = Open(QByteArray(16 * 60, 'x'));
    Focus(view);
    // Row 5 is in view without scrolling, so the top offset is 0 before Select All.
    view->MoveCaretTo(16 * 5);
    Run(ID_EDIT_SELECT_ALL);
    // Select All puts the caret at the end, 960, without bringing it into view as a caret movement
    // by key would.
    EXPECT_EQ(view->m_lTop, 0);
    EXPECT_EQ(view->m_lCaret, 16 * 60);
    EXPECT_EQ(view->m_lAnchor, 0);
}

} // namespace
