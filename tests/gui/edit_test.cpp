#include "GuiTestSupport.h"

#include "app/CHexFrame.h"
#include "app/CHexSplitter.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "platform/MovableBlock.h"
#include "view/CCalvoraView.h"

#include <QTest>

namespace {

class Edit : public AppTest {
protected:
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
        if (!m_doc->m_hData)
            return {};
        MovableBlock::Lock lock(*m_doc->m_hData);
        EXPECT_EQ(static_cast<std::int32_t>(lock.Bytes().size()), m_doc->m_lSize);
        return QByteArray(reinterpret_cast<const char*>(lock.Bytes().data()), m_doc->m_lSize);
    }
    bool Run(int id) { return m_app->m_pMainWnd->ExecuteCommand(id); }
    bool Enabled(int id)
    {
        CCmdUI ui(id);
        m_app->m_pMainWnd->UpdateCommand(ui);
        return ui.m_bEnabled;
    }
    static void Type(CCalvoraView* view, const char* keys) { QTest::keyClicks(view, keys); }

    CCalvoraDoc* m_doc = nullptr;
    QString m_path;
};

TEST_F(Edit, TypedBytesUndoOneAtATimeAndUndoingAllClearsModified)
{
    CCalvoraView* view = Open("\x10\x20\x30");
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
    const QByteArray grown = QByteArray("ab") + QByteArray(10, 0) + "cdef";
    EXPECT_EQ(Bytes(), grown);
    EXPECT_EQ(view->m_lDataSize, 16);
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Bytes(), QByteArray("abcdef"));
    EXPECT_FALSE(m_doc->IsModified());
    view->MoveCaretTo(5);
    ASSERT_TRUE(Run(ID_REDO));
    EXPECT_EQ(Bytes(), grown);
    EXPECT_EQ(view->m_lCaret, 2);
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(Edit, AfterAHundredAndOneChangesUndoingAllLeavesTheDocumentModified)
{
    CCalvoraView* view = Open("abc");
    for (int i = 0; i < 101; ++i)
        ASSERT_TRUE(view->InsertData(0, 0, 0, true));
    EXPECT_EQ(view->m_nUndo, 100);
    while (Enabled(ID_EDIT_UNDO))
        Run(ID_EDIT_UNDO);
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(Edit, UndoAfterASaveLeavesTheDocumentUnmodified)
{
    CCalvoraView* view = Open("abc");
    Type(view, "41");
    ASSERT_TRUE(Run(ID_FILE_SAVE));
    ASSERT_TRUE(Run(ID_EDIT_UNDO));
    EXPECT_EQ(Bytes(), QByteArray("abc"));
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_EQ(ReadFile(m_path), QByteArray("Abc"));
}

TEST_F(Edit, DeletionIsRefusedWhenItsBytesCannotBeKept)
{
    CCalvoraView* view = Open("abcdef");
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
    upper->m_lAnchor = 30;
    lower->MoveCaretTo(20);
    ASSERT_TRUE(lower->DeleteData(20, 20, true));
    EXPECT_EQ(upper->m_lDataSize, 20);
    EXPECT_EQ(upper->m_lCaret, 19) << "the other pane's caret stays on the data";
    EXPECT_EQ(upper->m_lAnchor, 19);
    upper->MoveCaretTo(0);
    ASSERT_TRUE(upper->InsertData(0, 1, 'u', true));
    EXPECT_EQ(lower->m_nUndo, 1);
    EXPECT_EQ(upper->m_nUndo, 1);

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

} // namespace
