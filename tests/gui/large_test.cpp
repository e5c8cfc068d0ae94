// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "dialogs/CJumpDlg.h"
#include "doc/CCalvoraDoc.h"
#include "search/CFindDlg.h"
#include "view/CCalvoraView.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <cstdint>
#include <map>
#include <unistd.h>

namespace {

// k2G is one more than a signed 32-bit number holds and k4G one more than an unsigned one, so an
// offset cut to 32 bits shows up around them. The 1 is widened before the shift, which would not
// fit in an int.
constexpr std::int64_t k2G = std::int64_t{1} << 31;
constexpr std::int64_t k4G = std::int64_t{1} << 32;

// Bytes written into a sparse file: its other bytes read as zeros.
using Markers = std::map<std::int64_t, QByteArray>;

// Puts a marker across each power of two from 2^30 that lies below the size, and END! on the last
// four bytes. For 2^30 the text is PW40000000! and starts three bytes early, so PW4 lies before
// the boundary and the rest after it. Each text names its own power, so bytes read from a wrong
// offset do not match.
Markers MarkersFor(std::int64_t size)
{
    Markers m;
    for (std::int64_t power = std::int64_t{1} << 30; power < size; power <<= 1)
        m[power - 3] = "PW" + QByteArray::number(power, 16) + "!";
    m[size - 4] = "END!";
    return m;
}

// Tests on sparse files of 2 GiB and more, which take little disk space where the file system
// keeps holes. OpenSparse makes and opens the file, Jump and Find drive the real dialogs, and At
// reads back what the document holds.
class Large : public AppTest {
protected:
    QString MakeSparse(const QString& name, std::int64_t size, const Markers& markers)
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The full size is set first and only the markers are written after it, so the rest stays
        // a hole.
        EXPECT_TRUE(file.resize(size));
        for (const auto& [at, bytes] : markers) {
            file.seek(at);
            // A marker is cut at the end of the file, since writing past it would make the file
            // larger than the size under test.
            file.write(bytes.left(static_cast<qsizetype>(std::min<std::int64_t>(bytes.size(), size - at))));
        }
        return Path(name);
    }

    // Every call writes the same big.bin anew, so a test that loops closes the earlier document
    // first. An empty marker map means the standard markers. The result is null when no view came
    // up.
    CCalvoraView* OpenSparse(std::int64_t size, const Markers& markers = {})
    {
        m_path = MakeSparse("big.bin", size, markers.empty() ? MarkersFor(size) : markers);
        // With the application running the file is opened in it; otherwise the application starts
        // with the file as its argument.
        if (m_app)
            m_app->OpenDocumentFile(m_path);
        else
            Start({m_path});
        Pump();
        CCalvoraView* view = ActiveView();
        if (view)
            SizeView(view, 16, 10);
        return view;
    }

    // Reads through the active document's store, so unsaved changes are included. Tests that need
    // the bytes on disk open the file themselves.
    QByteArray At(std::int64_t offset, std::int64_t length) const
    {
        QByteArray out(static_cast<qsizetype>(length), '\0');
        ActiveView()->GetDocument()->m_hData.Read(
            offset, {reinterpret_cast<std::uint8_t*>(out.data()), static_cast<std::size_t>(length)});
        return out;
    }

    // The handler has to be in place before the command runs, because the dialog is filled in and
    // closed while ExecuteCommand is still at work.
    void Jump(const QString& text)
    {
        m_nextDialog = [=](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("offset"))->setText(text);
            for (QPushButton* b : dialog.findChildren<QPushButton*>())
                if (b->text() == "OK")
                    b->click();
            return dialog.result();
        };
        m_app->m_pMainWnd->ExecuteCommand(ID_JUMP);
    }

    void Find(const QString& text, bool up = false)
    {
        m_nextDialog = [=](QDialog& dialog) {
            auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("1000"));
            // Selecting everything first makes the insert replace any text already in the field.
            field->selectAll();
            field->insert(text);
            if (up)
                dialog.findChild<QRadioButton*>(QStringLiteral("1007"))->click();
            dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
            return dialog.result();
        };
        m_app->m_pMainWnd->ExecuteCommand(ID_FIND);
    }

    QString m_path;
};

TEST_F(Large, FilesOf2GiBAndMoreOpenAtOnceAndShowTheirBytesWhereTheyLie)
{
    Start();
    // The first size is the largest that is not handled as large and the second the smallest that
    // is. The third has an incomplete last line, and the fourth lies far beyond 32 bits.
    for (const std::int64_t size : {k2G - 1, k2G, k4G + 17, std::int64_t{1} << 36}) {
        CCalvoraView* view = OpenSparse(size);
        ASSERT_NE(view, nullptr) << size;
        CCalvoraDoc* doc = view->GetDocument();
        EXPECT_EQ(doc->m_lSize, size);
        EXPECT_EQ(doc->m_hData.IsLarge(), size > k2G - 1) << size;
        for (const auto& [at, bytes] : MarkersFor(size))
            EXPECT_EQ(At(at, bytes.size()), bytes) << size << " at " << at;
        view->grab();  // the first lines paint

        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(view->m_lCaret, size - 1) << size;
        const int b = view->m_nBytesPerLine;
        // The top line is counted from the number of full lines. At 16 bytes a line, 2^32 + 17
        // bytes have 2^28 + 1 full lines, so the top is 2^32, one line above the last, which
        // starts at 2^32 + 16.
        EXPECT_EQ(view->m_lTop, (size / b - 1) * b) << size;
        view->grab();
        m_app->CloseDocument(doc);
        if (size == k2G - 1)
            QFile::remove(m_path);  // the one that is not sparse on every file system
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(Large, TheScrollBarReachesEveryLineAndItsArrowsMoveOne)
{
    Start();
    for (const std::int64_t size : {k4G + 17, std::int64_t{1} << 36}) {
        CCalvoraView* view = OpenSparse(size);
        ASSERT_NE(view, nullptr);
        QScrollBar* bar = view->ScrollBar();
        ASSERT_NE(bar, nullptr);
        const int b = view->m_nBytesPerLine;
        // While the slider is down Qt reports a new position as a drag, and letting go reports the
        // release, so the view sees what it would see from the mouse.
        const auto drag = [&](int to) {
            bar->setSliderDown(true);
            bar->setSliderPosition(to);
            bar->setSliderDown(false);
        };
        drag(bar->maximum());
        // (size - 1) / b * b is the start of the line holding the last byte: 2^32 + 16 for the
        // smaller file at 16 bytes a line. The thumb goes further than Ctrl+End, which leaves a
        // line above it in that file.
        EXPECT_EQ(view->m_lTop, (size - 1) / b * b) << size << ": the thumb at the end shows the last line";
        drag(bar->maximum() / 2);
        // 2^36 bytes at 16 a line are 2^32 lines, more than the bar's int range can number, so the
        // middle is only required to be within two lines.
        EXPECT_NEAR(static_cast<double>(view->m_lTop), static_cast<double>(size / 2), 2.0 * b) << size;
        drag(0);
        EXPECT_EQ(view->m_lTop, 0) << size;
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(view->m_lTop, b) << size << ": one arrow step, one line";
        // An arrow step must move exactly one line even where one bar position stands for many
        // lines, and the value must still leave 0.
        EXPECT_EQ(bar->value(), 1) << size;
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_EQ(view->m_lTop, 0) << size;
        // The Down key past the last line shown scrolls by one line too.
        for (int i = 0; i < 50 && view->m_lTop == 0; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        // The loop stops at the first scroll, and the limit of 50 keys ends it when the view never
        // scrolls.
        EXPECT_EQ(view->m_lTop, b) << size;
        m_app->CloseDocument(view->GetDocument());
    }
}

TEST_F(Large, JumpReachesOffsetsPast2And4GiBAndRefusesWhatLiesPastTheEnd)
{
    CCalvoraView* view = OpenSparse(k4G + 17);
    // The status panes: as many digits as the last offset, 0x100000010 and 4294967312, needs.
    const struct Row {
        const char* text;
        std::int64_t caret;  // 7: left where it was
        const char* hexPane;
        const char* offsetPane;
    } rows[] = {
        {"2147483648", k2G, "080000000h", "2147483648"},
        {"0x80000000", k2G, "080000000h", "2147483648"},
        {"0x100000010", k4G + 16, "100000010h", "4294967312"},
        {"4294967312", k4G + 16, "100000010h", "4294967312"},
        {"0x100000011", 7, "000000007h", "0000000007"},
        {"0x300000010", 7, "000000007h", "0000000007"},
        {"99999999999999999999", 7, "000000007h", "0000000007"},
    };
    // The refused rows are each wrong in their own way: 0x100000011 equals the size, one past the
    // last offset; 0x300000010 would become the valid 0x10 if cut to 32 bits; and the row of nines
    // does not fit in 64 bits.
    for (const Row& row : rows) {
        view->m_lTop = 0;
        // Every row starts from offset 7, so a refused jump is seen by the caret still being there
        // and not where the previous row left it.
        view->MoveCaretTo(7);
        Jump(row.text);
        EXPECT_EQ(view->m_lCaret, row.caret) << row.text;
        CCmdUI hex(0);
        view->OnUpdateIndicatorHexOffset(&hex);
        EXPECT_EQ(hex.m_text, row.hexPane) << row.text;
        CCmdUI offset(0);
        view->OnUpdateIndicatorOffset(&offset);
        EXPECT_EQ(offset.m_text, row.offsetPane) << row.text;
        if (row.caret != 7) {
            // The target must be among the ten lines that the view was sized for.
            EXPECT_TRUE(view->m_lTop <= row.caret && row.caret < view->m_lTop + 10 * view->m_nBytesPerLine) << row.text;
        }
    }
}

TEST_F(Large, FindReadsInPiecesAndFindsMatchesAcrossThem)
{
    // Across the search's 64 MiB windows, and the store's 4 MiB pieces, past 4 GiB.
    const std::int64_t window = k4G + (std::int64_t{64} << 20);
    // Both matches lie across a boundary: at window - 2 the boundary falls between NE and EDLE,
    // and at piece - 5 between NEEDL and E. The lower-case needle comes before both, so a search
    // that ignored case would stop there first.
    const std::int64_t piece = k4G + (std::int64_t{68} << 20);
    Markers markers = {{window - 2, "NEEDLE"}, {piece - 5, "NEEDLE"}, {k4G + 1000, "needle"}};
    CCalvoraView* view = OpenSparse(k4G + (std::int64_t{80} << 20), markers);
    view->MoveCaretTo(k4G);
    Find("NEEDLE");
    EXPECT_EQ(view->m_lCaret, window - 2);
    m_app->m_pMainWnd->ExecuteCommand(ID_FIND_NEXT);
    EXPECT_EQ(view->m_lCaret, piece - 5);
    // From the last byte upwards the matches come in reverse order, and Find Next has to keep that
    // direction.
    view->MoveCaretTo(view->GetDocument()->m_lSize - 1);
    Find("NEEDLE", true);
    EXPECT_EQ(view->m_lCaret, piece - 5);
    m_app->m_pMainWnd->ExecuteCommand(ID_FIND_NEXT);
    EXPECT_EQ(view->m_lCaret, window - 2);
}

TEST_F(Large, OverwritesUndoAndRedoLieOverTheFileUntilSaved)
{
    CCalvoraView* view = OpenSparse(k4G + 17);
    CCalvoraDoc* doc = view->GetDocument();
    // These are the last three bytes of the file, N, D and ! from the END! marker.
    const QByteArray before = At(k4G + 14, 3);
    Jump("0x100000010");
    QTest::keyClicks(view, "ab");
    // Each digit moves the byte up by four bits: '!' is 0x21, 'a' makes it 0x1A and 'b' makes it
    // 0xAB. On the last byte there is no further offset to go to, so the Z below lands on this
    // byte too.
    EXPECT_EQ(At(k4G + 14, 3), before.left(2) + "\xAB");
    view->m_bAsciiColumn = true;
    QTest::keyClicks(view, "Z");
    EXPECT_EQ(At(k4G + 16, 1), "Z");
    EXPECT_TRUE(doc->IsModified());
    // The file itself is untouched.
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    file.seek(k4G + 16);
    EXPECT_EQ(file.read(1), before.mid(2));

    m_app->m_pMainWnd->ExecuteCommand(ID_EDIT_UNDO);
    EXPECT_EQ(At(k4G + 16, 1), "\xAB");
    // The first undo took back the Z. This one takes back both hex digits together, which returns
    // the document to its unmodified state.
    m_app->m_pMainWnd->ExecuteCommand(ID_EDIT_UNDO);
    EXPECT_EQ(At(k4G + 14, 3), before);
    EXPECT_FALSE(doc->IsModified());
    m_app->m_pMainWnd->ExecuteCommand(ID_REDO);
    EXPECT_EQ(At(k4G + 16, 1), "\xAB");

    // The redo left the document modified, so No is queued as the answer should closing it ask
    // about saving.
    m_answers = {MbResult::No};
}

// Save in place, with the backup by copy, and Save As: the bytes compared
// with the file, every other byte and the size kept.
TEST_F(Large, SaveWritesTheChangedBytesAndKeepsEveryOtherByteAndTheSize)
{
    struct Case {
        const char* name;
        bool backup;
        bool saveAs;
    };
    for (const Case& c : {Case{"in place", false, false}, Case{"with backup", true, false},
                          Case{"save as", false, true}}) {
        SCOPED_TRACE(c.name);
        const Markers markers = MarkersFor(k4G + 17);
        CCalvoraView* view = OpenSparse(k4G + 17, markers);
        CCalvoraDoc* doc = view->GetDocument();
        m_app->m_bBackup = c.backup;
        // Cleared so that an earlier backup cannot count as done for this save.
        doc->m_bBackupDone = false;
        Jump("0x100000010");
        QTest::keyClicks(view, "ab");
        // 0x3FFFFFFD is 2^30 - 3, where the first marker begins, so the two zeros replace its P.
        // The two changes lie more than 3 GiB apart.
        Jump("0x3FFFFFFD");
        QTest::keyClicks(view, "00");
        const QString target = c.saveAs ? Path("copy.bin") : m_path;
        ASSERT_TRUE(c.saveAs ? doc->DoSave(target) : doc->DoFileSave());
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(doc->GetPathName(), target);

        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.size(), k4G + 17);
        Markers expected = markers;
        expected[(std::int64_t{1} << 30) - 3][0] = '\0';
        expected[k4G + 13] = "END\xAB";
        for (const auto& [at, bytes] : expected) {
            file.seek(at);
            EXPECT_EQ(file.read(bytes.size()), bytes) << at;
        }
        // The marker at 2^32 - 3 is 12 bytes long and ends at 2^32 + 8, and END! starts at 2^32 +
        // 13. These three bytes between them were never written and must still be zero.
        file.seek(k4G + 10);
        EXPECT_EQ(file.read(3), QByteArray(3, '\0'));
        if (c.backup) {
            QFile backup(Path("BIG.BAK"));
            ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
            EXPECT_EQ(backup.size(), k4G + 17);
            backup.seek(k4G + 16);
            // The backup must hold the bytes from before the edits at both changed places.
            EXPECT_EQ(backup.read(1), "!");
            backup.seek((std::int64_t{1} << 30) - 3);
            EXPECT_EQ(backup.read(1), "P");
        }
        // The document reads the saved file: no change held over it.
        EXPECT_EQ(At(k4G + 16, 1), "\xAB");
        int changes = 0;
        doc->m_hData.ForEachChange([&](std::int64_t, std::span<const std::uint8_t>) { ++changes; });
        EXPECT_EQ(changes, 0);
        // After Save As the document must read from the new file, not go on using the one it was
        // opened from.
        EXPECT_EQ(doc->m_hData.Source()->Path(), QFile::encodeName(target).toStdString());
        m_app->m_pMainWnd->ExecuteCommand(ID_FILE_CLOSE);
        // Removed so that the next case cannot find a backup or a copy left by this one.
        QFile::remove(Path("BIG.BAK"));
        QFile::remove(Path("copy.bin"));
    }
}

TEST_F(Large, CommandsThatChangeTheLengthAreRefusedAndChangeNothing)
{
    CCalvoraView* view = OpenSparse(k2G);
    CCalvoraDoc* doc = view->GetDocument();
    const QByteArray before = At(k2G - 3, 3);
    // Runs one command with the selection and the message list set up afresh, then checks that
    // there was one message and no change to size, bytes or modified flag. The ASSERT leaves only
    // this lambda, so the commands after a failed one still run.
    const auto refused = [&](const char* name, const std::function<void()>& command) {
        view->MoveCaretTo(k2G - 3);
        // An anchor one byte past the caret gives delete and cut a selection to work on, so they
        // cannot pass merely for want of one.
        view->m_lAnchor = k2G - 2;
        m_boxes.clear();
        command();
        Pump();
        ASSERT_EQ(m_boxes.size(), 1u) << name;
        // 2147483647 is k2G - 1, the largest size at which the length may still change.
        EXPECT_TRUE(m_boxes[0].text.contains("2147483647")) << name;
        EXPECT_EQ(doc->m_lSize, k2G) << name;
        EXPECT_EQ(At(k2G - 3, 3), before) << name;
        EXPECT_FALSE(doc->IsModified()) << name;
    };
    refused("insert typing", [&] { QTest::keyClick(view, Qt::Key_Insert); });
    // The refused key must leave the view in overwrite mode, not just show the message.
    EXPECT_FALSE(view->m_bInsertMode);
    refused("delete", [&] { QTest::keyClick(view, Qt::Key_Delete); });
    refused("insert bytes", [&] { m_app->m_pMainWnd->ExecuteCommand(ID_INSERT_BYTES); });
    refused("delete bytes", [&] { m_app->m_pMainWnd->ExecuteCommand(ID_DELETE_BYTES); });
    refused("cut", [&] { m_app->m_pMainWnd->ExecuteCommand(ID_EDIT_CUT); });
    refused("paste", [&] { m_app->m_pMainWnd->ExecuteCommand(ID_EDIT_PASTE); });
}

TEST_F(Large, AFileCutShortByAnotherProgramShowsItsLostBytesAsGone)
{
    CCalvoraView* view = OpenSparse(k4G + 17);
    CCalvoraDoc* doc = view->GetDocument();
    // The file shrinks to 100 bytes behind the open document, which still counts on 2^32 + 17.
    ASSERT_EQ(truncate(QFile::encodeName(m_path).constData(), 100), 0);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    view->grab();
    EXPECT_EQ(At(k4G, 17), QByteArray(17, '\0'));
    // Lost bytes read as zeros just as a hole does, so Gone() is what tells the two apart.
    EXPECT_TRUE(doc->m_hData.Gone());
    Pump();
    ASSERT_EQ(m_boxes.size(), 1u) << "told once";
    EXPECT_TRUE(m_boxes[0].text.contains("are gone")) << m_boxes[0].text.toStdString();
    view->MoveCaretTo(0);
    Find("END!");
    // END! was in the part cut off, so the search finds nothing and the caret stays where it was.
    EXPECT_EQ(view->m_lCaret, 0);
    view->grab();
    Pump();
    EXPECT_EQ(m_boxes.size(), 1u) << "told once only";
    // And grown again past where it was.
    ASSERT_EQ(truncate(QFile::encodeName(m_path).constData(), k4G + 100), 0);
    view->grab();
    // The file is now longer than at opening, yet the document keeps the size it was opened with.
    EXPECT_EQ(doc->m_lSize, k4G + 17);
    m_answers = {MbResult::No};
}

} // namespace
