// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CHexFrame.h"
#include "app/CHexSplitter.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "platform/IniFile.h"
#include "view/CCalvoraView.h"

#include <QAction>
#include <QMdiArea>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <set>

namespace {

// Collects the titles with their mnemonic ampersands, so the expected lists must spell "&File".
// QMenuBar::actions() also returns hidden actions, so a menu that is hidden but not taken out of
// the bar would still be listed here.
QStringList MenuTitles(CMainFrame* frame)
{
    QStringList titles;
    for (QAction* action : frame->menuBar()->actions())
        titles.push_back(action->text());
    return titles;
}

// Asks the frame for the state of a command through a CCmdUI without running the command.
bool Enabled(CMainFrame* frame, int id)
{
    CCmdUI ui(id);
    frame->UpdateCommand(ui);
    return ui.m_bEnabled;
}

} // namespace

// Main() reads m_app, so a test calls Start() before it uses any helper here.
class Frames : public AppTest {
protected:
    CMainFrame* Main() const { return m_app->m_pMainWnd; }
    // Keyboard focus counts only in the active window, so tests that send keys or check hasFocus()
    // call this first. ASSERT_TRUE returns from this helper alone: the failure is recorded, but
    // the calling test goes on.
    void Activate()
    {
        Main()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main()));
    }
};

TEST_F(Frames, WithoutDocumentWindowOnlyFileCommandsAreEnabled)
{
    Start();
    struct Row {
        int id;
        bool enabled;
    } rows[] = {
        {ID_FILE_NEW, true}, {ID_FILE_OPEN, true}, {ID_FILE_SAVE, false}, {ID_EDIT_CUT, false},
        {ID_EDIT_COPY, false}, {ID_EDIT_PASTE, false}, {ID_EDIT_UNDO, false}, {ID_REDO, false},
        {ID_FIND, false}, {ID_WINDOW_CASCADE, false}, {ID_WINDOW_TILE_VERT, false},
        {ID_WINDOW_TILE_HORZ, false}, {ID_FILE_PRINT, false},
    };
    for (const Row& row : rows) {
        // The pointer is checked with ASSERT because the next line dereferences it.
        ASSERT_NE(Main()->ToolbarAction(row.id), nullptr) << row.id;
        EXPECT_EQ(Main()->ToolbarAction(row.id)->isEnabled(), row.enabled) << FindCommand(row.id)->name;
    }
    // The total covers the whole bar, of which the table looks up 13 commands. Qt counts a
    // separator as an action too, so adding or removing one also changes this number.
    EXPECT_EQ(Main()->ToolBar()->actions().size(), 19);
    for (int pane : {ID_INDICATOR_HEXOFFSET, ID_INDICATOR_OFFSET, ID_INDICATOR_READ})
        EXPECT_EQ(Main()->PaneText(pane), QString()) << pane;
    EXPECT_EQ(MenuTitles(Main()), (QStringList{"&File", "&View", "&Options", "&Help"}));
    EXPECT_EQ(Main()->windowTitle(), "Velm Calvora 1.1");
}

TEST_F(Frames, MenusSwapWhileADocumentWindowIsOpen)
{
    const QString a = MakeFile("a.bin", "abc");
    Start({a});
    EXPECT_EQ(MenuTitles(Main()), (QStringList{"&File", "&Edit", "&View", "&Options", "&Window", "&Help"}));
    EXPECT_EQ(Main()->windowTitle(), "Velm Calvora 1.1 - a.bin");
    // Brackets stand around the name only while the document window is maximized, so both
    // directions of the change are checked.
    ActiveFrame()->showMaximized();
    Pump();
    EXPECT_EQ(Main()->windowTitle(), "Velm Calvora 1.1 - [a.bin]");
    ActiveFrame()->showNormal();
    Pump();
    EXPECT_EQ(Main()->windowTitle(), "Velm Calvora 1.1 - a.bin");
    EXPECT_TRUE(Main()->ToolbarAction(ID_WINDOW_TILE_VERT)->isEnabled());
    EXPECT_FALSE(Main()->ToolbarAction(ID_FILE_SAVE)->isEnabled());
    // A hex digit shifts the byte left by four bits and goes in at the low end: 'a' is 0x61, and
    // '1' makes it 0x11. The content differs from the file, which sets the modified flag that Save
    // depends on.
    ActiveView()->OnChar('1');
    Pump();
    EXPECT_TRUE(Main()->ToolbarAction(ID_FILE_SAVE)->isEnabled()) << "Save follows the modified flag";

    // Clears the flag that the typed digit set, so the close below works on an unmodified
    // document.
    m_app->Documents()[0]->SetModifiedFlag(false);
    Main()->ExecuteCommand(ID_FILE_CLOSE);
    Pump();
    EXPECT_EQ(MenuTitles(Main()), (QStringList{"&File", "&View", "&Options", "&Help"}));
}

TEST_F(Frames, CommandsGoToTheActiveWindowsDocument)
{
    const QString a = MakeFile("a.bin", "aaaa");
    const QString b = MakeFile("b.bin", "bbbb");
    Start({a, b});
    // Both documents are changed, so a save that went to the wrong one, or to both, would show in
    // the files.
    for (CCalvoraDoc* doc : m_app->Documents())
        for (CCalvoraView* view : doc->Views())
            view->OnChar('1');
    // b.bin was opened last, so the first window has to be activated for Save to go to a.bin.
    Main()->MdiArea()->setActiveSubWindow(Main()->Frames()[0]);
    Pump();
    EXPECT_TRUE(Main()->ExecuteCommand(ID_FILE_SAVE));
    // 0x61 with '1' typed becomes 0x11. The literal is in two parts because a hex escape takes
    // every hex digit that follows, and "\x11aaa" would be read as one oversized character.
    EXPECT_EQ(ReadFile(a), QByteArray("\x11" "aaa"));
    EXPECT_EQ(ReadFile(b), QByteArray("bbbb"));
    EXPECT_FALSE(Main()->ExecuteCommand(ID_EDIT_COPY)) << "a command nobody handles does nothing";
}

TEST_F(Frames, AcceleratorsReachTheirCommands)
{
    const QString a = MakeFile("a.bin", "abcd");
    Start({a});
    Activate();
    CCalvoraView* view = ActiveView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    Pump();
    ASSERT_EQ(m_app->Documents().size(), 2u);
    EXPECT_EQ(m_app->Documents()[1]->GetTitle(), "calvora1");
    // The size is still 4, so the shortcut opened a new document and typed nothing into the old
    // one.
    EXPECT_EQ(m_app->Documents()[0]->m_lSize, 4) << "Ctrl+N never reaches the view as a key";

    // Ctrl+N left the new document in front. The first window must be active again, or Ctrl+S
    // would go to the wrong document.
    Main()->MdiArea()->setActiveSubWindow(Main()->Frames()[0]);
    Pump();
    view->setFocus();
    view->OnChar('5');
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    // '5' typed over 0x61 gives 0x15: the old low digit 1 moves up and 5 takes its place.
    EXPECT_EQ(ReadFile(a), QByteArray("\x15" "bcd"));
}

TEST_F(Frames, DroppedFilesOpenInOrderAndRestoreTheWindow)
{
    const QString a = MakeFile("a.bin", "a");
    const QString b = MakeFile("b.bin", "b");
    Start({a});
    Main()->showMinimized();
    Pump();
    // The new file comes first and the open one last. If the list is worked through in order,
    // b.bin becomes the second document and a.bin, activated after it, ends in front.
    Main()->OnDropFiles({b, a});
    Pump();
    EXPECT_FALSE(Main()->isMinimized());
    ASSERT_EQ(m_app->Documents().size(), 2u) << "a dropped open file is only activated";
    EXPECT_EQ(m_app->Documents()[1]->GetPathName(), b);
    EXPECT_EQ(ActiveFrame()->GetDocument()->GetPathName(), a);
}

TEST_F(Frames, NewWindowAndTiling)
{
    const QString a = MakeFile("a.bin", QByteArray(64, 'a'));
    Start({a});
    Main()->ExecuteCommand(ID_WINDOW_NEW);
    Pump();
    // A copy of the list, taken while both windows exist. After the close below the test asks
    // Main() for the list again instead of using this one.
    const auto frames = Main()->Frames();
    ASSERT_EQ(frames.size(), 2u);
    // The number is part of the title only while the document has more than one window; it is gone
    // again after the close below.
    EXPECT_EQ(frames[0]->windowTitle(), "a.bin:1");
    EXPECT_EQ(frames[1]->windowTitle(), "a.bin:2");
    EXPECT_EQ(frames[1]->GetDocument(), frames[0]->GetDocument());

    Main()->ExecuteCommand(ID_WINDOW_TILE_VERT);
    EXPECT_EQ(frames[0]->geometry().top(), frames[1]->geometry().top());
    // QRect::right() is the last column inside the rectangle, so a window at 0 with width 300 has
    // right 299 and its neighbour starts at 300. The + 1 also lets the two share one border
    // column. The check on bottom() works the same way.
    EXPECT_LT(frames[0]->geometry().right(), frames[1]->geometry().left() + 1) << "side by side";
    Main()->ExecuteCommand(ID_WINDOW_TILE_HORZ);
    EXPECT_EQ(frames[0]->geometry().left(), frames[1]->geometry().left());
    EXPECT_LT(frames[0]->geometry().bottom(), frames[1]->geometry().top() + 1) << "one above the other";

    frames[1]->close();
    Pump();
    EXPECT_EQ(Main()->Frames().size(), 1u);
    EXPECT_EQ(Main()->Frames()[0]->windowTitle(), "a.bin");
    EXPECT_EQ(m_app->Documents().size(), 1u) << "the document stays while a window shows it";
}

TEST_F(Frames, TilingManyWindowsKeepsEveryViewUsable)
{
    Start({MakeFile("a.bin", QByteArray(4000, 'a'))});
    Main()->resize(1024, 768);
    for (int n = 1; n <= 9; ++n) {
        // Start() already opened the first window, so round n adds one only from 2 on and then
        // tiles exactly n windows.
        if (n > 1)
            Main()->ExecuteCommand(ID_WINDOW_NEW);
        for (const int id : {ID_WINDOW_TILE_VERT, ID_WINDOW_TILE_HORZ}) {
            // A window hanging over the edge gives the area scroll bars until tiled.
            const QRect area = Main()->MdiArea()->viewport()->rect();
            Main()->Frames().back()->move(area.width() - 50, area.height() - 50);
            Pump();
            Main()->ExecuteCommand(id);
            Pump();
            // Distinct left edges count the columns and distinct top edges the rows, whatever
            // order the windows come in.
            std::set<int> columns;
            std::set<int> rows;
            QRect covered;
            for (CHexFrame* frame : Main()->Frames()) {
                columns.insert(frame->x());
                rows.insert(frame->y());
                // Uniting QRects gives their bounding rectangle, so the comparison below checks
                // that the outer edges of the tiling meet the edges of the area.
                covered |= frame->geometry();
                const CCalvoraView* view = frame->GetActiveView();
                // However narrow the tile, a view must fit at least one byte per line, and below,
                // at least one line in its height.
                EXPECT_GE(view->m_nBytesPerLine, 1) << n << " windows, command " << id;
                EXPECT_GE(view->height(), view->m_nLineHeight) << n << " windows, command " << id;
            }
            // The viewport is measured again here because the scroll bars that the overhanging
            // window caused had made it smaller before tiling.
            EXPECT_EQ(covered, Main()->MdiArea()->viewport()->rect()) << n << " windows fill the area";
            // Three windows are still strips; from four on, a grid.
            const std::size_t across = n <= 3 ? static_cast<std::size_t>(n) : n < 9 ? 2u : 3u;
            // Vertical tiling is judged by its columns, horizontal by its rows. Five windows give
            // 2 in either direction, nine give 3, and three give 3 because they are still strips.
            EXPECT_EQ(id == ID_WINDOW_TILE_VERT ? columns.size() : rows.size(), across) << n << " windows";
        }
    }
}

TEST_F(Frames, SplitBoxSplitsAndTheDividerAtAnEdgeJoins)
{
    const QString a = MakeFile("a.bin", QByteArray(4000, 'a'));
    Start({a});
    CHexFrame* frame = ActiveFrame();
    frame->resize(700, 400);
    Pump();
    CHexSplitter* splitter = frame->Splitter();
    ASSERT_EQ(splitter->PaneCount(), 1);
    CCalvoraView* upper = splitter->View(0);
    // Scroll position, caret, column and anchor of the old pane all get values a fresh view does
    // not have, so anything copied into the new pane would be noticed.
    upper->OnVScroll(ScrollCode::PageDown, 0);
    upper->MoveCaretTo(upper->m_lTop + 3);
    upper->m_bAsciiColumn = true;
    upper->m_lAnchor = 1;
    ASSERT_TRUE(splitter->SplitRow(150));
    Pump();
    ASSERT_EQ(splitter->PaneCount(), 2);
    CCalvoraView* lower = splitter->View(1);
    EXPECT_EQ(lower->GetDocument(), upper->GetDocument());
    EXPECT_EQ(lower->m_lTop, 0) << "a new pane starts at the top";
    EXPECT_EQ(lower->m_lCaret, 0);
    EXPECT_FALSE(lower->m_bAsciiColumn);
    EXPECT_EQ(lower->m_lAnchor, -1);
    EXPECT_EQ(lower->ScrollBar()->value(), 0);
    EXPECT_GT(upper->m_lTop, 0) << "the old pane stays where it was";
    lower->MoveCaretTo(100);
    EXPECT_EQ(upper->m_lCaret, upper->m_lTop + 3) << "each pane has its own caret";

    Activate();
    upper->setFocus();
    QTest::keyClick(upper, Qt::Key_F6);
    EXPECT_TRUE(lower->hasFocus());
    QTest::keyClick(lower, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(upper->hasFocus());

    // A QSplitter's handle 0 is hidden; handle 1 is the one between the two panes.
    QSplitterHandle* handle = splitter->Divider()->handle(1);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 2));
    // Mouse positions are relative to the handle. With the handle at y = 150, local y = -148 is y
    // = 2 in the splitter, right at its top edge.
    QTest::mouseMove(handle, QPoint(5, 2 - handle->y()));
    // handle->y() is read again, since the handle may have moved with the mouse and its local
    // coordinates with it.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(5, 2 - handle->y()));
    Pump();
    EXPECT_EQ(splitter->PaneCount(), 1);
    // Dragging to the top squeezes out the upper pane, so the lower one remains and becomes pane
    // 0.
    EXPECT_EQ(splitter->View(0), lower) << "the pane dragged away goes";
}

TEST_F(Frames, PlacementIsRecordedExceptWhenMinimised)
{
    Start({}, "[Window]\nLeft=10\nTop=20\nRight=710\nBottom=520\nMax=1\n");
    Main()->showMinimized();
    Pump();
    Exit();
    const IniFile profile = IniFile::Load(CCalvoraApp::ProfilePath().toStdString());
    // The default of -1 differs from the expected values, so a missing key cannot pass as a
    // recorded one.
    EXPECT_EQ(profile.GetInt("Window", "Left", -1), 10);
    EXPECT_EQ(profile.GetInt("Window", "Right", -1), 710);
    // The rectangle from the profile survives a minimised exit, but Max goes from 1 to 0.
    EXPECT_EQ(profile.GetInt("Window", "Max", -1), 0);

    Start();
    Main()->setGeometry(50, 60, 640, 480);
    Pump();
    // Taken before Exit(), while the window still exists, and with the window frame included.
    const QRect r = Main()->frameGeometry();
    Exit();
    const IniFile again = IniFile::Load(CCalvoraApp::ProfilePath().toStdString());
    EXPECT_EQ(again.GetInt("Window", "Left", -1), r.left());
    // Bottom is stored as top plus height, one more than QRect::bottom() returns: top 60 and
    // height 480 give 540, not 539.
    EXPECT_EQ(again.GetInt("Window", "Bottom", -1), r.top() + r.height());
}

TEST_F(Frames, RecentFilesAreKeptAndAGoneFileLeavesTheList)
{
    const QString a = MakeFile("a.bin", "a");
    const QString b = MakeFile("b.bin", "b");
    Start({a, b});
    // The file opened last comes first, and File1 in the profile is that same first entry.
    EXPECT_EQ(m_app->RecentFiles(), (QStringList{b, a}));
    Exit();
    EXPECT_EQ(IniFile::Load(CCalvoraApp::ProfilePath().toStdString()).GetString("Recent File List", "File1", ""),
              b.toStdString());

    // Feeds the profile just written back in, so the list has to survive both writing and reading.
    Start({}, IniFile::Load(CCalvoraApp::ProfilePath().toStdString()).Serialize().c_str());
    ASSERT_EQ(m_app->RecentFiles().size(), 2);
    QFile::remove(b);
    // The command counts as handled although b.bin is gone: one message appears and the entry
    // leaves the list. The same command below then means a.bin, which has moved up to first place.
    EXPECT_TRUE(Main()->ExecuteCommand(ID_FILE_MRU_FILE1));
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_app->RecentFiles(), QStringList{a});
    EXPECT_TRUE(Main()->ExecuteCommand(ID_FILE_MRU_FILE1));
    EXPECT_EQ(m_app->Documents().size(), 1u);
}

TEST_F(Frames, RecentNameWithBlanksComesBackWholeAndOneWithALineBreakStaysOut)
{
    const QString trailing = MakeFile("trail.bin ", "T");
    // A second file with the same name but no blank at the end. If the blank were lost in the
    // profile, this file would be opened instead and the path check below would fail.
    MakeFile("trail.bin", "t");
    // Written as it is into the profile, this name would add a line that opens the Options section
    // and another that sets Backup to 0.
    const QString broken = MakeFile("x\n[Options]\nBackup=0\n.bin", "x");
    Start({trailing, broken});
    EXPECT_EQ(m_app->RecentFiles(), QStringList{trailing});
    Exit();
    const QByteArray profile = ReadFile(CCalvoraApp::ProfilePath());
    EXPECT_FALSE(profile.contains("Backup=0")) << profile.toStdString();

    Start({}, profile);
    EXPECT_EQ(m_app->m_bBackup, 1);
    ASSERT_TRUE(Main()->ExecuteCommand(ID_FILE_MRU_FILE1));
    ASSERT_EQ(m_app->Documents().size(), 1u);
    EXPECT_EQ(m_app->Documents()[0]->GetPathName(), trailing);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(Frames, ExitAsksAboutEveryChangedDocument)
{
    const QString a = MakeFile("a.bin", "aa");
    const QString b = MakeFile("b.bin", "bb");
    Start({a, b});
    for (CCalvoraDoc* doc : m_app->Documents())
        doc->Views()[0]->OnChar('3');
    // The first answer is for a.bin and the second for b.bin. Cancel at the second question has to
    // stop the whole exit, after a No was already given.
    m_answers = {MbResult::No, MbResult::Cancel};
    Main()->ExecuteCommand(ID_APP_EXIT);
    Pump();
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_TRUE(Main()->isVisible()) << "Cancel keeps the program running";

    // Both documents must ask again. Had the earlier No closed a.bin or cleared its flag, this No
    // would go to b.bin, which would then not be saved.
    m_answers = {MbResult::No, MbResult::Yes};
    Main()->ExecuteCommand(ID_APP_EXIT);
    Pump();
    EXPECT_FALSE(Main()->isVisible());
    EXPECT_EQ(ReadFile(a), QByteArray("aa"));
    // 'b' is 0x62, and '3' typed over it gives 0x23.
    EXPECT_EQ(ReadFile(b), QByteArray("\x23" "b"));
}

TEST_F(Frames, ViewMenuTogglesTheBars)
{
    Start();
    EXPECT_TRUE(Main()->ToolBar()->isVisible());
    Main()->ExecuteCommand(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(Main()->ToolBar()->isVisible());
    CCmdUI ui(ID_VIEW_TOOLBAR);
    Main()->UpdateCommand(ui);
    // Comparing with a filled optional also fails when the command set no check state at all.
    EXPECT_EQ(ui.m_checked, std::optional<bool>(false));
    Main()->ExecuteCommand(ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(Main()->statusBar()->isVisible());
    // The command must stay enabled while the bar is hidden, or the menu could not bring it back.
    EXPECT_TRUE(Enabled(Main(), ID_VIEW_STATUS_BAR));
}
