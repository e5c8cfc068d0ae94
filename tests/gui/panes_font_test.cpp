// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CHexFrame.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "platform/FontDesc.h"
#include "view/CCalvoraView.h"

#include <QFile>
#include <QFontDialog>
#include <QFontInfo>
#include <QMdiArea>

// Checks the status bar panes and the Font command against the main window's active view. Dialogs
// are answered by a handler put in m_nextDialog before the command runs, and message boxes are
// collected in m_boxes. Commands act on the active window, so the tests activate a window and pump
// events before they look at it. A switch that makes font creation fail drives the fallback test
// and has to be turned off again after each use.
class PanesAndFont : public AppTest {
protected:
    CMainFrame* Main() const { return m_app->m_pMainWnd; }
    QStringList Panes() const
    {
        return {Main()->PaneText(ID_INDICATOR_HEXOFFSET), Main()->PaneText(ID_INDICATOR_OFFSET),
                Main()->PaneText(ID_INDICATOR_READ)};
    }
    // Runs the Font command, choosing `font` in the chooser.
    void ChooseFont(const QFont& font)
    {
        // The font is captured by value and handed to the chooser, whose Accepted result lets the
        // command apply it.
        m_nextDialog = [&, font](QDialog& dialog) {
            auto& chooser = static_cast<QFontDialog&>(dialog);
            EXPECT_TRUE(chooser.testOption(QFontDialog::MonospacedFonts));
            // QFontInfo gives the family really in use, so a substituted font compares equal on
            // both sides.
            EXPECT_EQ(QFontInfo(chooser.currentFont()).family(), QFontInfo(*m_app->m_hDefaultFont).family())
                << "the chooser starts on the default font";
            EXPECT_FALSE(chooser.currentFont().italic()) << "and on its upright style";
            chooser.setCurrentFont(font);
            return static_cast<int>(QDialog::Accepted);
        };
        Main()->ExecuteCommand(ID_FONT);
        Pump();
    }
};

TEST_F(PanesAndFont, PanesFollowTheActiveViewsCaretAndReadOnlyState)
{
    const QString locked = MakeFile("locked.bin", QByteArray(50, 'r'));
    QFile::setPermissions(locked, QFile::ReadOwner);
    Start({MakeFile("a.bin", QByteArray(1000, 'a')), locked});
    const auto frames = Main()->Frames();
    ASSERT_EQ(frames.size(), 2u);

    Main()->MdiArea()->setActiveSubWindow(frames[0]);
    ActiveView()->MoveCaretTo(300);
    Pump();
    // 300 is 12C in hex: 256 + 44.
    EXPECT_EQ(Panes(), (QStringList{"0000012Ch", "0000000300", ""}));

    Main()->MdiArea()->setActiveSubWindow(frames[1]);
    Pump();
    EXPECT_EQ(Panes(), (QStringList{"00000000h", "0000000000", "READ"}));

    // Returning to the first window must bring back its own caret, not the one last shown.
    Main()->MdiArea()->setActiveSubWindow(frames[0]);
    Pump();
    EXPECT_EQ(Panes(), (QStringList{"0000012Ch", "0000000300", ""}));
}

TEST_F(PanesAndFont, FontOfOneWindowChangesItsLinesAndNotAnothers)
{
    Start({MakeFile("a.bin", QByteArray(4000, 'a'))});
    CCalvoraView* view = ActiveView();
    SizeView(view, 16, 20);
    view->MoveCaretTo(300);
    Main()->ExecuteCommand(ID_WINDOW_NEW);
    Pump();
    CCalvoraView* other = ActiveView();
    ASSERT_NE(other, view);
    // Kept from before the change, to show later that the second window's font was left alone.
    const QFont otherFont = other->m_hFont;
    // The new window took the activation, so the first one has to be made active again before the
    // Font command.
    Main()->MdiArea()->setActiveSubWindow(Main()->Frames()[0]);
    view->setFocus();
    Pump();
    ASSERT_EQ(ActiveView(), view);

    QFont wide = *m_app->m_hDefaultFont;
    wide.setPixelSize(QFontInfo(wide).pixelSize() * 2);
    ChooseFont(wide);
    EXPECT_TRUE(view->m_bOwnFont);
    // Twice the width leaves room for about half of the 16 bytes; the range allows for rounding in
    // the font's metrics.
    EXPECT_GE(view->m_nBytesPerLine, 6);
    EXPECT_LE(view->m_nBytesPerLine, 8);
    EXPECT_EQ(view->m_lCaret, 300);
    EXPECT_EQ(view->m_lTop % view->m_nBytesPerLine, 0) << "lines still start on whole lines";
    EXPECT_EQ(other->m_hFont, otherFont);
    EXPECT_EQ(m_app->m_strFontName, "Fixedsys") << "the default font is not this command's";

    // A second font after the first: the window draws with the newest.
    ChooseFont(*m_app->m_hDefaultFont);
    // Back at 16, the line width was measured anew from the second font.
    EXPECT_EQ(view->m_nBytesPerLine, 16);
}

TEST_F(PanesAndFont, FontThatCannotBeMadeFallsBackToTheDefaultFont)
{
    Start({MakeFile("a.bin", "abc")});
    CCalvoraView* view = ActiveView();
    // Failure is switched on inside the dialog, so the chooser itself comes up normally and just
    // the font made after it fails.
    m_nextDialog = [](QDialog&) {
        SetFontCreationFails(true);
        return static_cast<int>(QDialog::Accepted);
    };
    Main()->ExecuteCommand(ID_FONT);
    SetFontCreationFails(false);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Font creation failed");
    EXPECT_EQ(m_boxes[0].caption, "DEBUG");
    EXPECT_EQ(m_boxes[0].owner, nullptr);
    EXPECT_EQ(m_boxes[0].icon, MbIcon::None);
    EXPECT_FALSE(view->m_bOwnFont);
    EXPECT_EQ(view->m_hFont, *m_app->m_hDefaultFont);

    // A new window whose font cannot be made draws with the default font object too.
    SetFontCreationFails(true);
    Main()->ExecuteCommand(ID_WINDOW_NEW);
    SetFontCreationFails(false);
    Pump();
    // Makes sure the checks below look at the new window and not at the first one again.
    ASSERT_NE(ActiveView(), view);
    EXPECT_FALSE(ActiveView()->m_bOwnFont);
    EXPECT_EQ(ActiveView()->m_hFont, *m_app->m_hDefaultFont);
}
