#include "GuiTestSupport.h"

#include "app/CHexFrame.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "search/CFindDlg.h"
#include "search/CReplaceDlg.h"
#include "search/SearchBars.h"
#include "view/CCalvoraView.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

QLineEdit* Field(QDialog& dialog, int id) { return dialog.findChild<QLineEdit*>(QString::number(id)); }

// Puts a text into a field as a paste over all it held does.
void Type(QDialog& dialog, int id, const QString& keys)
{
    QLineEdit* edit = Field(dialog, id);
    edit->selectAll();
    if (keys.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        edit->insert(keys);
}

void Press(QWidget& parent, int id) { parent.findChild<QPushButton*>(QString::number(id))->click(); }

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
    void SetUp() override
    {
        AppTest::SetUp();
        g_findDlg = CFindDlg();
        g_replaceDlg = CReplaceDlg();
    }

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
        m_nextDialog = [=](QDialog& dialog) {
            for (const Entry& e : entries)
                Type(dialog, e.field, e.keys);
            if (up)
                dialog.findChild<QRadioButton*>(QStringLiteral("1007"))->click();
            dialog.findChild<QCheckBox*>(QStringLiteral("1022"))->setChecked(ignoreCase);
            return PressOk(dialog);
        };
    }

    void Find(const QString& text, bool up = false, bool ignoreCase = false)
    {
        Answer({{1000, text}}, up, ignoreCase);
        ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FIND));
        ASSERT_FALSE(m_nextDialog) << "the Find dialog did not open";
    }

    void Replace(const QString& find, const QString& replace, bool up = false)
    {
        Answer({{1002, find}, {1004, replace}}, up);
        m_answers = {MbResult::Yes};  // a length warning, if any
        ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_REPLACE));
        ASSERT_FALSE(m_nextDialog) << "the Replace dialog did not open";
    }

    static std::pair<std::int32_t, std::int32_t> Selection(CCalvoraView* view)
    {
        return {view->m_lCaret, view->m_lAnchor};
    }

    QByteArray Bytes(CCalvoraDoc* doc = nullptr) const
    {
        if (!doc)
            doc = m_app->Documents().at(0);
        MovableBlock::Lock lock(*doc->m_hData);
        return QByteArray(reinterpret_cast<const char*>(lock.Bytes().data()), doc->m_lSize);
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
        EXPECT_EQ(g_findDlg.m_nDirection, 1);
        return static_cast<int>(QDialog::Rejected);
    };
    m_app->m_pMainWnd->ExecuteCommand(ID_FIND);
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
        ASSERT_EQ(m_boxes.size(), c.asked ? 2u : 0u) << c.name;
        if (c.asked) {
            EXPECT_TRUE(m_boxes[0].text.endsWith(c.asked)) << c.name;
            EXPECT_EQ(m_boxes[0].caption, "Warning");
            EXPECT_EQ(m_boxes[0].buttons, MbButtons::YesNo);
            EXPECT_EQ(m_boxes[0].icon, MbIcon::Question);
        }
    }

    m_app->m_bWarnInsert = 0;
    m_boxes.clear();
    Answer({{1002, "ab"}, {1004, "abc"}});
    m_app->m_pMainWnd->ExecuteCommand(ID_REPLACE);
    EXPECT_TRUE(m_boxes.empty()) << "the setting is off";
}

TEST_F(Search, FindThenFindNextToTheLastMatchAndUp)
{
    CCalvoraView* view = Open("abc..abc...abc.");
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

    Find("ABC", true, true);
    EXPECT_EQ(Selection(view), std::make_pair(11, 13));
    QTest::keyClick(g_pFindNextDlg, Qt::Key_Return);
    EXPECT_EQ(Selection(view), std::make_pair(5, 7)) << "Enter is Find next, Up takes the match before";
    QTest::keyClick(g_pFindNextDlg, Qt::Key_Return);
    EXPECT_EQ(Selection(view), std::make_pair(0, 2));

    QTest::keyClick(g_pFindNextDlg, Qt::Key_Escape);
    EXPECT_FALSE(g_pFindNextDlg->isVisible());
    Pump();
    EXPECT_FALSE(g_pFindNextDlg) << "the posted close deleted the bar";
}

TEST_F(Search, OverlappingMatchesAndTheEndOfTheData)
{
    CCalvoraView* view = Open("AAAA");
    Answer({{1001, "4141"}});
    m_app->m_pMainWnd->ExecuteCommand(ID_FIND);
    EXPECT_EQ(Selection(view), std::make_pair(0, 1));
    for (int expected : {1, 2, 2}) {
        Press(*g_pFindNextDlg, 1);
        EXPECT_EQ(Selection(view), std::make_pair(expected, expected + 1));
    }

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
    EXPECT_EQ(view->m_nUndo, 2);
    EXPECT_TRUE(m_app->Documents().at(0)->IsModified());

    // The step works at the caret, wherever the user put it.
    view->m_lCaret = 3;
    view->m_lAnchor = -1;
    Press(*g_pReplaceNextDlg, 1014);
    EXPECT_EQ(Bytes(), "XYZXYZb-ab");
    EXPECT_EQ(Selection(view), std::make_pair(8, 9));
    Press(*g_pReplaceNextDlg, 1014);
    EXPECT_EQ(Bytes(), "XYZXYZb-XYZ");
    EXPECT_EQ(Selection(view), std::make_pair(10, 8)) << "no match left: the caret goes onto the last byte";

    Press(*g_pReplaceNextDlg, 1014);
    EXPECT_EQ(Bytes(), "XYZXYZb-XYZ") << "fewer bytes than the pattern left: refused";
    EXPECT_EQ(view->m_nUndo, 6);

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
    const Case cases[] = {
        {"down from the middle", "ab.ab.ab.ab", 3, "ab", "xyz", false, "ab.xyz.xyz.xyz", {14 - 1, 11}},
        {"up from the middle", "ab.ab.ab.ab", 6, "ab", "ABab", true, "ABab.ABab.ABab.ab", {4, 0}},
        {"replacement holding the pattern, down", "aaa", 0, "a", "aa", false, "aaaaaa", {5, 4}},
        {"shorter replacement", "abcabc", 0, "bc", "", false, "aa", {1, 1}},
    };
    for (const Case& c : cases) {
        CCalvoraView* view = Open(c.data, QString::fromLatin1(c.name) + ".bin");
        view->m_lCaret = c.caret;
        Replace(c.find, c.replace, c.up);
        ASSERT_TRUE(g_pReplaceNextDlg) << c.name;
        Press(*g_pReplaceNextDlg, 1015);
        EXPECT_EQ(Bytes(view->GetDocument()), c.expected) << c.name;
        EXPECT_EQ(Selection(view), c.selection) << c.name;
        EXPECT_FALSE(g_pReplaceNextDlg) << c.name << ": the bar closes";
    }
}

TEST_F(Search, ReplaceDoesNothingInAReadOnlyDocument)
{
    CCalvoraView* view = Open("abc");
    Replace("b", "x");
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

TEST_F(Search, AReplacementThatCannotGrowTheFileStopsAfterTheDeletion)
{
    CCalvoraView* view = Open("ab-ab");
    Replace("ab", "abcdef");
    for (int button : {1014, 1015}) {
        // Room for the document and the copy of the deleted bytes, not for growing.
        MovableBlock::SetAllocationLimit(8);
        Press(*g_pReplaceNextDlg, button);
        MovableBlock::SetAllocationLimit(std::nullopt);
        EXPECT_EQ(Bytes(), "-ab") << button << ": nothing written past the end of the block";
        EXPECT_EQ(Selection(view), std::make_pair(0, -1)) << button;
        m_app->m_pMainWnd->ExecuteCommand(ID_EDIT_UNDO);
        EXPECT_EQ(Bytes(), "ab-ab") << button << ": the deletion that was made can be undone";
    }
    EXPECT_FALSE(g_pReplaceNextDlg) << "Replace all closed the bar all the same";
}
