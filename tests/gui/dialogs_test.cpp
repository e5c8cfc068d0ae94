// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "dialogs/CJumpDlg.h"
#include "doc/CCalvoraDoc.h"
#include "platform/FontDesc.h"
#include "platform/IniFile.h"
#include "view/CCalvoraView.h"

#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <utility>

namespace {

// Tests the Jump and Options dialogs by working inside them while they are up. A test stores a
// function in m_nextDialog and then runs the command; the function fills in fields, presses a
// button and returns the dialog's result, after which the test reads the view or the application's
// settings. The function has to be stored first, because the dialog has already closed when the
// command returns. Widgets are looked up by object name and buttons by their text, so a change to
// either breaks the lookups. Some Options tests also exit and start again on the written profile,
// to see which settings last.
QLineEdit* OffsetField(QDialog& dialog) { return dialog.findChild<QLineEdit*>("offset"); }

// Clicks the first button whose text matches exactly and returns the result the click left in the
// dialog. Without such a button the test is marked failed and Rejected is returned, so the caller
// still has a result to hand back.
int Press(QDialog& dialog, const QString& button)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == button) {
            b->click();
            return dialog.result();
        }
    ADD_FAILURE() << "no button " << button.toStdString();
    return QDialog::Rejected;
}

// The boldest style of a family that this machine has, italic where it has
// one: the chooser offers installed styles only.
QFont BoldestInstalledStyle(const QString& family, int points)
{
    QFont best;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont face = QFontDatabase::font(family, style, points);
        // Until best holds a face of this family, the next face is taken as it is. After that
        // weight decides and italic breaks a tie: bold italic beats bold, and bold beats a medium
        // italic.
        if (best.family() != family ||
            std::pair(face.weight(), face.italic()) > std::pair(best.weight(), best.italic()))
            best = face;
    }
    return best;
}

} // namespace

class Jump : public AppTest {
protected:
    void Open(int size)
    {
        Start({MakeFile("data.bin", QByteArray(size, 'j'))});
        // The top offsets the tests expect are multiples of 16 and depend on this size.
        SizeView(ActiveView(), 16, 20);
    }
};

// A letter digit is kept only after 0x, so 12a ends as 12 while 0x37ba stays whole. A refused key
// does not block the next one: in -7 the dash goes and the 7 stays. The prefix takes a small x, so
// 0X is cut to 0.
TEST_F(Jump, FieldDropsWhatCannotBelongToANumberAsItIsTyped)
{
    Open(100);
    struct Row {
        const char* typed;
        const char* kept;
    } rows[] = {{"12a", "12"}, {"0X", "0"}, {"0x1G", "0x1"}, {"-7", "7"}, {"0x37ba", "0x37ba"}};
    m_nextDialog = [&](QDialog& dialog) {
        QLineEdit* field = OffsetField(dialog);
        EXPECT_EQ(dialog.windowTitle(), "Jump to offset");
        EXPECT_TRUE(field->text().isEmpty());
        for (const Row& row : rows) {
            field->clear();
            QTest::keyClicks(field, row.typed);
            EXPECT_EQ(field->text(), row.kept) << row.typed;
            // A field that rewrites its own text could leave the cursor in the middle, and the
            // next key would then land in the wrong place.
            EXPECT_EQ(field->cursorPosition(), field->text().size()) << row.typed;
        }
        // Deleting the 0 of 0x10 leaves x10, which cannot start a number.
        field->setText("0x10");
        field->setCursorPosition(0);
        QTest::keyClick(field, Qt::Key_Delete);
        EXPECT_EQ(field->text(), "");
        return Press(dialog, "Cancel");
    };
    // Uses the shortcut instead of the command, so the key binding is tested as well.
    QTest::keyClick(ActiveView(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_FALSE(m_nextDialog) << "Ctrl+J opens the dialog";
    EXPECT_EQ(ActiveView()->m_lCaret, 0);
}

TEST_F(Jump, OkMovesTheCaretOnlyToAnOffsetInsideTheFile)
{
    Open(20000);
    CCalvoraView* view = ActiveView();
    struct Row {
        const char* text;
        std::int32_t caret;  // 7: left where it was
        // Offset of the first byte shown. A target out of sight brings its own row to the top:
        // 0x37BA is 14266, which lies in row 891 of 16 bytes, and 891 * 16 is 14256. The last
        // byte, 19999, gives 1249 * 16 = 19984 in the same way.
        std::int32_t top;
    } rows[] = {
        {"0x37BA", 14266, 14256}, {"0x37ba", 14266, 14256}, {"14266", 14266, 14256},
        {"", 0, 0}, {"0x", 0, 0}, {"19999", 19999, 19984}, {"20000", 7, 0},
        {"100", 100, 0},          // on screen: no scrolling
        {"4294967396", 7, 0},     // 2^32 + 100 does not wrap onto 100
        {"0x100000064", 7, 0},
        {"0xFFFFFFFF", 7, 0},
    };
    for (const Row& row : rows) {
        // Puts the view back to one known state for each row, so a refused jump shows as caret 7
        // with top 0.
        view->m_lTop = 0;
        view->MoveCaretTo(7);
        m_nextDialog = [&](QDialog& dialog) {
            OffsetField(dialog)->setText(row.text);
            return Press(dialog, "OK");
        };
        m_app->m_pMainWnd->ExecuteCommand(ID_JUMP);
        EXPECT_EQ(view->m_lCaret, row.caret) << row.text;
        EXPECT_EQ(view->m_lTop, row.top) << row.text;
    }
}

TEST_F(Jump, SelectionRunsFromTheOldAnchorAndReadOnlyFilesJumpToo)
{
    const QString path = MakeFile("locked.bin", QByteArray(500, 'r'));
    QFile::setPermissions(path, QFile::ReadOwner);
    Start({path});
    CCalvoraView* view = ActiveView();
    // Jump moves the caret and leaves the anchor alone, so the selection afterwards runs from 3 to
    // 0x1F, which is 31.
    view->m_lAnchor = 3;
    view->MoveCaretTo(5);
    m_nextDialog = [&](QDialog& dialog) {
        OffsetField(dialog)->setText("0x1F");
        return Press(dialog, "OK");
    };
    m_app->m_pMainWnd->ExecuteCommand(ID_JUMP);
    EXPECT_EQ(view->m_lCaret, 31);
    EXPECT_EQ(view->m_lAnchor, 3);
    EXPECT_FALSE(m_app->Documents()[0]->IsModified());
}

class Options : public AppTest {
protected:
    // Runs Options with `fill`, which sees the dialog and returns its result.
    void RunOptions(std::function<int(QDialog&)> fill)
    {
        m_nextDialog = std::move(fill);
        EXPECT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_OPTIONS)) << "Options is the application's command";
    }
    static QCheckBox* Box(QDialog& dialog, const char* name) { return dialog.findChild<QCheckBox*>(name); }
    // Exits and starts again on the profile the exit wrote.
    void Restart(const QStringList& arguments = {})
    {
        // Exit comes first because it writes the profile. Start is given the profile's contents,
        // not its path, so the file is read in between.
        Exit();
        QFile file(CCalvoraApp::ProfilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        Start(arguments, file.readAll());
    }
};

TEST_F(Options, BoxesApplyOnOkOnlyAndLastAfterARestart)
{
    Start();
    RunOptions([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Options");
        for (const char* name : {"backup", "warnInsert", "warnDelete"})
            EXPECT_TRUE(Box(dialog, name)->isChecked()) << name;
        auto* face = dialog.findChild<QLineEdit*>("defaultFont");
        EXPECT_EQ(face->text(), "Fixedsys");
        EXPECT_TRUE(face->isReadOnly());
        Box(dialog, "backup")->setChecked(false);
        return Press(dialog, "Cancel");
    });
    // The box was cleared before Cancel, so a value still at 1 shows that the change was thrown
    // away.
    EXPECT_EQ(m_app->m_bBackup, 1);

    // Clears two boxes and leaves the third ticked, which shows that each box drives its own
    // setting.
    RunOptions([&](QDialog& dialog) {
        Box(dialog, "backup")->setChecked(false);
        Box(dialog, "warnDelete")->setChecked(false);
        return Press(dialog, "OK");
    });
    EXPECT_EQ(m_app->m_bBackup, 0);
    EXPECT_EQ(m_app->m_bWarnDelete, 0);
    EXPECT_EQ(m_app->m_bWarnInsert, 1);

    Restart();
    EXPECT_EQ(m_app->m_bBackup, 0);
    EXPECT_EQ(m_app->m_bWarnDelete, 0);
    EXPECT_EQ(m_app->m_bWarnInsert, 1);
}

// The font does not follow the rule for the boxes: what the chooser accepts takes effect at once
// and outlives Cancel, while the box cleared in the same dialog goes back to its old value.
TEST_F(Options, ChosenFontAppliesAtOnceEvenWhenTheDialogIsCancelled)
{
    Start();
    const QFont chosen = BoldestInstalledStyle("DejaVu Sans Mono", 15);
    ASSERT_GE(chosen.weight(), QFont::Bold) << "the set-up installs a bold fixed-pitch face";
    RunOptions([&](QDialog& dialog) {
        Box(dialog, "warnDelete")->setChecked(false);
        // Stored from inside the Options function, because the chooser opens from a click made
        // there and is the next dialog to come up.
        m_nextDialog = [&](QDialog& chooser) {
            auto& fonts = static_cast<QFontDialog&>(chooser);
            EXPECT_TRUE(fonts.testOption(QFontDialog::MonospacedFonts));
            EXPECT_FALSE(fonts.testOption(QFontDialog::ProportionalFonts));
            fonts.setCurrentFont(chosen);
            return static_cast<int>(QDialog::Accepted);
        };
        dialog.findChild<QPushButton*>("change")->click();
        EXPECT_EQ(dialog.findChild<QLineEdit*>("defaultFont")->text(), "DejaVu Sans Mono");
        EXPECT_FALSE(Box(dialog, "warnDelete")->isChecked()) << "the boxes keep what the user made of them";
        return Press(dialog, "Cancel");
    });
    EXPECT_EQ(m_app->m_bWarnDelete, 1);
    EXPECT_EQ(m_app->m_strFontName, "DejaVu Sans Mono");
    // How many pixels 15 points make depends on the screen, so the expected size is worked out on
    // this machine.
    const int pixels = QFontInfo(chosen).pixelSize();
    // The height is kept as the negated pixel size, so a face of 20 pixels gives -20.
    EXPECT_EQ(m_app->m_nFontHeight, -pixels);
    EXPECT_EQ(m_app->m_nFontWeight, chosen.weight());
    EXPECT_EQ(m_app->m_nFontFamily, 0x31);
    ASSERT_TRUE(m_app->m_hDefaultFont);
    EXPECT_EQ(m_app->m_hDefaultFont->italic(), chosen.italic()) << "the default font object keeps the chosen style";

    // Opens a file on the restart so that there is a view whose font was built from the saved
    // values. Italic is not among them, so an italic choice comes back upright.
    Restart({MakeFile("new.bin", "new")});
    const QFont font = ActiveView()->m_hFont;
    EXPECT_EQ(QFontInfo(font).family(), "DejaVu Sans Mono");
    EXPECT_EQ(QFontInfo(font).pixelSize(), pixels);
    EXPECT_EQ(font.weight(), chosen.weight());
    EXPECT_FALSE(font.italic()) << "a new window's font is made from the five values";
}

TEST_F(Options, CancellingTheChooserChangesNothing)
{
    Start();
    RunOptions([&](QDialog& dialog) {
        m_nextDialog = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
        dialog.findChild<QPushButton*>("change")->click();
        EXPECT_EQ(dialog.findChild<QLineEdit*>("defaultFont")->text(), "Fixedsys");
        // OK in Options after a cancelled chooser must leave the font values at their defaults,
        // which are checked below.
        return Press(dialog, "OK");
    });
    EXPECT_EQ(m_app->m_strFontName, "Fixedsys");
    EXPECT_EQ(m_app->m_nFontHeight, -12);
    EXPECT_EQ(m_app->m_nFontFamily, 1);
}
