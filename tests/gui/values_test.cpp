// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CHexFrame.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "app/Placement.h"
#include "doc/CCalvoraDoc.h"
#include "platform/IniFile.h"
#include "platform/MovableBlock.h"
#include "values/CValuesPanel.h"
#include "view/CCalvoraView.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Fixture for the values panel tests. Open comes first: it starts the app on one file, sets m_doc
// and leaves the keyboard focus in the view. Panel() stays null until the panel is first shown, so
// Row, Enter and Sum need PressF9 before them, or a profile with Shown=1. Tests change the view or
// the fields, call Pump so that the panel can catch up, and then compare the panel's text with
// DocumentBytes.
class Values : public AppTest {
protected:
    // The profile text is handed to Start, so a test can begin with stored panel settings. A test
    // may call Open again after Exit; m_doc then points at the new run's document.
    CCalvoraView* Open(const QByteArray& bytes, const QByteArray& profile = {})
    {
        Start({MakeFile("data.bin", bytes)}, profile);
        m_doc = m_app->Documents().at(0);
        CCalvoraView* view = ActiveView();
        SizeView(view, 16, 8);
        FocusView();
        return view;
    }
    // Activates the main window before setting the focus, because QApplication::focusWidget()
    // answers for the active window alone. That matters after a floating panel, a window of its
    // own, was the active one.
    void FocusView()
    {
        QApplication::setActiveWindow(m_app->m_pMainWnd);
        ActiveView()->setFocus();
        Pump();
    }
    CValuesPanel* Panel() const { return m_app->m_pMainWnd->ValuesPanel(); }
    // F9 as the user presses it, wherever the focus is.
    void PressF9()
    {
        // Sends the key to whichever widget has the focus, so the result depends on where the test
        // left it. A focus widget must exist at this point.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        Pump();
    }
    QByteArray Bytes() const { return DocumentBytes(*m_doc); }
    QString Row(ValueRow row) const { return Panel()->Field(row)->text(); }
    // Types into a row's field as the user does: select its text, type, Enter.
    void Enter(ValueRow row, const QString& text)
    {
        QLineEdit* field = Panel()->Field(row);
        field->setFocus();
        // Selects the whole text so that the first typed character replaces the old value instead
        // of being added to it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text) {
            // A key of a keyboard layout beyond ASCII sends its text alone.
            if (c.unicode() < 0x80)
                QTest::keyClick(field, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        // Enter is what hands the text to the panel. Until then the typed text exists in the field
        // alone and the document keeps its bytes.
        QTest::keyClick(field, Qt::Key_Return);
        Pump();
    }
    void WaitForChecksums()
    {
        // Gives up after 4000 waits of 5 ms, about 20 seconds. qWait runs the event loop
        // meanwhile, so timers and queued work go on; a plain sleep would hold them up.
        for (int i = 0; i < 4000 && Panel()->Computing(); ++i)
            QTest::qWait(5);
        Pump();
        // A fatal assertion in a helper returns from the helper, not from the test that called it,
        // so the caller goes on to its own checks after a timeout.
        ASSERT_FALSE(Panel()->Computing());
    }
    QString Sum(DigestKind kind) const { return Panel()->DigestField(kind)->toPlainText(); }
    // Asks the main window for the command's state through the same update call a menu would use.
    // A handler that sets no check state leaves m_checked empty, which counts as unchecked.
    bool Checked(int id) const
    {
        CCmdUI ui(id);
        m_app->m_pMainWnd->UpdateCommand(ui);
        return ui.m_checked.value_or(false);
    }

    // Borrowed from the running app's document list, not owned. Open sets it anew after each
    // start.
    CCalvoraDoc* m_doc = nullptr;
};

TEST_F(Values, F9ShowsThePanelAndHidesItFromWithinTabAndEscapeMoveTheFocus)
{
    CCalvoraView* view = Open("Hello world");
    EXPECT_EQ(Panel(), nullptr) << "nothing of the panel until it is asked for";
    EXPECT_FALSE(Checked(ID_VIEW_VALUES));

    PressF9();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_TRUE(Checked(ID_VIEW_VALUES));
    EXPECT_EQ(QApplication::focusWidget(), Panel()->Field(ValueRow::Binary));

    // The rows in order, then the other controls, and round again.
    QStringList order;
    // Notes the name before each Tab, so order[0] is the field F9 put the focus in. Eight steps
    // more than there are rows carry the walk past the digests.
    for (int i = 0; i < kValueRowCount + 8; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Three slices of the walk are compared. Positions 6 to 9 lie between the first two and
    // position 16 between the last two, and these are left unchecked.
    EXPECT_EQ(order.mid(0, 6), QStringList({"Binary", "Octal", "Int8", "UInt8", "Int16", "UInt16"}));
    EXPECT_EQ(order.mid(10, 6), QStringList({"Float32", "Float64", "UTF-8", "UTF-16", "Unix time", "Selection"}));
    EXPECT_EQ(order.mid(17, 4), QStringList({"CRC-32", "MD5", "SHA-1", "SHA-256"}));

    // The key goes to whichever control the Tab walk ended on, so Escape has to work from there
    // and not just from a value row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_TRUE(Panel()->isVisible());
    // F9 has three outcomes here: a hidden panel is shown and gets the focus, a visible panel
    // without the focus gets it, and a panel that already holds the focus is hidden and the view
    // gets the focus back.
    PressF9();
    EXPECT_TRUE(Panel()->isVisible()) << "from the view, F9 goes to the panel";
    EXPECT_EQ(QApplication::focusWidget(), Panel()->Field(ValueRow::Binary));
    PressF9();
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_FALSE(Checked(ID_VIEW_VALUES));
    EXPECT_EQ(QApplication::focusWidget(), view);

    // A floating panel is a window of its own, and F9 still reaches it.
    PressF9();
    Panel()->setFloating(true);
    // The floating panel must be the active window, or the setFocus below would not make its field
    // the application's focus widget and PressF9 would send the key elsewhere.
    QApplication::setActiveWindow(Panel());
    Panel()->Field(ValueRow::Int8)->setFocus();
    Pump();
    PressF9();
    EXPECT_FALSE(Panel()->isVisible());
}

TEST_F(Values, RowsFollowTheCaretTheSelectionAndTheByteOrder)
{
    // Read at offset 0 in little-endian order, fe ff ff ff is 0xfffffffe, or -2 as Int32, and the
    // first byte alone is 254. The trailing 41 serves the end-of-file check.
    CCalvoraView* view = Open(QByteArray::fromHex("feffffff0100000041"));
    PressF9();
    EXPECT_EQ(Row(ValueRow::Int32), "-2");
    EXPECT_EQ(Row(ValueRow::UInt8), "254");
    EXPECT_EQ(Row(ValueRow::Selection), "none");
    FocusView();
    QTest::keyClick(view, Qt::Key_Right);
    Pump();
    // From offset 1 the bytes are ff ff ff 01, little-endian 0x01ffffff = 33554431.
    EXPECT_EQ(Row(ValueRow::Int32), "33554431");
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    Pump();
    // Anchor 1 and caret 2 select one byte: the byte at the caret end is not part of the
    // selection.
    EXPECT_EQ(Row(ValueRow::Selection), "start 1 (0x1), length 1 (0x1)");
    Panel()->SetOrder(ByteOrder::Big);
    Pump();
    // The rows read from the caret, not from the start of the selection. The caret is at 2, where
    // ff ff 01 00 in big-endian order is 0xffff0100 = -65280; offset 1 would have given -255.
    EXPECT_EQ(Row(ValueRow::Int32), "-65280");
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(Row(ValueRow::UInt8), "65") << "the last byte";
    // The caret is on offset 8 of 9 bytes. One byte is left, enough for UInt8, while Int16 needs
    // two and shows the past-the-end text.
    EXPECT_EQ(Row(ValueRow::Int16), QString::fromUtf8(kPastEnd.data(), kPastEnd.size()));
}

TEST_F(Values, TypedValueWritesItsBytesAsOneChangeThatUndoes)
{
    CCalvoraView* view = Open(QByteArray(8, '\0'));
    PressF9();
    Enter(ValueRow::Int32, "-2");
    EXPECT_EQ(Bytes(), QByteArray::fromHex("feffffff00000000"));
    EXPECT_TRUE(m_doc->IsModified());
    // The four bytes of the Int32 count as a single undo step, not one step a byte.
    EXPECT_EQ(view->m_nUndo, 1);
    EXPECT_EQ(Row(ValueRow::Int32), "-2");
    EXPECT_EQ(Panel()->Message(), "");

    // The editing keys act on the field, not on the document.
    QLineEdit* field = Panel()->Field(ValueRow::UInt16);
    field->setFocus();
    // This stretch types and undoes inside the field without Enter. Alt+Backspace and Ctrl+Z must
    // be taken by the field; if either reached the document, the bytes or the undo count below
    // would differ.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, "4660");
    QTest::keyClick(field, Qt::Key_Backspace, Qt::AltModifier);
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), QByteArray::fromHex("feffffff00000000"));
    EXPECT_EQ(view->m_nUndo, 1);
    // Selecting all makes the outcome independent of what the undo keys above left in the field.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "4660");
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "4660");
    // The copied text replaces itself, since it is still selected, so the field holds 4660 once
    // more when Enter commits it.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Return);
    Pump();
    // 4660 is 0x1234, stored little-endian as 34 12. UInt16 covers two bytes, so the ff ff left by
    // the Int32 stays behind them.
    EXPECT_EQ(Bytes(), QByteArray::fromHex("3412ffff00000000"));
    EXPECT_EQ(view->m_nUndo, 2);

    FocusView();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    // One Ctrl+Z in the view takes back the UInt16 alone, and the next one the Int32.
    EXPECT_EQ(Bytes(), QByteArray::fromHex("feffffff00000000"));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), QByteArray(8, '\0'));
    // Undoing both steps brings the document back to its opened state, so the modified mark has to
    // go as well.
    EXPECT_FALSE(m_doc->IsModified());
    // Ctrl+A means Redo in the view but Select All in a panel field, which is why the focus
    // matters here. Select All in the view is Ctrl+Shift+A.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), QByteArray::fromHex("feffffff00000000")) << "Redo";
    Pump();
    EXPECT_EQ(Row(ValueRow::Int32), "-2");
}

TEST_F(Values, RefusedValueWritesNothingAndSaysWhy)
{
    CCalvoraView* view = Open(QByteArray::fromHex("0102030405"));
    PressF9();
    // The file has 5 bytes, offsets 0 to 4. An Int32 at 2 would need offsets 2 to 5. The euro sign
    // takes 3 bytes in UTF-8, so at 4 it would reach 6. Caret 5 is just behind the last byte,
    // where not even one byte fits.
    struct Case {
        ValueRow row;
        std::int32_t caret;
        const char* text;
        const char* message;
    } cases[] = {
        {ValueRow::Int8, 0, "300", "Int8: Out of range: -128 to 127."},
        {ValueRow::Float32, 0, "one", "Float32: Not a number."},
        {ValueRow::Int32, 2, "7", "Int32: the 4 bytes would run past the end of the file."},
        {ValueRow::Utf8, 4, "\u20ac", "UTF-8: the 3 bytes would run past the end of the file."},
        {ValueRow::UInt8, 5, "7", "UInt8: the byte would run past the end of the file."},  // the caret after Select All
    };
    for (const Case& c : cases) {
        view->MoveCaretTo(c.caret);
        // Lets the panel take up the new caret before Enter types, since the caret decides which
        // bytes the value would cover.
        Pump();
        Enter(c.row, QString::fromUtf8(c.text));
        EXPECT_EQ(Panel()->Message(), c.message) << c.text;
        // A refusal must leave no partial write and no empty undo step, so the bytes and the undo
        // count are both checked after each case.
        EXPECT_EQ(Bytes(), QByteArray::fromHex("0102030405")) << c.text;
        EXPECT_EQ(view->m_nUndo, 0) << c.text;
    }

    // A refused text stays while the user can mend it, never in Copy, and
    // goes when the field is left.
    view->MoveCaretTo(0);
    Pump();
    Enter(ValueRow::Int8, "999");
    EXPECT_EQ(Row(ValueRow::Int8), "999");
    // The copied text comes from the document's value, 1 at offset 0, and not from what the field
    // shows at the moment.
    EXPECT_TRUE(Panel()->CopyText().contains("\nInt8\t1\n")) << Panel()->CopyText().toStdString();
    EXPECT_FALSE(Panel()->CopyText().contains("999"));
    // Tab is one way of leaving the field and FocusView below is another; both must bring the
    // document's value back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(Row(ValueRow::Int8), "1");
    Enter(ValueRow::Int8, "999");
    FocusView();
    EXPECT_EQ(Row(ValueRow::Int8), "1");
    EXPECT_EQ(Bytes(), QByteArray::fromHex("0102030405"));

    // Set directly on the open document, so the panel has to notice the change while it is already
    // shown; Pump gives it the chance.
    m_doc->m_bReadOnly = true;
    Pump();
    EXPECT_TRUE(Panel()->Field(ValueRow::UInt8)->isReadOnly());
    Panel()->Field(ValueRow::UInt8)->setFocus();
    QTest::keyClick(Panel()->Field(ValueRow::UInt8), Qt::Key_Return);
    // A read-only QLineEdit takes no typed text, so the edited mark is set by hand. That way Enter
    // finds a field that claims a change, and the panel must answer with the message instead of
    // writing.
    Panel()->Field(ValueRow::UInt8)->setModified(true);
    QTest::keyClick(Panel()->Field(ValueRow::UInt8), Qt::Key_Return);
    EXPECT_EQ(Panel()->Message(), "The file is read-only.");
    EXPECT_EQ(Bytes(), QByteArray::fromHex("0102030405"));
}

TEST_F(Values, ChecksumsOfTheSelectionOrTheWholeFileAndCopy)
{
    CCalvoraView* view = Open("abcdef");
    PressF9();
    WaitForChecksums();
    // From Python's zlib.crc32 and hashlib.
    EXPECT_EQ(Sum(DigestKind::Crc32), "4b8e39ef");
    EXPECT_EQ(Sum(DigestKind::Md5), "e80b5017098950fc58aad83c8c14978e");
    EXPECT_EQ(Sum(DigestKind::Sha1), "1f8ac10f23c5b5bc1167bda84b833e5c057a77d2");
    EXPECT_EQ(Sum(DigestKind::Sha256), "bef57ec7f53a6d40beb640a780a639c83bc29ac8a9816f1fc6c5c6dcd93c4721");

    // Selects offsets 2 and 3, the text "cd", by setting the view's fields directly. The caret at
    // 4 is outside the selection.
    view->m_lAnchor = 2;
    view->m_lCaret = 4;
    Pump();
    WaitForChecksums();
    EXPECT_EQ(Sum(DigestKind::Crc32), "45d68fda");
    EXPECT_EQ(Sum(DigestKind::Sha256), "21e721c35a5823fdb452fa2f9f0a612c74fb952e06927489c6b27a43b817bed4");

    QTest::mouseClick(Panel()->CopyButton(), Qt::LeftButton);
    const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    // The rows are read at the caret even with a selection: offset 4 holds "ef", 65 66, which is
    // 0x6665 = 26213 in little-endian order. The MD5 below covers the selected "cd" instead.
    EXPECT_TRUE(lines.contains("Int16\t26213")) << lines.join('|').toStdString();
    EXPECT_TRUE(lines.contains("Selection\tstart 2 (0x2), length 2 (0x2)"));
    EXPECT_TRUE(lines.contains("MD5\t6865aeb3a9ed28f9a79ec454b259e5d0"));
    // A copied line is a name, one tab and a value, so a value containing a tab would break the
    // two columns.
    for (const QString& line : lines)
        EXPECT_EQ(line.count('\t'), 1) << line.toStdString();
}

TEST_F(Values, HeadingRowsAndDigestsDescribeTheSameBytes)
{
    CCalvoraView* view = Open("abcdef");
    PressF9();
    WaitForChecksums();
    FocusView();
    // Ctrl+Shift+A is Select All in the view; plain Ctrl+A would be Redo.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    Pump();
    EXPECT_EQ(Row(ValueRow::Selection), "start 0 (0x0), length 6 (0x6)");
    EXPECT_EQ(Panel()->Heading(), "Checksums of the selection, 6 bytes");
    // Without Shift the key ends the selection, so the heading and the digests go back to the
    // whole file.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(Row(ValueRow::Selection), "none");
    EXPECT_EQ(Panel()->Heading(), "Checksums of the whole file, 6 bytes");
    // No wait comes before this check: the selection and the whole file are the same six bytes,
    // and the digest must be in place after a single Pump.
    EXPECT_EQ(Sum(DigestKind::Crc32), "4b8e39ef");
}

TEST_F(Values, EveryFieldIsNamedAfterItsRow)
{
    Open("ab");
    PressF9();
    // Reads the name that assistive technology is given, which need not match the label drawn
    // beside the field. The widget must have an accessible interface, as the result is used
    // unchecked.
    const auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    for (int i = 0; i < kValueRowCount; ++i)
        EXPECT_EQ(name(Panel()->Field(static_cast<ValueRow>(i))), RowName(static_cast<ValueRow>(i)));
    for (const DigestKind kind : {DigestKind::Crc32, DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256})
        EXPECT_EQ(name(Panel()->DigestField(kind)), DigestName(kind));
    EXPECT_EQ(name(Panel()->findChild<QProgressBar*>()), "Checksum progress");
}

// Run at scale 1 and 2 (see the build): the panel keeps to a third of the
// default window, shows every row and digest without scrolling, and the
// document window shrinks to the space left beside it.
TEST_F(Values, CompactPanelBesideTheDocumentWindowsAtTheDefaultSize)
{
    Open(QByteArray(64, 'x'));
    CMainFrame* frame = m_app->m_pMainWnd;
    frame->resize(1024, 720);
    Pump();
    QMdiSubWindow* window = frame->MdiArea()->subWindowList().at(0);
    // Set before the panel opens. In a frame 1024 px wide, 900 px leaves at most 124 px, so a
    // wider panel forces this window to shrink.
    window->setGeometry(0, 0, 900, 400);
    PressF9();
    Pump();
    // Integer division: the limit is 341 px.
    EXPECT_LE(Panel()->width(), 1024 / 3);
    auto* scroll = qobject_cast<QScrollArea*>(Panel()->widget());
    ASSERT_NE(scroll, nullptr);
    // A maximum of 0 means the content is no higher than the viewport, so there is nothing to
    // scroll.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "panel " << Panel()->height() << " px high";
    const QRect shown = scroll->viewport()->rect();
    std::vector<QWidget*> fields;
    for (int i = 0; i < kValueRowCount; ++i)
        fields.push_back(Panel()->Field(static_cast<ValueRow>(i)));
    for (const DigestKind kind : {DigestKind::Crc32, DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256})
        fields.push_back(Panel()->DigestField(kind));
    for (QWidget* field : fields) {
        // Field positions are relative to their own parents, so they are mapped to the viewport
        // first. contains() then asks for the whole rectangle, not just an overlap.
        const QRect r(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
        EXPECT_TRUE(shown.contains(r)) << field->objectName().toStdString();
    }
    // Every digest shows whole: no line of its text is out of sight.
    WaitForChecksums();
    for (const DigestKind kind : {DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256}) {
        QPlainTextEdit* field = Panel()->DigestField(kind);
        EXPECT_EQ(field->verticalScrollBar()->maximum(), 0) << DigestName(kind);
    }
    // A subwindow's geometry is in the coordinates of the area's viewport, so the two rectangles
    // compare directly.
    EXPECT_TRUE(frame->MdiArea()->viewport()->rect().contains(window->geometry()))
        << window->width() << " px wide beside the panel";
}

TEST_F(Values, StoredFloatingPlaceIsFittedToTheScreen)
{
    // Three bad places: a size far beyond the screen with no position, a position far off to the
    // upper left, and one far off to the right with a reasonable top.
    const std::string profiles[] = {
        "[Values]\nShown=1\nFloating=1\nWidth=100000\nHeight=100000\n",
        "[Values]\nShown=1\nFloating=1\nLeft=-1000000\nTop=-1000000\nWidth=300\nHeight=400\n",
        "[Values]\nShown=1\nFloating=1\nLeft=1000000\nTop=20\nWidth=300\nHeight=400\n",
    };
    for (const std::string& profile : profiles) {
        Open("ab", QByteArray::fromStdString(profile));
        ASSERT_NE(Panel(), nullptr) << profile;
        EXPECT_TRUE(Panel()->isFloating()) << profile;
        // Measured on the screen the panel ended up on, without the space taken by task bars and
        // the like.
        const QRect area = Panel()->screen()->availableGeometry();
        const QRect frame = Panel()->frameGeometry();
        // As the main window's place: no larger than the area, its caption on it.
        const std::string where = profile + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) +
                                  " at " + std::to_string(frame.x()) + "," + std::to_string(frame.y());
        EXPECT_LE(frame.width(), area.width()) << where;
        EXPECT_LE(frame.height(), area.height()) << where;
        EXPECT_GE(frame.top(), area.top()) << where;
        EXPECT_LE(frame.top() + kMinVisible, area.bottom()) << where;
        // The intersection with the screen area has to be at least kMinVisible wide, so part of
        // the caption can still be grabbed to drag the panel back.
        EXPECT_GE((frame & area).width(), kMinVisible) << where;
        // Ends this run so that the next profile is read by a fresh start.
        Exit();
    }
}

TEST_F(Values, AChangeToTheBytesCancelsAndRestartsTheChecksums)
{
    // 24 << 20 is 25,165,824 bytes, large enough that opening the panel starts no computation by
    // itself.
    const QByteArray big(24 << 20, 'x');
    CCalvoraView* view = Open(big);
    PressF9();
    EXPECT_FALSE(Panel()->Computing()) << "a large file waits for Compute";
    EXPECT_TRUE(Panel()->ComputeButton()->isEnabled());
    EXPECT_EQ(Sum(DigestKind::Sha256), "");

    QTest::mouseClick(Panel()->ComputeButton(), Qt::LeftButton);
    ASSERT_TRUE(Panel()->Computing());
    // No event runs between the click and the typing, so the digests are half-way.
    FocusView();
    // Four hex digits overwrite the first two bytes, 78 78, with 41 42 while the digests are under
    // way.
    QTest::keyClicks(view, "4142");
    ASSERT_NE(Bytes(), big);
    WaitForChecksums();
    // Compared with a hash over the bytes as they are now. A computation that went on across the
    // edit would have mixed old and new data and given another value.
    EXPECT_EQ(Sum(DigestKind::Sha256), QCryptographicHash::hash(Bytes(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(Sum(DigestKind::Md5), QCryptographicHash::hash(Bytes(), QCryptographicHash::Md5).toHex());
    // A change of the file's length keeps the whole file wanted, too.
    ASSERT_TRUE(view->InsertData(0, 1, 0x41, true));
    Pump();
    // Computing runs again after one Pump and without a second click, so the earlier request for
    // the whole file outlives the change of length.
    EXPECT_TRUE(Panel()->Computing());
    WaitForChecksums();
    EXPECT_EQ(Sum(DigestKind::Sha256), QCryptographicHash::hash(Bytes(), QCryptographicHash::Sha256).toHex());

    view->m_lAnchor = 0;
    // Selects the first 3 MiB, a different range, which again waits for Compute.
    view->m_lCaret = 3 << 20;
    Pump();
    QTest::mouseClick(Panel()->ComputeButton(), Qt::LeftButton);
    ASSERT_TRUE(Panel()->Computing());
    QTest::mouseClick(Panel()->StopButton(), Qt::LeftButton);
    EXPECT_FALSE(Panel()->Computing());
    // Stopping leaves the digest empty rather than showing a partial result or the one of the
    // earlier range.
    EXPECT_EQ(Sum(DigestKind::Sha256), "");
    EXPECT_TRUE(Panel()->ComputeButton()->isEnabled());
}

TEST_F(Values, PanelSettingsLiveInASectionOfTheirOwn)
{
    Open("ab");
    Exit();
    // Value gives an optional; an empty one means the key is not in the file, which differs from a
    // stored "0".
    EXPECT_FALSE(IniFile::Load(CCalvoraApp::ProfilePath().toStdString()).Value("Values", "Shown"))
        << "a profile stays as it was until the panel is used";

    Open("ab", "[Values]\nShown=1\nBig endian=1\n");
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Panel()->Order(), ByteOrder::Big);
    EXPECT_EQ(m_app->m_pMainWnd->dockWidgetArea(Panel()), Qt::RightDockWidgetArea);
    // "ab" is 61 62, in big-endian order 0x6162 = 24930, so the stored order has already reached
    // the rows.
    EXPECT_EQ(Row(ValueRow::Int16), "24930");
    Panel()->SetOrder(ByteOrder::Little);
    Panel()->hide();
    Exit();
    // Loaded after Exit, when the settings have been written.
    const IniFile profile = IniFile::Load(CCalvoraApp::ProfilePath().toStdString());
    EXPECT_EQ(profile.Value("Values", "Shown"), "0");
    // This key was in the profile, so going back to the default rewrites it as 0. Area was not in
    // it and still has its default, so it stays out.
    EXPECT_EQ(profile.Value("Values", "Big endian"), "0");
    EXPECT_FALSE(profile.Value("Values", "Area")) << "a key still at its default is not added";
}

} // namespace
