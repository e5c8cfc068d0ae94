// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CHexFrame.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "search/CFindDlg.h"
#include "search/CReplaceDlg.h"
#include "search/FindPattern.h"
#include "search/SearchBars.h"
#include "view/CCalvoraView.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <array>
#include <random>
#include <tuple>

namespace {

// Drives the Find and Replace dialogs, their step bars and Replace all through real widgets on
// temporary files, then compares the document bytes, the selection and the undo history with
// expected values. A test first queues a handler for the next modal dialog, then executes the menu
// command that opens it; an accepted dialog that finds a match leaves a bar, whose buttons the
// test presses. Widgets are looked up by control id, which is their object name in decimal. The
// dialog objects and bar pointers are globals, so the fixture resets the dialogs before a test.
// The last test runs Replace all by two routes on random data and demands the same end state from
// both.
QLineEdit* Field(QDialog& dialog, int id) { return dialog.findChild<QLineEdit*>(QString::number(id)); }

// Puts a text into a field as a paste over all it held does.
void Type(QDialog& dialog, int id, const QString& keys)
{
    // Selecting everything first makes the insertion or the Delete key replace the old content
    // instead of adding to it.
    QLineEdit* edit = Field(dialog, id);
    edit->selectAll();
    if (keys.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        edit->insert(keys);
}

// click() runs the connected slots before it returns, so the effect can be checked on the next
// line, apart from work the program posts for later. The id must belong to a button of the parent,
// since the lookup result is used directly.
void Press(QWidget& parent, int id) { parent.findChild<QPushButton*>(QString::number(id))->click(); }

// If OK is refused, the dialog's result stays what it was, so a return value other than Accepted
// means the dialog is still open.
int PressOk(QDialog& dialog)
{
    Press(dialog, 1);
    return dialog.result();
}

struct Entry {
    int field;  // control id of the field typed into
    QString keys;
};

} // namespace

class Search : public AppTest {
protected:
    // The two dialog objects keep their patterns and options between openings, for as long as the
    // process runs. Fresh ones stop a test from starting with the pattern or the Ignore case
    // setting of the test before.
    void SetUp() override
    {
        AppTest::SetUp();
        g_findDlg = CFindDlg();
        g_replaceDlg = CReplaceDlg();
    }

    // The first call starts the program with the file on its command line; later calls add a
    // window to the running program. Events are pumped before the active view is read, so a test
    // can open several files and keep a view of each.
    CCalvoraView* Open(const QByteArray& bytes, const QString& name = QStringLiteral("data.bin"))
    {
        const QString path = MakeFile(name, bytes);
        if (m_app)
            m_app->OpenDocumentFile(path);
        else
            Start({path});
        Pump();
        return ActiveView();
    }

    // The next modal dialog gets these entries, Up when asked, and OK.
    void Answer(std::vector<Entry> entries, bool up = false, bool ignoreCase = false)
    {
        // The captures are copies because the handler runs later, when the command opens the
        // dialog and the arguments of Answer are gone.
        m_nextDialog = [=](QDialog& dialog) {
            for (const Entry& e : entries)
                Type(dialog, e.field, e.keys);
            // Only Up needs a click: the Find dialog comes up with Down selected at each opening,
            // as the first test checks.
            if (up)
                dialog.findChild<QRadioButton*>(QStringLiteral("1007"))->click();
            // The box is set either way, because the dialog remembers Ignore case from the opening
            // before.
            dialog.findChild<QCheckBox*>(QStringLiteral("1022"))->setChecked(ignoreCase);
            return PressOk(dialog);
        };
    }

    void Find(const QString& text, bool up = false, bool ignoreCase = false)
    {
        Answer({{1000, text}}, up, ignoreCase);
        ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FIND));
        // A handler is used up by the dialog it answers, so one still set here means that no
        // dialog came. ASSERT leaves only this helper; the calling test goes on.
        ASSERT_FALSE(m_nextDialog) << "the Find dialog did not open";
    }

    // Accepting the dialog replaces nothing yet: it selects the first match and shows the bar,
    // whose buttons 1014 (one step) and 1015 (all) do the work.
    void Replace(const QString& find, const QString& replace, bool up = false)
    {
        Answer({{1002, find}, {1004, replace}}, up);
        m_answers = {MbResult::Yes};  // a length warning, if any
        ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_REPLACE));
        ASSERT_FALSE(m_nextDialog) << "the Replace dialog did not open";
    }

    // Caret first, then anchor, both inclusive offsets: a three-byte match found at 5 gives (5,
    // 7). An anchor of -1 means that nothing is selected.
    static std::pair<std::int32_t, std::int32_t> Selection(CCalvoraView* view)
    {
        return {view->m_lCaret, view->m_lAnchor};
    }

    // Without an argument this reads the first open document, so a test that has opened several
    // must pass the one it means.
    QByteArray Bytes(CCalvoraDoc* doc = nullptr) const
    {
        if (!doc)
            doc = m_app->Documents().at(0);
        return DocumentBytes(*doc);
    }
};

TEST_F(Search, TextAndHexFieldsStayInStepAndKeepTheirTextsBetweenOpenings)
{
    CCalvoraView* view = Open("....");
    struct Case {
        int field;
        QString keys;
        QString text;
        QString hex;
    };
    // Each row types into one field and states what both then show; 1000 is the text field and
    // 1001 the hex field. Hex is respaced in capitals, so "4a4b" becomes "4A 4B". A lone digit
    // makes no byte yet, and input stops at the first character that is no hex digit, leaving "41
    // " of "41 G2". A zero byte shows as a dot, and a character without a one-byte code is
    // dropped.
    const Case cases[] = {
        {1000, "AB", "AB", "41 42"},
        {1001, "4a4b", "JK", "4A 4B"},
        {1001, "4", "", "4"},
        {1001, "41 G2", "A", "41 "},
        {1001, "00", ".", "00"},
        {1000, QString::fromUtf8("a\u0416\u00e9"), QString::fromUtf8("a\u00e9"), "61 E9"},
        {1000, "", "", ""},
    };
    m_nextDialog = [&](QDialog& dialog) {
        for (const Case& c : cases) {
            Type(dialog, c.field, c.keys);
            EXPECT_EQ(Field(dialog, 1000)->text(), c.text) << c.keys.toStdString();
            EXPECT_EQ(Field(dialog, 1001)->text(), c.hex) << c.keys.toStdString();
        }
        // Cancel keeps what the last edit took, Ignore case included.
        dialog.findChild<QCheckBox*>(QStringLiteral("1022"))->setChecked(true);
        Type(dialog, 1001, "4a4B");
        dialog.findChild<QRadioButton*>(QStringLiteral("1007"))->click();
        // The direction reaches the dialog object at the click, before the dialog closes. The next
        // opening puts it back to 0, unlike the pattern and Ignore case.
        EXPECT_EQ(g_findDlg.m_nDirection, 1);
        return static_cast<int>(QDialog::Rejected);
    };
    m_app->m_pMainWnd->ExecuteCommand(ID_FIND);
    // The length of 2 comes from the last edit, "4a4B", although the dialog was rejected: the
    // edits go straight into g_findDlg and Cancel does not roll them back.
    EXPECT_EQ(g_findDlg.m_find.length, 2);
    EXPECT_EQ(g_findDlg.m_strAscii, "JK");

    m_nextDialog = [&](QDialog& dialog) {
        EXPECT_EQ(Field(dialog, 1000)->text(), "JK");
        EXPECT_EQ(Field(dialog, 1001)->text(), "4A 4B");
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("1022"))->isChecked());
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("1008"))->isChecked());
        EXPECT_EQ(g_findDlg.m_nDirection, 0);
        return static_cast<int>(QDialog::Rejected);
    };
    m_app->m_pMainWnd->ExecuteCommand(ID_FIND);
    EXPECT_FALSE(g_pFindNextDlg) << "nothing searched after Cancel";
    // Caret 0 and anchor -1 are the state of a view just opened, so Cancel has not moved anything.
    EXPECT_EQ(Selection(view), std::make_pair(0, -1));
}

TEST_F(Search, ReplaceDialogWarnsOnOkWhenTheLengthChanges)
{
    Open("....");
    struct Case {
        const char* name;
        QString find;
        QString replace;
        const char* asked;  // nullptr: no question
    };
    const Case cases[] = {
        {"longer", "ab", "abc", "Proceed with inserting?"},
        {"shorter", "abc", "ab", "Proceed with deleting?"},
        {"same length", "abc", "xyz", nullptr},
    };
    for (const Case& c : cases) {
        m_boxes.clear();
        // The answers are used in order: the first OK gets No and leaves the dialog open, the
        // second gets Yes and closes it. The row of equal lengths uses neither.
        m_answers = {MbResult::No, MbResult::Yes};
        m_nextDialog = [&](QDialog& dialog) {
            Type(dialog, 1002, c.find);
            Type(dialog, 1004, c.replace);
            if (c.asked) {
                EXPECT_NE(PressOk(dialog), QDialog::Accepted) << c.name << ": No keeps the dialog open";
                EXPECT_EQ(Field(dialog, 1004)->text(), c.replace) << c.name;
            }
            return PressOk(dialog);
        };
        m_app->m_pMainWnd->ExecuteCommand(ID_REPLACE);
        // Two boxes, one for each press of OK: answering No once does not silence the question for
        // the next attempt.
        ASSERT_EQ(m_boxes.size(), c.asked ? 2u : 0u) << c.name;
        if (c.asked) {
            EXPECT_TRUE(m_boxes[0].text.endsWith(c.asked)) << c.name;
            EXPECT_EQ(m_boxes[0].caption, "Warning");
            EXPECT_EQ(m_boxes[0].buttons, MbButtons::YesNo);
            EXPECT_EQ(m_boxes[0].icon, MbIcon::Question);
        }
    }

    // This setting governs the question for longer replacements, so the pair that was asked about
    // in the first row must now pass without a box.
    m_app->m_bWarnInsert = 0;
    m_boxes.clear();
    Answer({{1002, "ab"}, {1004, "abc"}});
    m_app->m_pMainWnd->ExecuteCommand(ID_REPLACE);
    EXPECT_TRUE(m_boxes.empty()) << "the setting is off";
}

TEST_F(Search, FindThenFindNextToTheLastMatchAndUp)
{
    CCalvoraView* view = Open("abc..abc...abc.");
    // The matches lie at 0, 5 and 11. Starting at 5 shows that the search begins at the caret
    // itself and not one byte after it.
    view->m_lCaret = 5;
    Find("abc");
    EXPECT_EQ(Selection(view), std::make_pair(5, 7)) << "a match at the caret counts";
    ASSERT_TRUE(g_pFindNextDlg);
    EXPECT_TRUE(g_pFindNextDlg->isVisible());

    Press(*g_pFindNextDlg, 1);
    EXPECT_EQ(Selection(view), std::make_pair(11, 13));
    Press(*g_pFindNextDlg, 1);
    EXPECT_EQ(Selection(view), std::make_pair(11, 13)) << "the last match stays selected";
    EXPECT_TRUE(g_pFindNextDlg);

    // Searching up also counts a match at the caret, so the selection stays at 11 first; only the
    // following steps go to 5 and then 0.
    Find("ABC", true, true);
    EXPECT_EQ(Selection(view), std::make_pair(11, 13));
    QTest::keyClick(g_pFindNextDlg, Qt::Key_Return);
    EXPECT_EQ(Selection(view), std::make_pair(5, 7)) << "Enter is Find next, Up takes the match before";
    QTest::keyClick(g_pFindNextDlg, Qt::Key_Return);
    EXPECT_EQ(Selection(view), std::make_pair(0, 2));

    // Escape hides the bar at once but only posts its deletion. The visibility check must come
    // before Pump, because afterwards the pointer is null.
    QTest::keyClick(g_pFindNextDlg, Qt::Key_Escape);
    EXPECT_FALSE(g_pFindNextDlg->isVisible());
    Pump();
    EXPECT_FALSE(g_pFindNextDlg) << "the posted close deleted the bar";
}

TEST_F(Search, OverlappingMatchesAndTheEndOfTheData)
{
    CCalvoraView* view = Open("AAAA");
    // The hex 4141 is "AA", which matches "AAAA" at 0, 1 and 2. A step moves on by one byte and
    // not by the pattern's length, so overlapping matches are found. The last press repeats 2,
    // since a match at 3 would need a fifth byte.
    Answer({{1001, "4141"}});
    m_app->m_pMainWnd->ExecuteCommand(ID_FIND);
    EXPECT_EQ(Selection(view), std::make_pair(0, 1));
    for (int expected : {1, 2, 2}) {
        Press(*g_pFindNextDlg, 1);
        EXPECT_EQ(Selection(view), std::make_pair(expected, expected + 1));
    }

    // The selection is cleared by hand, so that a failed search, which leaves it alone, can be
    // told from one that selected something.
    view->m_lCaret = 0;
    view->m_lAnchor = -1;
    Find("AAAAA");
    EXPECT_EQ(Selection(view), std::make_pair(0, -1)) << "a match past the last byte is not found";
    EXPECT_FALSE(g_pFindNextDlg) << "the bar closed when Find ran again and stays closed";
}

TEST_F(Search, ABarActsOnTheActiveWindow)
{
    CCalvoraView* first = Open("xxKEYxxKEY", "first.bin");
    Find("KEY");
    EXPECT_EQ(Selection(first), std::make_pair(2, 4));

    CCalvoraView* second = Open("KEY.KEY", "second.bin");
    ASSERT_NE(first, second);
    Press(*g_pFindNextDlg, 1);
    // Find next starts after the caret. The new window's caret is on byte 0, where a match lies,
    // so that match is passed over and the one at 4 is taken.
    EXPECT_EQ(Selection(second), std::make_pair(4, 6)) << "the other window searched with the same pattern";
    EXPECT_EQ(Selection(first), std::make_pair(2, 4));
}

TEST_F(Search, ReplaceOneWithALongerReplacementUndoesInTwoStepsEach)
{
    CCalvoraView* view = Open("ab-ab-ab");
    Replace("ab", "XYZ");
    EXPECT_EQ(Selection(view), std::make_pair(0, 1));
    ASSERT_TRUE(g_pReplaceNextDlg);

    Press(*g_pReplaceNextDlg, 1014);
    EXPECT_EQ(Bytes(), "XYZ-ab-ab");
    EXPECT_EQ(Selection(view), std::make_pair(4, 5)) << "the next match is selected";
    // Replacing with another length is recorded as two steps, the removal of the old bytes and the
    // insertion of the new ones.
    EXPECT_EQ(view->m_nUndo, 2);
    EXPECT_TRUE(m_app->Documents().at(0)->IsModified());

    // The step works at the caret, wherever the user put it.
    view->m_lCaret = 3;
    view->m_lAnchor = -1;
    Press(*g_pReplaceNextDlg, 1014);
    // The step does not check that the bytes at the caret match: the two bytes at 3, "-a", give
    // way to "XYZ". The search for the next match then goes on behind the replacement and finds
    // "ab" at 8.
    EXPECT_EQ(Bytes(), "XYZXYZb-ab");
    EXPECT_EQ(Selection(view), std::make_pair(8, 9));
    Press(*g_pReplaceNextDlg, 1014);
    EXPECT_EQ(Bytes(), "XYZXYZb-XYZ");
    EXPECT_EQ(Selection(view), std::make_pair(10, 8)) << "no match left: the caret goes onto the last byte";

    Press(*g_pReplaceNextDlg, 1014);
    EXPECT_EQ(Bytes(), "XYZXYZb-XYZ") << "fewer bytes than the pattern left: refused";
    EXPECT_EQ(view->m_nUndo, 6);

    // Six undos take back three replacements in two steps each. The odd states show a replacement
    // half undone: "XYZXYZb-" has lost the last "XYZ" and does not have its "ab" back yet.
    for (const char* expected : {"XYZXYZb-", "XYZXYZb-ab", "XYZb-ab", "XYZ-ab-ab", "-ab-ab", "ab-ab-ab"}) {
        m_app->m_pMainWnd->ExecuteCommand(ID_EDIT_UNDO);
        EXPECT_EQ(Bytes(), expected);
    }
    EXPECT_FALSE(m_app->Documents().at(0)->IsModified());

    Replace("-ab", "=AB");
    Press(*g_pReplaceNextDlg, 1014);
    EXPECT_EQ(Bytes(), "ab=AB-ab");
    EXPECT_EQ(view->m_nUndo, 1) << "a same-length replacement is one step";
    m_app->m_pMainWnd->ExecuteCommand(ID_EDIT_UNDO);
    EXPECT_EQ(Bytes(), "ab-ab-ab");
}

TEST_F(Search, ReplaceAllGoesFromTheSelectedMatchToTheEnd)
{
    struct Case {
        const char* name;
        QByteArray data;
        std::int32_t caret;
        QString find;
        QString replace;
        bool up;
        QByteArray expected;
        std::pair<std::int32_t, std::int32_t> selection;
    };
    // Where bytes are left, the selection shows the last replacement made. Going down,
    // "ab.xyz.xyz.xyz" has 14 bytes, so the caret is on 13 and the anchor on 11; going up, the
    // caret ends behind the replacement, at 4 for "ABab" at 0. Replaced bytes are not searched
    // again going down, so "aaa" doubles just once. Going up, a new "b" can complete a match with
    // the "a" before it: "aaab" becomes "aab", "ab" and then "b".
    const Case cases[] = {
        {"down from the middle", "ab.ab.ab.ab", 3, "ab", "xyz", false, "ab.xyz.xyz.xyz", {14 - 1, 11}},
        {"up from the middle", "ab.ab.ab.ab", 6, "ab", "ABab", true, "ABab.ABab.ABab.ab", {4, 0}},
        {"replacement holding the pattern, down", "aaa", 0, "a", "aa", false, "aaaaaa", {5, 4}},
        {"shorter replacement", "abcabc", 0, "bc", "", false, "aa", {1, 1}},
        {"up, matches running into the replacements", "aaab", 2, "ab", "b", true, "b", {0, 0}},
        {"up, deleting up to the last byte", "aaa", 2, "a", "", true, "", {0, -1}},
    };
    for (const Case& c : cases) {
        CCalvoraView* view = Open(c.data, QString::fromLatin1(c.name) + ".bin");
        view->m_lCaret = c.caret;
        Replace(c.find, c.replace, c.up);
        ASSERT_TRUE(g_pReplaceNextDlg) << c.name;
        Press(*g_pReplaceNextDlg, 1015);
        // The documents of earlier rows are still open, so the bytes must be read from this view's
        // document and not from the first one.
        EXPECT_EQ(Bytes(view->GetDocument()), c.expected) << c.name;
        EXPECT_EQ(Selection(view), c.selection) << c.name;
        EXPECT_FALSE(g_pReplaceNextDlg) << c.name << ": the bar closes";
    }
}

TEST_F(Search, ReplaceDoesNothingInAReadOnlyDocument)
{
    CCalvoraView* view = Open("abc");
    Replace("b", "x");
    // The flag is set after the bar is up, because the Replace command itself is disabled for a
    // read-only document. The bar's buttons must therefore refuse on their own, and Replace all
    // then leaves the bar open.
    view->GetDocument()->m_bReadOnly = true;
    CCmdUI ui(ID_REPLACE);
    m_app->m_pMainWnd->UpdateCommand(ui);
    EXPECT_FALSE(ui.m_bEnabled);
    Press(*g_pReplaceNextDlg, 1014);
    Press(*g_pReplaceNextDlg, 1015);
    EXPECT_EQ(Bytes(), "abc");
    EXPECT_TRUE(g_pReplaceNextDlg);
    Press(*g_pReplaceNextDlg, 2);
    Pump();
    EXPECT_FALSE(g_pReplaceNextDlg);
}

TEST_F(Search, AReplacementWithoutMemoryToGrowTheFileChangesNothing)
{
    CCalvoraView* view = Open("ab-ab");
    Replace("ab", "abcdef");
    m_boxes.clear();
    // The single step comes first because Replace all closes the bar. One replacement would turn
    // five bytes into nine, which is past the limit of 8.
    for (int button : {1014, 1015}) {
        // Room for the document and the copy of the bytes to go, not for growing.
        MovableBlock::SetAllocationLimit(8);
        Press(*g_pReplaceNextDlg, button);
        // The limit is lifted before the checks, so that reading the document and the next round
        // do not run under it.
        MovableBlock::SetAllocationLimit(std::nullopt);
        EXPECT_EQ(Bytes(), "ab-ab") << button;
        EXPECT_EQ(Selection(view), std::make_pair(0, 1)) << button << ": the match stays selected";
        EXPECT_EQ(view->m_nUndo, 0) << button;
        EXPECT_FALSE(m_app->Documents().at(0)->IsModified()) << button;
    }
    EXPECT_TRUE(m_boxes.empty()) << "running out of memory while editing is silent";
    EXPECT_FALSE(g_pReplaceNextDlg) << "Replace all closed the bar all the same";
}

// A replacement fits whole or is not made; Replace all makes those that fit.
TEST_F(Search, ReplacingPastTheLargestSizeStopsWithOneMessage)
{
    CCalvoraView* view = Open("ab-ab-ab-ab");
    CCalvoraDoc* doc = m_app->Documents().at(0);
    // The largest size is a setting of the whole process, so it is kept here and put back once
    // Replace all has run.
    const std::int32_t largest = MaxDocumentSize();
    Replace("ab", "abcd");
    m_boxes.clear();
    SetMaxDocumentSize(11);
    Press(*g_pReplaceNextDlg, 1014);
    EXPECT_EQ(Bytes(), "ab-ab-ab-ab");
    EXPECT_EQ(Selection(view), std::make_pair(0, 1)) << "the match stays selected";
    EXPECT_FALSE(doc->IsModified());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "The file cannot grow past 11 bytes, the largest size the editor holds.\n"
                               "The command stopped before the change that would pass it.");

    // Room for two more replacements of the four.
    SetMaxDocumentSize(15);
    Press(*g_pReplaceNextDlg, 1015);
    SetMaxDocumentSize(largest);
    EXPECT_EQ(Bytes(), "abcd-abcd-ab-ab");
    EXPECT_EQ(Selection(view), std::make_pair(10, 11)) << "the match left is selected";
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_FALSE(g_pReplaceNextDlg);
    while (view->m_nUndo > 0)
        m_app->m_pMainWnd->ExecuteCommand(ID_EDIT_UNDO);
    EXPECT_EQ(Bytes(), "ab-ab-ab-ab");
    EXPECT_FALSE(doc->IsModified());
}

// A million matches, half of which fit: replacing them one at a time would
// move megabytes half a million times.
TEST_F(Search, ReplaceAllPastTheLargestSizeTakesLinearTime)
{
    constexpr int kMatches = 1 << 20;
    const QByteArray data = QByteArray("QZ").repeated(kMatches);
    const std::int32_t largest = MaxDocumentSize();
    for (const bool up : {false, true}) {
        CCalvoraView* view = Open(data, up ? QStringLiteral("up.bin") : QStringLiteral("down.bin"));
        CCalvoraDoc* doc = view->GetDocument();
        // Going up must start at the last match, two bytes before the end.
        if (up)
            view->MoveCaretTo(2 * kMatches - 2);
        Replace("QZ", "RRRR", up);
        m_boxes.clear();
        // A replacement adds two bytes, so kMatches spare bytes hold kMatches / 2 replacements,
        // which is half of them.
        SetMaxDocumentSize(static_cast<std::int32_t>(data.size()) + kMatches);
        QElapsedTimer timer;
        timer.start();
        Press(*g_pReplaceNextDlg, 1015);
        const qint64 ms = timer.elapsed();
        SetMaxDocumentSize(largest);
        EXPECT_LT(ms, 20000) << up;
        const QByteArray done = QByteArray("RRRR").repeated(kMatches / 2);
        const QByteArray left = QByteArray("QZ").repeated(kMatches / 2);
        // EXPECT_TRUE with == keeps a failure from printing megabytes of data, as EXPECT_EQ would.
        EXPECT_TRUE(Bytes(doc) == (up ? left + done : done + left)) << up;
        // Down, the finished half fills 4 * kMatches / 2 = 2 * kMatches bytes, and the next match
        // follows it. Up, the untouched half is kMatches bytes long, so its last match starts at
        // kMatches - 2.
        const std::int32_t stop = up ? kMatches - 2 : 2 * kMatches;
        EXPECT_EQ(Selection(view), std::make_pair(stop, stop + 1)) << up;
        EXPECT_EQ(m_boxes.size(), 1u) << up;
        m_app->m_pMainWnd->MdiArea()->closeAllSubWindows();
        Pump();
    }
}

namespace {

// What Replace all leaves behind, in the acting window and in a second one.
struct ReplaceAllEnd {
    QByteArray bytes;
    std::int64_t caret, anchor, top, dataSize;
    std::int32_t undoCount, redoCount;
    bool undoLost, modified;
    // Kind, offset, length and bytes of each record, oldest index first, copied out because the
    // view is closed before the two runs are compared.
    std::vector<std::tuple<int, std::int32_t, std::int32_t, QByteArray>> undo;
    std::int64_t otherCaret, otherAnchor, otherTop;
    std::size_t messages;

    // The defaulted comparison covers every field, so a field added here is compared without
    // further work. The braces that fill the struct in the test follow this order and must be
    // changed with it.
    bool operator==(const ReplaceAllEnd&) const = default;
};

// The marker keeps a record without a block apart from one whose block is empty. The returned
// array is a deep copy and outlives the lock.
QByteArray Saved(const UNDOREC& rec)
{
    if (!rec.saved)
        return "(none)";
    MovableBlock::Lock lock(const_cast<MovableBlock&>(*rec.saved));
    return QByteArray(reinterpret_cast<const char*>(lock.Bytes().data()), lock.Bytes().size());
}

// The bytes must fit the pattern's array, as no bound is checked here; the test passes four at
// most.
BYTEPATTERN PatternOf(const QByteArray& bytes)
{
    BYTEPATTERN p{};
    std::copy(bytes.begin(), bytes.end(), p.bytes);
    p.length = static_cast<std::int32_t>(bytes.size());
    return p;
}

} // namespace

// Random data of a few letters in both cases, so that matches overlap, run
// into earlier replacements Up, and fold under Ignore case; histories that
// start empty, part full or full; and now and then a largest size that
// stops the replacing on the way.
TEST_F(Search, ReplaceAllInOnePassEndsAsReplacingOneAtATime)
{
    // The fixed seed gives the same rounds at every run, so a failing round can be repeated.
    // Adding or removing a draw changes all that follow it.
    std::mt19937 random(11);
    const auto letters = [&](std::size_t length) {
        QByteArray text;
        while (static_cast<std::size_t>(text.size()) < length)
            text += "aAbB"[random() % 4];
        return text;
    };
    Start();
    for (int round = 0; round < 60; ++round) {
        // Long data in the rounds with an empty history, to pass its limit.
        const QByteArray data = letters(random() % (round % 3 == 0 ? 1200 : 300));
        const QByteArray find = letters(1 + random() % 3);
        const QByteArray replace = letters(random() % 5);
        const int direction = static_cast<int>(random() % 2);
        const int ignoreCase = static_cast<int>(random() % 2);
        const int earlier = std::array{0, 3, 100}[static_cast<std::size_t>(round % 3)];
        // The range includes data.size(), the position behind the last byte, so empty data is a
        // legal case too.
        std::int32_t caret = static_cast<std::int32_t>(random() % (data.size() + 1));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
        // When a match exists, three rounds in four start on it, as they would after the dialog;
        // the others keep the random caret, which may lie on bytes that do not match.
        if (const std::int32_t d = FindPattern(reinterpret_cast<const std::uint8_t*>(find.constData()),
                                               static_cast<std::int32_t>(find.size()), bytes,
                                               static_cast<std::int32_t>(data.size()), direction, ignoreCase, caret);
            d >= 0 && random() % 4)
            caret = d;

        // Every fourth round leaves 0 to 11 spare bytes. With 7 spare and a replacement 3 bytes
        // longer than the pattern, two fit and the third stops the run.
        const std::int32_t largest =
            round % 4 == 1 ? static_cast<std::int32_t>(data.size() + random() % 12) : MaxDocumentSize();
        ReplaceAllEnd ends[2];
        for (int stepwise : {1, 0}) {
            m_boxes.clear();
            CCalvoraView* view = Open(data, QStringLiteral("r%1-%2.bin").arg(round).arg(stepwise));
            SizeView(view, 8, 4);
            m_app->m_pMainWnd->ExecuteCommand(ID_WINDOW_NEW);
            Pump();
            CCalvoraView* other = ActiveView();
            ASSERT_NE(other, view);
            // The second window on the same document has its caret on the last byte and a
            // selection, so a document that shrinks or grows shows whether both routes adjust the
            // other views alike.
            other->MoveCaretTo(std::max<std::int32_t>(static_cast<std::int32_t>(data.size()) - 1, 0));
            other->m_lAnchor = other->m_lCaret - 3;
            // The value i marks each earlier record, so the comparison shows which of them were
            // pushed out of the history.
            for (int i = 0; i < earlier; ++i)
                view->RecordUndoByte(static_cast<std::uint8_t>(i));
            view->m_lCaret = caret;
            view->m_lAnchor = -1;
            // The dialog object is filled directly and the handler called without dialog or bar,
            // so the boxes counted come from the replacing alone.
            g_replaceDlg.m_find = PatternOf(find);
            g_replaceDlg.m_replace = PatternOf(replace);
            g_replaceDlg.m_nDirection = direction;
            g_replaceDlg.m_bIgnoreCase = ignoreCase;
            g_bReplaceAllStepwise = stepwise;
            const std::int32_t realLargest = MaxDocumentSize();
            SetMaxDocumentSize(largest);
            view->OnReplaceAll();
            SetMaxDocumentSize(realLargest);
            g_bReplaceAllStepwise = false;

            CCalvoraDoc* doc = view->GetDocument();
            ReplaceAllEnd& end = ends[stepwise];
            end = {Bytes(doc), view->m_lCaret, view->m_lAnchor, view->m_lTop,
                   view->m_lDataSize, view->m_nUndo, view->m_nRedo, view->m_bUndoLost, doc->IsModified(), {},
                   other->m_lCaret, other->m_lAnchor, other->m_lTop, m_boxes.size()};
            // A single-byte record carries its byte in the value field; the other kinds keep
            // theirs in a saved block.
            for (int i = 0; i < view->m_nUndo; ++i) {
                const UNDOREC& rec = view->m_undo[static_cast<std::size_t>(i)];
                end.undo.emplace_back(rec.kind, rec.offset, rec.length,
                                      rec.kind == UNDO_BYTE ? QByteArray(1, static_cast<char>(rec.value)) : Saved(rec));
            }
            m_app->m_pMainWnd->MdiArea()->closeAllSubWindows();
            Pump();
        }
        // Called only when an assertion fails, because its message is streamed only then.
        const auto trace = [&] {
            return QStringLiteral("round %1: %2 -> %3 in %4, caret %5, %6%7")
                .arg(round)
                .arg(QString::fromLatin1(find), QString::fromLatin1(replace), QString::fromLatin1(data))
                .arg(caret)
                .arg(direction ? "up" : "down", ignoreCase ? ", ignore case" : "")
                .toStdString();
        };
        // The bytes go first, so a wrong result shows as data; the second check then covers the
        // selection, scrolling, history and messages.
        ASSERT_EQ(ends[0].bytes, ends[1].bytes) << trace();
        ASSERT_TRUE(ends[0] == ends[1]) << trace() << "\ncaret " << ends[0].caret << "/" << ends[1].caret << " anchor "
                                        << ends[0].anchor << "/" << ends[1].anchor << " top " << ends[0].top << "/"
                                        << ends[1].top << " undo " << ends[0].undoCount << "/" << ends[1].undoCount
                                        << " lost " << ends[0].undoLost << "/" << ends[1].undoLost << " other "
                                        << ends[0].otherCaret << "/" << ends[1].otherCaret << " "
                                        << ends[0].otherAnchor << "/" << ends[1].otherAnchor << " "
                                        << ends[0].otherTop << "/" << ends[1].otherTop << " messages "
                                        << ends[0].messages << "/" << ends[1].messages;
    }
}
