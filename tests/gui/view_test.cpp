// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CHexFrame.h"
#include "app/CHexSplitter.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "platform/IniFile.h"
#include "view/CCalvoraView.h"
#include "view/HexLayout.h"
#include "view/HexLine.h"
#include "view/HexLinePainter.h"

#include <QImage>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>

namespace {

// Byte i holds i modulo 256, so lines differ from their neighbours and a byte's value tells its
// offset within a block of 256; offset 300, for example, holds 0x2C.
QByteArray Counting(int n)
{
    QByteArray bytes(n, 0);
    for (int i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i);
    return bytes;
}

} // namespace

// Fixture for the hex view tests. Open starts the app on one file and sizes the view to a given
// number of bytes per line and lines, so that the tests can work out offsets and character cells.
// Input goes in as real key and mouse events or through the view's own methods; the tests then
// read m_lCaret, m_lAnchor and m_lTop from the view and the stored bytes from m_doc.
class View : public AppTest {
protected:
    CCalvoraView* Open(const QByteArray& bytes, int bytesPerLine = 16, int lines = 20)
    {
        const QString path = MakeFile("data.bin", bytes);
        Start({path});
        m_doc = m_app->Documents().at(0);
        CCalvoraView* view = ActiveView();
        SizeView(view, bytesPerLine, lines);
        // The offsets and cells the tests expect rest on this line length, so a wrong width is
        // reported here and not as a puzzling caret position later.
        EXPECT_EQ(view->m_nBytesPerLine, bytesPerLine);
        view->setFocus();
        Pump();
        return view;
    }
    std::uint8_t Byte(int offset) { return m_doc->m_hData.At(offset); }
    static void Key(CCalvoraView* view, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(view, key, mods);
    }
    // Gives the middle of a character cell, half a cell in from its left and top edges, so that
    // rounding at a border cannot move a click to the neighbour.
    static QPoint CellPoint(CCalvoraView* view, int cell, int row)
    {
        return QPoint(cell * view->m_nCharWidth + view->m_nCharWidth / 2,
                      row * view->m_nLineHeight + view->m_nLineHeight / 2);
    }
    // The hex cell of a byte on row 0 of a 16-byte line.
    static QPoint HexByte(CCalvoraView* view, int i) { return CellPoint(view, 10 + 3 * i, 0); }

    // Borrowed from the app's document list; Open sets it.
    CCalvoraDoc* m_doc = nullptr;
};

TEST_F(View, BytesPerLineFollowTheWidthAndResizeKeepsTheTopLine)
{
    CCalvoraView* view = Open(Counting(4000));
    // One line here and nine in the loop make ten lines of 16 bytes, so the top is at 160.
    view->OnVScroll(ScrollCode::LineDown, 0);
    for (int i = 0; i < 9; ++i)
        view->OnVScroll(ScrollCode::LineDown, 0);
    EXPECT_EQ(view->m_lTop, 160);
    SizeView(view, 20, 20);
    EXPECT_EQ(view->m_nBytesPerLine, BytesPerLineFor(view->width(), view->m_nCharWidth));
    EXPECT_EQ(view->m_lTop, 200) << "line 10 stays on top";
}

// The choice is each window's, like its font, and the default of windows opened later.
TEST_F(View, BytesPerLineChoiceIsTheWindowsOwnAndKeptForNewWindows)
{
    // 23 is no multiple of 8 or 16, so each rule gives a different length at this width: 23 for
    // Fit and 16 for both multiples.
    CCalvoraView* view = Open(Counting(4000), 23, 20);
    // True when the command is drawn as a radio item and is the chosen one. A plain check mark
    // would not pass.
    auto radio = [this](int id) {
        CCmdUI ui(id);
        m_app->m_pMainWnd->UpdateCommand(ui);
        return ui.m_bRadio && ui.m_checked.value_or(false);
    };
    EXPECT_TRUE(radio(ID_LINE_FIT));
    view->MoveCaretTo(100);
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_LINE_MULTIPLE_16));
    EXPECT_EQ(view->m_nBytesPerLine, 16);
    EXPECT_TRUE(radio(ID_LINE_MULTIPLE_16));
    EXPECT_FALSE(radio(ID_LINE_FIT));
    // Changing the line length moves bytes to other rows, but the caret stays on its byte.
    EXPECT_EQ(view->m_lCaret, 100);
    QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(view, 10, 1));
    EXPECT_EQ(view->m_lCaret, 16) << "the second line starts at 10h";
    SizeView(view, 40, 20);
    // 40 bytes would fit, and the largest multiple of 16 within that is 32.
    EXPECT_EQ(view->m_nBytesPerLine, 32) << "a wider window keeps a multiple of 16";
    SizeView(view, 12, 20);
    // The largest multiple of 16 within 12 would be 0 and show no bytes, so the rule gives way to
    // what fits.
    EXPECT_EQ(view->m_nBytesPerLine, 12) << "fewer than 16 fit: the plain rule";
    SizeView(view, 23, 20);

    m_app->m_pMainWnd->ExecuteCommand(ID_WINDOW_NEW);
    Pump();
    CCalvoraView* other = ActiveView();
    ASSERT_NE(other, view);
    EXPECT_EQ(other->m_lineRule, LineRule::Multiple16) << "a new window takes the last choice";
    // Commands act on the active window, which is now the new one, so the first view has to stay
    // at its own rule and length.
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_LINE_MULTIPLE_8));
    EXPECT_EQ(view->m_lineRule, LineRule::Multiple16) << "the first window keeps its own";
    EXPECT_EQ(view->m_nBytesPerLine, 16);

    Exit();
    const IniFile profile = IniFile::Load(CCalvoraApp::ProfilePath().toStdString());
    // The last choice, multiples of 8, is stored as 1. The restart below feeds the saved text back
    // in and checks that it is read as the same rule.
    EXPECT_EQ(profile.Value("Layout", "Bytes per line"), "1");
    Start({Path("data.bin")}, QByteArray::fromStdString(profile.Serialize()));
    EXPECT_EQ(ActiveView()->m_lineRule, LineRule::Multiple8);
}

TEST_F(View, PaintsTheSelectionAndCopesWithANarrowWindow)
{
    CCalvoraView* view = Open(Counting(64));
    // Anchor 5 and caret 9 select bytes 5 to 8; the caret's byte is not included. The checks below
    // take the bytes on both sides of each border.
    view->m_lAnchor = 5;
    view->m_lCaret = 9;
    const QImage image = view->grab().toImage();
    const QColor highlight = view->palette().color(QPalette::Highlight);
    auto cellColour = [&](int cell) {
        // The background just left of the cell's text, inside the cell.
        return image.pixelColor(cell * view->m_nCharWidth, view->m_nLineHeight - 1);
    };
    EXPECT_NE(cellColour(10 + 3 * 4), highlight);
    EXPECT_EQ(cellColour(10 + 3 * 5), highlight);
    // Cell 36 is the blank behind the two digits of byte 8, the last selected one.
    EXPECT_EQ(cellColour(10 + 3 * 8 + 2), highlight) << "the blank after the digits goes with the byte";
    EXPECT_NE(cellColour(10 + 3 * 9), highlight);
    EXPECT_EQ(cellColour(AsciiColumnCell(16) + 8), highlight);
    EXPECT_NE(cellColour(AsciiColumnCell(16) + 9), highlight);

    SizeView(view, 0, 5);
    // Five cells are too few for the offset field, let alone a byte, so the line length becomes 0.
    view->resize(5 * view->m_nCharWidth, view->height());
    view->RecalcLayout();
    EXPECT_EQ(view->m_nBytesPerLine, 0);
    const QImage narrow = view->grab().toImage();
    const int lh = view->m_nLineHeight;
    const QImage firstRow = narrow.copy(0, 0, narrow.width(), lh);
    // An empty row in the background colour, to prove that the row compared below has something
    // drawn in it. Without this, equal but blank rows would pass.
    QImage blank(firstRow.size(), firstRow.format());
    blank.fill(view->palette().color(QPalette::Base));
    EXPECT_FALSE(firstRow == blank) << "the first row shows its offset";
    // With no bytes in a line, going down a row adds 0 to the offset, so the rows are alike.
    for (int row = 1; row < 5; ++row)
        EXPECT_TRUE(narrow.copy(0, row * lh, narrow.width(), lh) == firstRow) << "row " << row << " shows the same offset";
    // Keys, scrolling, typing and a click all work with lines, and a division by the line length
    // would fail at 0. They must get through and leave the top at 0.
    Key(view, Qt::Key_Down);
    Key(view, Qt::Key_End, Qt::ControlModifier);
    view->OnVScroll(ScrollCode::PageDown, 0);
    QTest::keyClicks(view, "12");
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(view->m_lTop, 0);
    EXPECT_FALSE(view->CaretShown()) << "no byte is shown, nor is the caret";
    // Focus events are sent straight to the view, because getting the focus back is a moment when
    // a caret would normally be shown again.
    QFocusEvent out(QEvent::FocusOut);
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(view, &out);
    QApplication::sendEvent(view, &in);
    EXPECT_FALSE(view->CaretShown()) << "nor once the view has the focus again";
}

TEST_F(View, AnotherViewOfTheDocumentRepaintsAfterTyping)
{
    CCalvoraView* view = Open(QByteArray(32, 'a'));
    // Opens a second window on the same document and makes it the active one, so ActiveView()
    // below gives the new view while the typing goes to the old one.
    m_app->m_pMainWnd->ExecuteCommand(ID_WINDOW_NEW);
    Pump();
    CCalvoraView* other = ActiveView();
    ASSERT_NE(other, view);
    ASSERT_EQ(other->GetDocument(), m_doc);
    const QImage before = other->grab().toImage();
    // In the character column a typed character is stored as it is. In the hex column Z is not a
    // digit and would change nothing.
    view->m_bAsciiColumn = true;
    view->OnChar('Z');
    EXPECT_EQ(Byte(0), 'Z');
    EXPECT_NE(other->grab().toImage(), before);
}

TEST_F(View, HexDigitsTypeTwoPerByte)
{
    QByteArray bytes(40, 0);
    bytes[0] = 0x4F;
    CCalvoraView* view = Open(bytes);
    QTest::keyClicks(view, "1");
    // A digit pushes the byte's low half up and takes its place: 4F becomes F1, then 12. The caret
    // waits for the second digit before it moves on.
    EXPECT_EQ(Byte(0), 0xF1);
    EXPECT_EQ(view->m_lCaret, 0);
    QTest::keyClicks(view, "2");
    EXPECT_EQ(Byte(0), 0x12);
    EXPECT_EQ(view->m_lCaret, 1);
    // Neither x nor G is a hex digit, so the byte stays 0 and the caret stays on it.
    QTest::keyClicks(view, "xG");
    EXPECT_EQ(Byte(1), 0x00) << "non-digits leave the byte alone";

    Key(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(view, "ab");
    // Both digits go to the last byte, and the caret has no next byte to move to.
    EXPECT_EQ(Byte(39), 0xAB);
    EXPECT_EQ(view->m_lCaret, 39) << "the last byte keeps the caret";
    QTest::keyClicks(view, "c");
    // AB shifted by one digit with C added is BC, the same rule as for any first digit.
    EXPECT_EQ(Byte(39), 0xBC) << "the next digit starts again at the same byte";
    EXPECT_TRUE(m_doc->IsModified());
}

TEST_F(View, CharactersTypeIntoTheCharacterColumn)
{
    CCalvoraView* view = Open(QByteArray(16, '.'));
    // Tab switches between the hex and the character column and leaves the caret on its byte.
    Key(view, Qt::Key_Tab);
    EXPECT_TRUE(view->m_bAsciiColumn);
    EXPECT_EQ(view->m_lCaret, 0);
    QTest::keyClicks(view, "A");
    // Passed straight to OnChar, since a Tab key press would switch columns instead of arriving as
    // a character.
    view->OnChar('\t');  // a tab character is never stored
    Key(view, Qt::Key_Return);
    Key(view, Qt::Key_B, Qt::ControlModifier);
    // The euro sign exists in the code page, as 80, and capital omega does not. Both arrive as
    // text without a known key, as from another keyboard layout.
    for (const char* text : {"\u20AC", "\u03A9"})
        QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, QString::fromUtf8(text), Qt::NoModifier);
    // The length is given explicitly. Enter stores a carriage return and Ctrl+B the control code
    // 2, B being the second letter.
    const QByteArray expected("A\r\x02\x80", 4);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Byte(i), static_cast<std::uint8_t>(expected[i])) << "byte " << i;
    EXPECT_EQ(Byte(4), '.') << "a character outside the code page is not stored";
    // Four characters were stored; the refused ones did not move the caret.
    EXPECT_EQ(view->m_lCaret, 4);
}

TEST_F(View, CtrlTypesOnlyWithALetter)
{
    CCalvoraView* view = Open(QByteArray(16, '.'));
    const struct Row {
        // Each row gives the column, the key and the byte expected afterwards. A full stop means
        // nothing was typed, as the file is filled with full stops.
        const char* name;
        bool asciiColumn;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::uint8_t byte;
    } rows[] = {
        {"Ctrl+1 in the hex column", false, Qt::Key_1, Qt::ControlModifier, '.'},
        {"Ctrl+2 in the hex column", false, Qt::Key_2, Qt::ControlModifier, '.'},
        {"Ctrl+F in the hex column", false, Qt::Key_F, Qt::ControlModifier, '.'},
        {"Ctrl+; in the character column", true, Qt::Key_Semicolon, Qt::ControlModifier, '.'},
        {"Ctrl+Shift+1", true, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, '.'},
        {"Ctrl+B", true, Qt::Key_B, Qt::ControlModifier, 0x02},
        {"Ctrl+Shift+B", true, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, 0x02},
        {"Ctrl+Enter", true, Qt::Key_Return, Qt::ControlModifier, '\r'},
    };
    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
        const Row& row = rows[i];
        // Row i works on byte i, so each case starts on an untouched full stop, whatever the rows
        // before it stored.
        view->MoveCaretTo(i);
        view->m_bAsciiColumn = row.asciiColumn;
        Key(view, row.key, row.mods);
        EXPECT_EQ(Byte(i), row.byte) << row.name;
    }
    // The pending mark is a global. A Ctrl+digit taken as the first half of a byte would set it,
    // and the next real digit would then count as the second half.
    EXPECT_FALSE(g_bNibblePending) << "Ctrl with a digit leaves no pending digit";
}

TEST_F(View, ComposedTextTypesLikeKeys)
{
    CCalvoraView* view = Open(QByteArray(16, '.'));
    // Qt asks this before it sends composed text to a widget. If the view answered false, accents
    // typed with dead keys would not arrive.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QApplication::sendEvent(view, &query);
    EXPECT_TRUE(query.value(Qt::ImEnabled).toBool()) << "dead keys need the input method";

    // Sends one input method event: preedit is text still being composed, commit is text that is
    // finished. The view may store the second kind alone.
    auto compose = [&](const QString& preedit, const QString& commit) {
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QApplication::sendEvent(view, &event);
    };
    compose(QString::fromUtf8("\u00B4"), {});
    EXPECT_EQ(Byte(0), '.') << "a pending dead key types nothing";
    // The two digits come in separate events and still form one byte, so the pending half must
    // last from one event to the next.
    compose({}, "a");
    compose({}, "b");
    EXPECT_EQ(Byte(0), 0xAB) << "hex digits";
    EXPECT_EQ(view->m_lCaret, 1);

    view->m_bAsciiColumn = true;
    // One commit may hold several characters. From byte 1 on, E9, 80 and the letter n are stored;
    // the omega is dropped without leaving a gap, so the caret ends at 4.
    compose({}, QString::fromUtf8("\u00E9\u20AC\u03A9n"));
    EXPECT_EQ(Byte(1), 0xE9);
    EXPECT_EQ(Byte(2), 0x80);
    EXPECT_EQ(Byte(3), 'n') << "a character outside the code page is not stored";
    EXPECT_EQ(view->m_lCaret, 4);
}

TEST_F(View, TypingIsRefusedInReadOnlyDocuments)
{
    CCalvoraView* view = Open(QByteArray(16, 0));
    // Set directly on the open document. The same digits would otherwise have turned byte 0 into
    // 12.
    m_doc->m_bReadOnly = true;
    QTest::keyClicks(view, "12");
    EXPECT_EQ(Byte(0), 0);
    EXPECT_FALSE(m_doc->IsModified());
}

TEST_F(View, ShiftSelectsFromWhereItWasPressed)
{
    CCalvoraView* view = Open(Counting(64));
    view->MoveCaretTo(7);
    // Shift by itself already sets the anchor to the caret, before any movement.
    Key(view, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(view->m_lAnchor, 7);
    Key(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view->m_lCaret, 8);
    Key(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view->m_lCaret, 9);
    EXPECT_EQ(view->m_lAnchor, 7);
    Key(view, Qt::Key_Left);
    // An anchor of -1 stands for no selection.
    EXPECT_EQ(view->m_lAnchor, -1) << "a key without Shift ends the selection";

    view->MoveCaretTo(7);
    Key(view, Qt::Key_Left, Qt::ShiftModifier);
    // Selecting backwards puts the caret before the anchor, so code that needs the start of the
    // selection has to take the smaller of the two.
    EXPECT_EQ(view->m_lCaret, 6);
    EXPECT_EQ(view->m_lAnchor, 7);

    // Typing with Shift held keeps the typed bytes selected.
    Key(view, Qt::Key_Left);
    view->MoveCaretTo(20);
    // Four digits make two bytes, so the caret goes from 20 to 22 while the anchor stays, and
    // bytes 20 and 21 are selected.
    QTest::keyClicks(view, "ABCD", Qt::ShiftModifier);
    EXPECT_EQ(view->m_lAnchor, 20);
    EXPECT_EQ(view->m_lCaret, 22);
}

TEST_F(View, NavigationKeysStopAtTheEdges)
{
    CCalvoraView* view = Open(Counting(40));  // 16 per line: lines at 0, 16, 32
    // Down adds 16 and is ignored if that leaves the 40 bytes: 20 becomes 36, but 30 would be 46
    // and stays at 30 instead of going to the last byte. End takes the smaller of the line's end
    // and the last byte, so 33 goes to 39 and not to 47.
    struct Row {
        const char* name;
        std::int32_t from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::int32_t to;
    } rows[] = {
        {"Left at 0", 0, Qt::Key_Left, {}, 0},
        {"Right at the last byte", 39, Qt::Key_Right, {}, 39},
        {"Down on the last line", 35, Qt::Key_Down, {}, 35},
        {"Down onto the partial line", 20, Qt::Key_Down, {}, 36},
        {"Down past the data", 30, Qt::Key_Down, {}, 30},
        {"Up on the first line", 5, Qt::Key_Up, {}, 5},
        {"End on the partial line", 33, Qt::Key_End, {}, 39},
        {"End on a full line", 17, Qt::Key_End, {}, 31},
        {"Home", 21, Qt::Key_Home, {}, 16},
        {"Ctrl+Home", 21, Qt::Key_Home, Qt::ControlModifier, 0},
        {"Ctrl+End", 3, Qt::Key_End, Qt::ControlModifier, 39},
    };
    for (const Row& row : rows) {
        // Every row starts from its own caret position, so the cases do not depend on their order.
        view->MoveCaretTo(row.from);
        Key(view, row.key, row.mods);
        EXPECT_EQ(view->m_lCaret, row.to) << row.name;
    }
}

TEST_F(View, PageKeysMoveTheViewAndTheCaretTogether)
{
    CCalvoraView* view = Open(Counting(100), 16, 20);
    // Ctrl+End in a document smaller than a page leaves the view at 0.
    Key(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->m_lCaret, 99);
    // Byte 99 is in the line that starts at 96, and the line before it starts at 80.
    EXPECT_EQ(view->m_lTop, 80) << "the bottom shows the line before the last at the top";

    view->OnVScroll(ScrollCode::Top, 0);
    view->MoveCaretTo(3);
    Key(view, Qt::Key_PageDown);
    // A page is 20 lines of 16 bytes, or 320. Offset 323 is beyond the 100 bytes, so the caret
    // does not move at all, rather than going to the last byte.
    EXPECT_EQ(view->m_lCaret, 3) << "a page from 3 is past the data";

    CCalvoraView* big = nullptr;
    // A second, larger document is needed, because a page must fit into the data before the view
    // can move by one.
    ASSERT_TRUE(m_app->OpenDocumentFile(MakeFile("big.bin", Counting(1600))));
    big = ActiveView();
    SizeView(big, 16, 20);
    big->MoveCaretTo(5);
    Key(big, Qt::Key_PageDown);
    // Top and caret both move by 320, from 0 to 320 and from 5 to 325, so the caret keeps its row
    // on the screen.
    EXPECT_EQ(big->m_lTop, 320);
    EXPECT_EQ(big->m_lCaret, 325);
    // One line up puts the top at 304, just short of the 320 that a whole page takes.
    big->OnVScroll(ScrollCode::LineUp, 0);
    big->MoveCaretTo(310);
    Key(big, Qt::Key_PageUp);
    EXPECT_EQ(big->m_lTop, 304) << "Page Up near the top does not scroll";
    // The caret stays as well, since 310 is also less than a page from the start.
    EXPECT_EQ(big->m_lCaret, 310);
}

TEST_F(View, ScrollBarCoversLargeFilesInScaledUnits)
{
    CCalvoraView* view = Open(QByteArray(1000000, 'x'));
    // One unit of the bar stands for 100 bytes here, so 1,000,000 bytes need 10,000 units.
    EXPECT_EQ(view->m_scrollMap.scale, 100);
    ASSERT_NE(view->ScrollBar(), nullptr);
    EXPECT_EQ(view->ScrollBar()->maximum(), 10000);
    // Slider down, move, slider up is what dragging the thumb does. Position 5000 times 100 gives
    // offset 500000, which is also the start of a 16-byte line.
    view->ScrollBar()->setSliderDown(true);
    view->ScrollBar()->setSliderPosition(5000);
    view->ScrollBar()->setSliderDown(false);
    EXPECT_EQ(view->m_lTop, 500000);
    view->ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A single step is one line of 16 bytes, less than one unit of the bar. The new top must come
    // from the view's own offset: worked out from the bar's value it could not be 500016.
    EXPECT_EQ(view->m_lTop, 500016);
    EXPECT_EQ(view->ScrollBar()->value(), 5000);
    EXPECT_EQ(view->m_lCaret, 0) << "scrolling never moves the caret";
    // The caret is still on byte 0, far outside the lines shown, so it is not drawn.
    EXPECT_FALSE(view->CaretShown());
}

TEST_F(View, ClicksPlaceTheCaretInEitherColumn)
{
    CCalvoraView* view = Open(Counting(100));
    QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(view, 3, 1));
    // A click on the offset goes to the first byte of that line, in the hex column.
    EXPECT_EQ(view->m_lCaret, 16) << "offset field";
    EXPECT_FALSE(view->m_bAsciiColumn);
    QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(view, AsciiColumnCell(16) - 1, 2));
    EXPECT_EQ(view->m_lCaret, 32) << "separator";
    EXPECT_TRUE(view->m_bAsciiColumn);
    // Cell 23 is the second digit of byte 4; either digit leads to the same byte.
    QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(view, 10 + 3 * 4 + 1, 0));
    EXPECT_EQ(view->m_lCaret, 4);
    EXPECT_FALSE(view->m_bAsciiColumn);
    QTest::mouseClick(view, Qt::LeftButton, {}, CellPoint(view, 20, 15));
    // Row 15 would start at offset 240, beyond the 100 bytes, so the click goes to the last byte.
    EXPECT_EQ(view->m_lCaret, 99) << "past the data";
    EXPECT_TRUE(view->CaretShown());
}

TEST_F(View, DraggingSelectsAndBackOnTheStartSelectsNothing)
{
    CCalvoraView* view = Open(Counting(100));
    QTest::mousePress(view, Qt::LeftButton, {}, HexByte(view, 5));
    QTest::mouseMove(view, HexByte(view, 9));
    EXPECT_EQ(view->m_lAnchor, 5);
    EXPECT_EQ(view->m_lCaret, 9);
    QTest::mouseMove(view, HexByte(view, 3));
    EXPECT_EQ(view->m_lAnchor, 5);
    EXPECT_EQ(view->m_lCaret, 3);
    QTest::mouseMove(view, HexByte(view, 5));
    // Returning to the starting byte clears the anchor while the button is still held, so no empty
    // selection remains. Moving away again has to select from byte 5 once more, as the Shift+click
    // below confirms.
    EXPECT_EQ(view->m_lAnchor, -1);
    QTest::mouseMove(view, HexByte(view, 9));
    QTest::mouseRelease(view, Qt::LeftButton, {}, HexByte(view, 9));
    EXPECT_TRUE(view->CaretShown());

    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, HexByte(view, 12));
    EXPECT_EQ(view->m_lAnchor, 5) << "Shift+click extends the same selection";
    EXPECT_EQ(view->m_lCaret, 12);
    QTest::mouseClick(view, Qt::LeftButton, {}, HexByte(view, 2));
    EXPECT_EQ(view->m_lAnchor, -1);
}

TEST_F(View, DraggingBelowTheViewScrollsUntilReleased)
{
    CCalvoraView* view = Open(Counting(4000), 16, 10);
    QTest::mousePress(view, Qt::LeftButton, {}, HexByte(view, 2));
    // The pointer goes 30 px below the view and then rests. No further mouse event is sent during
    // the wait, so the scrolling has to go on by itself.
    QTest::mouseMove(view, QPoint(HexByte(view, 2).x(), view->height() + 30));
    QTest::qWait(200);
    const std::int32_t top = view->m_lTop;
    EXPECT_GT(top, 0);
    // The caret moves along with the scrolling, which extends the selection from byte 2.
    EXPECT_GT(view->m_lCaret, top);
    EXPECT_EQ(view->m_lAnchor, 2);
    // Released outside the view, at the point where the pointer was resting; that must end the
    // scrolling just as a release inside would.
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(HexByte(view, 2).x(), view->height() + 30));
    QTest::qWait(100);
    EXPECT_EQ(view->m_lTop, top) << "releasing the button stops the scrolling";
}

TEST_F(View, WheelStepsAddUpOverTheViewAndItsScrollBar)
{
    CCalvoraView* small = Open(Counting(1000));
    ASSERT_TRUE(m_app->OpenDocumentFile(MakeFile("big.bin", QByteArray(40000, 'x'))));
    CCalvoraView* big = ActiveView();
    SizeView(big, 16, 20);
    // The scales matter for the rows below: at 1 the bar can hold any offset, at 10 it cannot hold
    // every line start.
    ASSERT_EQ(small->m_scrollMap.scale, 1);
    ASSERT_EQ(big->m_scrollMap.scale, 10);

    // One notch is 120 and scrolls three lines, 48 bytes, so two notches reach 96. Sixteen steps
    // of 15 add up to the same 240.
    const std::vector<int> notchesDown = {-120, -120};
    std::vector<int> smallSteps(16, -15);
    std::vector<int> backAndForth = {-120, -120};
    // Eight steps of 15 upwards undo one of the two notches, which leaves 48.
    backAndForth.insert(backAndForth.end(), 8, 15);
    const struct Row {
        const char* name;
        CCalvoraView* view;
        bool overBar;
        std::vector<int> deltas;
        std::int32_t top;
    } rows[] = {
        {"notches over the view", small, false, notchesDown, 96},
        {"small steps over the view", small, false, smallSteps, 96},
        {"small steps back up over the view", big, false, backAndForth, 48},
        {"notches over the bar", small, true, notchesDown, 96},
        {"small steps over the bar", big, true, smallSteps, 96},
        {"small steps back up over the bar", big, true, backAndForth, 48},
    };
    for (const Row& row : rows) {
        // Brings the view back to the top, because the same two views serve several rows.
        row.view->OnVScroll(ScrollCode::Top, 0);
        QWidget* target = row.overBar ? static_cast<QWidget*>(row.view->ScrollBar()) : row.view;
        // Steps of 15 are sent one by one, and each is less than one line's worth. If the view
        // dropped the remainder instead of keeping it, they would never add up.
        for (const int delta : row.deltas) {
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            QWheelEvent wheel(at, target->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        }
        EXPECT_EQ(row.view->m_lTop, row.top) << row.name;
        // The division truncates: with scale 10, top 96 shows as 9 and 48 as 4, while m_lTop keeps
        // the exact offset.
        EXPECT_EQ(row.view->ScrollBar()->value(), row.top / row.view->m_scrollMap.scale) << row.name;
    }
}

TEST_F(View, ShiftMovesRepaintEveryByteWhoseHighlightChanges)
{
    // No blinking: the screen and a fresh paint must agree on the caret too.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    CCalvoraView* view = Open(Counting(1600), 16, 20);  // 21 lines shown: 0 to 335
    QWidget* window = view->window();
    window->activateWindow();
    // Focus and caret follow the active window, and the pixels are read from the real window, so
    // the test cannot go on before it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    view->setFocus();
    Pump();

    // What the window shows now, painted piece by piece as the view asked.
    auto onScreen = [&] {
        const QPoint at = view->mapTo(window, QPoint(0, 0));
        // Grabs the view's part of the actual window. It contains just what has been repainted so
        // far, including leftovers from areas the view failed to mark as changed.
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), view->width(), view->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Draws the whole view afresh from its present state. Any difference from the window's pixels
    // is a place that should have been repainted. Both go to the same pixel format so that the
    // images can be compared.
    auto fullPaint = [&] { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const struct Row {
        const char* name;
        // Every row sets the top, the anchor, with -1 for no selection, and the caret, then gives
        // the key to be pressed with Shift. The cases move over line starts, shrink and grow the
        // selection, and scroll: with 21 lines shown from 0, for example, 335 is the last byte
        // shown, so Right has to scroll.
        std::int32_t top;
        std::int32_t anchor;
        std::int32_t caret;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } rows[] = {
        {"Left across a line start", 0, -1, 16, Qt::Key_Left, {}},
        {"Left shrinking back across a line start", 0, 10, 16, Qt::Key_Left, {}},
        {"Right across a line start", 0, -1, 15, Qt::Key_Right, {}},
        {"Right shrinking back across a line start", 0, 20, 15, Qt::Key_Right, {}},
        {"Left scrolling a line up", 32, 40, 32, Qt::Key_Left, {}},
        {"Right scrolling a line down", 0, 300, 335, Qt::Key_Right, {}},
        {"Up", 0, -1, 20, Qt::Key_Up, {}},
        {"Down", 0, 3, 20, Qt::Key_Down, {}},
        {"Home", 0, -1, 20, Qt::Key_Home, {}},
        {"End", 0, 25, 20, Qt::Key_End, {}},
        {"Ctrl+Home", 32, -1, 40, Qt::Key_Home, Qt::ControlModifier},
        {"Ctrl+End", 0, -1, 40, Qt::Key_End, Qt::ControlModifier},
        {"Page Up", 320, -1, 340, Qt::Key_PageUp, {}},
        {"Page Down", 0, 2, 20, Qt::Key_PageDown, {}},
    };
    for (const Row& row : rows) {
        view->m_lTop = row.top;
        view->m_lAnchor = row.anchor;
        view->m_lCaret = row.caret;
        // The fields were set directly, so the view has not asked for any repaint itself; this
        // requests all of it.
        view->update();
        Pump();
        // Window and full paint must agree before the key is pressed, or a difference afterwards
        // could not be put down to the key.
        ASSERT_TRUE(onScreen() == fullPaint()) << row.name;
        Key(view, row.key, Qt::ShiftModifier | row.mods);
        Pump();
        // Shift has to start a selection in the rows that began without one and keep it in the
        // others.
        EXPECT_NE(view->m_lAnchor, -1) << row.name;
        EXPECT_TRUE(onScreen() == fullPaint()) << row.name;
    }
    QGuiApplication::styleHints()->setCursorFlashTime(flash);
}

TEST_F(View, EveryCharacterCellStaysOnItsPlaceWhateverTheByteBeforeIt)
{
    // A soft hyphen, a code-page gap, DEL (which the window's font lacks)
    // and a W, each before a run of X; the row starting with a plain letter
    // shows the X where they belong.
    const char firsts[] = {'A', '\xAD', '\x81', '\x7F', 'W'};
    QByteArray bytes;
    for (char first : firsts)
        bytes += first + QByteArray(15, 'X');
    CCalvoraView* view = Open(bytes);
    QFont large = view->m_hFont;
    large.setPixelSize(40);
    QFont proportional(QStringLiteral("DejaVu Sans"));
    proportional.setPixelSize(19);
    const struct {
        const char* name;
        QFont font;
    } fonts[] = {{"default", view->m_hFont}, {"40 px", large}, {"proportional", proportional}};
    for (const auto& row : fonts) {
        for (const bool pictures : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (pictures ? ", from cell pictures" : ", glyph by glyph"));
            view->m_hFont = row.font;
            // The cell size depends on the font, so the view is sized again after each change;
            // otherwise fewer or more than 16 bytes might fit.
            SizeView(view, 16, 6);
            ASSERT_EQ(view->m_nBytesPerLine, 16);
            // A switch shared by all lines drawn, so it is set back to true as soon as the image
            // has been taken.
            DrawLinesFromCellPictures(pictures);
            const QImage image = view->grab().toImage();
            DrawLinesFromCellPictures(true);
            // Cells counted in the image's own pixels, at any scale.
            const auto cells = [&](int cell, int line, int count) {
                const qreal r = image.devicePixelRatio();
                const int cw = view->m_nCharWidth;
                const int lh = view->m_nLineHeight;
                // Cells are measured in logical pixels and the image in device pixels. At a ratio
                // of 2, a cell 8 px wide covers 16 image pixels.
                return image.copy(QRectF(cell * cw * r, line * lh * r, count * cw * r, lh * r).toRect());
            };
            // From here a line has 16 characters in cells ascii to ascii + 15, so ascii + 16 is
            // the empty cell used below as the pattern of a blank. The fifteen X start at ascii +
            // 1.
            const int ascii = AsciiColumnCell(16);
            for (int line = 1; line < 5; ++line)
                EXPECT_TRUE(cells(ascii + 1, line, 15) == cells(ascii + 1, 0, 15))
                    << "after byte " << std::hex << (firsts[line] & 0xFF);
            // DEL shows the font's own mark for a missing glyph, not a blank.
            EXPECT_FALSE(cells(ascii, 3, 1) == cells(ascii + 16, 0, 1));
        }
    }
}

TEST_F(View, LinesCopiedFromCellPicturesMatchLinesDrawnGlyphByGlyph)
{
    // No blinking caret between the two paints.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    // 512 bytes in lines of 16 fill 32 of the 34 rows, so every byte value appears twice.
    CCalvoraView* view = Open(Counting(512), 16, 34);
    // Starts just after a W, which reaches into the next cell.
    view->m_lAnchor = 'W' + 1;
    view->m_lCaret = 300;
    QFont proportional(QStringLiteral("DejaVu Sans"));
    proportional.setPixelSize(19);
    QFont bold = view->m_hFont;
    bold.setBold(true);
    QFont small = view->m_hFont;
    small.setPixelSize(8);
    const struct {
        const char* name;
        QFont font;
    } fonts[] = {{"default", view->m_hFont}, {"bold", bold}, {"8 px", small}, {"proportional", proportional}};
    for (const auto& row : fonts) {
        view->m_hFont = row.font;
        // The result is dropped on purpose: the picture compared below is the second paint with
        // this font, not the first one after the change.
        view->grab();
        const QImage copied = view->grab().toImage();
        DrawLinesFromCellPictures(false);
        const QImage drawn = view->grab().toImage();
        DrawLinesFromCellPictures(true);
        ASSERT_EQ(copied.size(), drawn.size());
        // Every glyph is cut to its cell either way: the same pixels.
        int worst = 0;
        // Finds the largest difference in any colour channel of any pixel, so that a failure
        // reports how far apart the two ways of drawing are and not merely that they differ.
        for (int y = 0; y < copied.height(); ++y)
            for (int x = 0; x < copied.width(); ++x) {
                const QRgb a = copied.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_EQ(worst, 0) << row.name;
    }
    QGuiApplication::styleHints()->setCursorFlashTime(flash);
}
