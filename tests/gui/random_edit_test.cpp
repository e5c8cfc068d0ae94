// SPDX-License-Identifier: GPL-3.0-or-later
// Random editing of one document through three views (two panes of one
// window and a second window), checked against EditModel.h after every step.
//
// CALVORA_RANDOM_STEPS sets the length of the random run (default 3000),
// CALVORA_RANDOM_SEED its seed (default: the clock's; printed on failure).
// CALVORA_RANDOM_SHRINK=1 cuts a failing run down to a short sequence that
// still fails and prints it as a row for the table of regressions below.

#include "GuiTestSupport.h"

#include "EditModel.h"
#include "app/CHexFrame.h"
#include "app/CHexSplitter.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "doc/CCalvoraDoc.h"
#include "doc/RecoveryJournal.h"
#include "search/CFindDlg.h"
#include "search/CReplaceDlg.h"
#include "view/CCalvoraView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The order is a contract: Describe uses the enumerator's value as an index into kActNames, so a
// new action has to take the same position in both. Fields an action does not list here are
// ignored by Apply.
enum class Act {
    Key,          // a: model::Key, b: 1 Shift, 2 Ctrl
    Type,         // a: the character, b: Shift
    Click,        // a: row, b: cell, c: Shift
    Drag,         // from row a, cell b to row c, cell d
    Scroll,       // a: model::Scroll, through the scroll bar
    Undo,
    Redo,
    Copy,
    Cut,          // b: the answer to the warning
    Paste,        // b: the answer to the warning
    DeleteKey,
    InsertBytes,  // a: the count typed, b: the answer to the warning
    DeleteBytes,  // a: the count typed, b: the answer to the warning
    ClipBinary,   // s: the bytes, put on the clipboard as another program would; b: with text too
    ClipRaw,      // s: a whole "Binary Data" block, count included
    ClipText,     // s: text in UTF-8
    Replace,      // s: find, t: replace with, a: 1 Up, b: Ignore case
    ReplaceOne,
    ReplaceAll,
    ReplaceNext,
    Save,
    Shortcut,     // a: Shortcut (Shift+Ins, Shift+Del, Shift+Backspace, Shift+F6), b: the answer to the warning
};

// The Shift+key shortcuts, pressed as a user does: Shift first.
enum class Shortcut { Paste, Cut, Redo, PrevPane };

// view is an index from 0 to 2 into m_views and into the model's views alike. The defaults let a
// table row stop after the last field it needs, as {Act::Copy, 0} does.
struct Action {
    Act act;
    int view;
    // 64 bits wide because InsertBytes also tries counts such as 2147483648, which an int cannot
    // hold.
    std::int64_t a = 0;
    int b = 0, c = 0, d = 0;
    std::string s = {}, t = {};
};

// Bits, combined in b of a Key action: 3 is Shift and Ctrl together.
constexpr int kShift = 1, kCtrl = 2;
// A scoped enumerator does not convert to the integer field a by itself; this keeps the table rows
// short.
constexpr int K(model::Key key) { return static_cast<int>(key); }
using enum model::Key;

// One name for each Act, in the same order, spelled as the enumerator so that a printed row
// compiles.
const char* const kActNames[] = {"Key", "Type", "Click", "Drag", "Scroll", "Undo", "Redo", "Copy", "Cut", "Paste",
                                 "DeleteKey", "InsertBytes", "DeleteBytes", "ClipBinary", "ClipRaw",
                                 "ClipText", "Replace", "ReplaceOne", "ReplaceAll", "ReplaceNext", "Save",
                                 "Shortcut"};

// Writes every byte as a three-digit octal escape, so "A1" becomes \101\061. An octal escape ends
// after three digits at most, so a digit that follows cannot be absorbed, as it would be after \x.
// Since no byte is printed as itself, quotes and braces in the data cannot break up the row, which
// Signature relies on.
std::string Quoted(const std::string& s)
{
    std::string out = "\"";
    char buf[8];
    for (const unsigned char ch : s) {
        std::snprintf(buf, sizeof buf, "\\%03o", ch);
        out += buf;
    }
    return out + "\"";
}

// An action as a row of a C++ table.
std::string Describe(const Action& x)
{
    // The fields come out in the order Action declares them, which is what makes the text usable
    // as an initialiser. Signature cuts this text at its first comma and at its closing brace, so
    // a change of layout has to be made there too.
    std::ostringstream out;
    out << "{Act::" << kActNames[static_cast<int>(x.act)] << ", " << x.view << ", " << x.a << ", " << x.b << ", "
        << x.c << ", " << x.d << ", " << Quoted(x.s) << ", " << Quoted(x.t) << "}";
    return out.str();
}

// Characters typed, with the byte each stores in the character column
// (Windows-1252), none for one the code page lacks.
struct Typed {
    char32_t c;
    std::optional<std::uint8_t> byte;
};
// Latin-1 and Windows-1252 agree below 0x80 and from 0xA0 to 0xFF, so those codes pass unchanged:
// U+00E9 gives E9, while U+20AC needs its own case and gives 80. The cases cover the characters
// this test uses; another one that the code page keeps between 0x80 and 0x9F needs a case of its
// own, or the model will expect it to be refused.
std::optional<std::uint8_t> Cp1252(char32_t c)
{
    switch (c) {
    case U'\u20AC': return 0x80;
    case U'\u0152': return 0x8C;
    case U'\u4E2D': return std::nullopt;
    default: return c < 0x80 || (c >= 0xA0 && c <= 0xFF) ? std::optional<std::uint8_t>(c) : std::nullopt;
    }
}

// Turns the bytes 41 and 00 into "41 00". The separator belongs to each byte after the first, so
// the text has no space at either end, and buf holds exactly a space, two digits and the
// terminator.
std::string HexText(const std::string& bytes)
{
    std::string out;
    char buf[4];
    for (const unsigned char ch : bytes) {
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", ch);
        out += buf;
    }
    return out;
}

// Lowest byte first whatever the machine's own order: 7 becomes 07 00 00 00. This is the count
// that heads a "Binary Data" block.
QByteArray LittleEndian(std::uint32_t n)
{
    QByteArray out(4, 0);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(n >> (8 * i));
    return out;
}

// For a failed step, what is the row from Describe, then ": ", then the text from Compare.
// Signature takes it apart again by that layout.
struct Outcome {
    int failedStep = -1;  // -1: every step matched
    std::string what;
};

} // namespace

// Keeps the running program and the model side by side. Open brings both to the same start, Apply
// does one action to each, and Compare looks for differences; nothing else should change either of
// them between steps, or the next comparison blames the wrong action.
class RandomEdit : public AppTest {
protected:
    // Runs the actions on a fresh program and model; stops at the first difference.
    Outcome Run(const std::string& initial, const std::vector<Action>& actions)
    {
        // An ASSERT inside Open returns from Open alone, so the caller has to ask for the failure
        // itself before it touches m_views.
        Open(initial);
        if (HasFatalFailure())
            return {0, "could not set up the windows"};
        for (std::size_t i = 0; i < actions.size(); ++i) {
            Apply(actions[i]);
            std::string what = Compare();
            if (!what.empty())
                return {static_cast<int>(i), Describe(actions[i]) + ": " + what};
        }
        return {};
    }

    // Ends the program if one is running, so it can be called at any time, also before the first
    // Open. m_doc and m_views keep their old pointers and must not be used until Open has set them
    // again.
    void Close()
    {
        if (!m_app)
            return;
        // A stock of No answers for whatever Exit asks on the way out. Both lists are emptied
        // afterwards so that neither answers nor recorded boxes reach the next run.
        m_answers.assign(64, MbResult::No);
        m_nextDialog = nullptr;
        Exit();
        m_boxes.clear();
        m_answers.clear();
    }

    // Can be called repeatedly in one process, as Shrink does through Run. The three views are set
    // up first and the model is built from them afterwards, because it takes over their measured
    // geometry.
    void Open(const std::string& initial)
    {
        Close();
        // These are globals and outlive the program object. Left alone, the search or the
        // half-typed byte of one run would carry over into the next, and a replayed sequence could
        // end differently from the first time.
        g_findDlg = CFindDlg();
        g_replaceDlg = CReplaceDlg();
        g_bNibblePending = false;
        QGuiApplication::clipboard()->clear();
        const QString path = MakeFile("random.bin", QByteArray(initial.data(), static_cast<qsizetype>(initial.size())));
        Start({path});
        // With both warnings on there is a question for the yes or no in an action to answer.
        m_app->m_bWarnInsert = true;
        m_app->m_bWarnDelete = true;
        m_app->m_bBackup = false;
        m_doc = m_app->Documents().at(0);

        CHexFrame* first = ActiveFrame();
        // The size comes before the split, which then falls at five line heights. Pump lets the
        // layout settle, so that the heights read below are the final ones.
        SizeView(ActiveView(), 8, 11);
        ASSERT_TRUE(first->Splitter()->SplitRow(5 * ActiveView()->m_nLineHeight));
        Pump();
        m_app->m_pMainWnd->OnWindowNew();
        Pump();
        // The new window is expected to be the active one now; the assertion catches the case
        // where it is still the first, which would make two of the three views the same.
        CHexFrame* second = ActiveFrame();
        ASSERT_NE(first, second);
        SizeView(second->Splitter()->View(0), 5, 6);
        // The order fixes what Action::view means: 0 and 1 are the panes of the first window, 2 is
        // the second window. Saved seeds and the regression rows depend on it.
        m_views = {first->Splitter()->View(0), first->Splitter()->View(1), second->Splitter()->View(0)};

        m_model = model::Document();
        m_shapes.clear();
        m_model.bytes.assign(initial.begin(), initial.end());
        for (CCalvoraView* view : m_views) {
            ASSERT_GT(view->m_nBytesPerLine, 0);
            model::View w;
            w.bytesPerLine = view->m_nBytesPerLine;
            // Integer division drops a line that is cut off at the bottom: a view 47 pixels high
            // with lines of 10 has 4 whole lines.
            w.wholeLines = view->height() / view->m_nLineHeight;
            w.dataSize = m_model.Size();
            m_model.views.push_back(w);
            m_shapes.push_back({view->m_nBytesPerLine, view->height()});
        }
        // Compared before any action, so that a wrong start is not blamed on the first step.
        std::string what = Compare();
        ASSERT_EQ(what, "");
    }

    // Goes from the outside in: window, pane, then focus, with the events processed before the
    // action follows. A view that already has the focus is left alone, so a run of actions in one
    // view sees no extra activation between its steps.
    void Activate(int v)
    {
        CCalvoraView* view = m_views[static_cast<std::size_t>(v)];
        if (ActiveView() == view && view->hasFocus())
            return;
        CHexFrame* frame = CHexFrame::FrameOf(view);
        m_app->m_pMainWnd->MdiArea()->setActiveSubWindow(frame);
        frame->SetActiveView(view);
        view->setFocus();
        QApplication::processEvents();
    }

    // sendEvent delivers straight to the view, past the shortcut handling that QTest::keyClick
    // goes through; the Shortcut action uses keyClick for that reason. The text is passed
    // separately from the key code, so characters without a key of their own can be typed too.
    void SendKey(CCalvoraView* view, int key, Qt::KeyboardModifiers mods, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(view, &release);
    }

    // Other: Shift alone, or a key without an action (Caps Lock).
    static int QtKey(model::Key key, bool shift)
    {
        switch (key) {
        case Tab: return Qt::Key_Tab;
        case Left: return Qt::Key_Left;
        case Right: return Qt::Key_Right;
        case Up: return Qt::Key_Up;
        case Down: return Qt::Key_Down;
        case Home: return Qt::Key_Home;
        case End: return Qt::Key_End;
        case PageUp: return Qt::Key_PageUp;
        case PageDown: return Qt::Key_PageDown;
        case Ctrl: return Qt::Key_Control;
        case Other: break;
        }
        return shift ? Qt::Key_Shift : Qt::Key_CapsLock;
    }

    // Qt numbers its letter keys by the capital, so 'f' gives the code of 'F', 0x46; whether it
    // was typed small or large is carried by the event's text. Characters above 0xFF have no code
    // here and rely on the text alone.
    static int QtKeyFor(char32_t c)
    {
        switch (c) {
        case 8: return Qt::Key_Backspace;
        case 13: return Qt::Key_Return;
        case 27: return Qt::Key_Escape;
        default: break;
        }
        if (c >= 'a' && c <= 'z')
            return static_cast<int>(c - 'a' + 'A');
        return c < 0x100 ? static_cast<int>(c) : Qt::Key_unknown;
    }

    QPoint CellPoint(CCalvoraView* view, int row, int cell) const
    {
        return QPoint(cell * view->m_nCharWidth + view->m_nCharWidth / 2,
                      row * view->m_nLineHeight + view->m_nLineHeight / 2);
    }

    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    void SetClipboard(const QString& format, const QByteArray& data)
    {
        auto* mime = new QMimeData;
        mime->setData(format, data);
        QGuiApplication::clipboard()->setMimeData(mime);
    }

    // Types a count into the count dialog and presses OK; a count the dialog
    // refuses leaves it open, and then the test cancels it.
    void AnswerCount(std::int64_t count, bool yes)
    {
        // Has to be set before the command runs, because the dialog opens inside it. The handler
        // outlives this call and therefore holds its values as copies. The answer to the warning
        // is queued only once the count is accepted; after a refusal m_answers stays empty, as
        // Apply left it.
        m_nextDialog = [this, count, yes](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>();
            edit->setText(QString::number(count));
            dialog.accept();
            if (dialog.result() != QDialog::Accepted)
                return static_cast<int>(QDialog::Rejected);
            m_answers = {yes ? MbResult::Yes : MbResult::No};
            return static_cast<int>(QDialog::Accepted);
        };
    }

    // The dialog's fields are found by their number as object name. The bytes go in as hex digits,
    // "AB" as "41 42". insert replaces the selection and runs the field's validator, which setText
    // would not, so the entry passes the checks a typed one does.
    static void Fill(QDialog& dialog, int id, const std::string& bytes)
    {
        auto* edit = dialog.findChild<QLineEdit*>(QString::number(id));
        edit->selectAll();
        if (bytes.empty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            edit->insert(QString::fromStdString(HexText(bytes)));
    }

    // Each case drives the program first and then tells the model the same thing in one call. The
    // model must be given the action's own values, not what the program made of them, or a fault
    // would be copied into both sides and Compare would see nothing.
    void Apply(const Action& x)
    {
        const int v = x.view;
        Activate(v);
        CCalvoraView* view = m_views[static_cast<std::size_t>(v)];
        CMainFrame* main = m_app->m_pMainWnd;
        const bool yes = x.b != 0;
        // An answer that the previous action queued but was never asked for must not serve a
        // question of this one.
        m_answers.clear();
        switch (x.act) {
        case Act::Key: {
            const auto key = static_cast<model::Key>(x.a);
            Qt::KeyboardModifiers mods;
            if (x.b & kShift)
                mods |= Qt::ShiftModifier;
            if (x.b & kCtrl)
                mods |= Qt::ControlModifier;
            // Of these keys Tab alone carries text, as a real press of it does.
            SendKey(view, QtKey(key, x.b & kShift), mods, key == Tab ? QStringLiteral("\t") : QString());
            m_model.KeyDown(v, key, x.b & kShift, x.b & kCtrl);
            break;
        }
        case Act::Type: {
            const auto c = static_cast<char32_t>(x.a);
            // For 'f' the view gets the key F with the text "f" and the model the byte 0x66. For
            // U+20AC it gets an unknown key with the character as text, and the model 0x80. U+4E2D
            // reaches the model with no byte at all.
            SendKey(view, QtKeyFor(c), x.b ? Qt::ShiftModifier : Qt::NoModifier,
                    QString::fromStdU32String(std::u32string(1, c)));
            m_model.Type(v, c, Cp1252(c), x.b);
            break;
        }
        case Act::Click:
            QTest::mouseClick(view, Qt::LeftButton, x.c ? Qt::ShiftModifier : Qt::NoModifier,
                              CellPoint(view, static_cast<int>(x.a), x.b));
            m_model.Click(v, static_cast<int>(x.a), x.b, x.c);
            break;
        case Act::Drag:
            view->repaint();
            QTest::mousePress(view, Qt::LeftButton, {}, CellPoint(view, static_cast<int>(x.a), x.b));
            // The move goes to the end cell before the button is released there, so the view sees
            // a whole gesture, which the model takes as one step.
            QTest::mouseMove(view, CellPoint(view, x.c, x.d));
            QTest::mouseRelease(view, Qt::LeftButton, {}, CellPoint(view, x.c, x.d));
            m_model.Drag(v, static_cast<int>(x.a), x.b, x.c, x.d);
            break;
        case Act::Scroll: {
            // In the order of model::Scroll, since x.a picks from both. RandomAction draws 0 to 5,
            // so the table has to keep six entries.
            static const QAbstractSlider::SliderAction kActions[] = {
                QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderSingleStepAdd,
                QAbstractSlider::SliderPageStepSub, QAbstractSlider::SliderPageStepAdd,
                QAbstractSlider::SliderToMinimum, QAbstractSlider::SliderToMaximum};
            view->ScrollBar()->triggerAction(kActions[x.a]);
            m_model.Scroll(v, static_cast<model::Scroll>(x.a));
            break;
        }
        case Act::Undo:
            main->ExecuteCommand(ID_EDIT_UNDO);
            m_model.Undo(v);
            break;
        case Act::Redo:
            main->ExecuteCommand(ID_REDO);
            m_model.Redo(v);
            break;
        case Act::Copy:
            main->ExecuteCommand(ID_EDIT_COPY);
            m_model.Copy(v);
            break;
        case Act::Cut:
            // Queued before the command, since the box appears while ExecuteCommand is still
            // running. If no warning comes up, the next Apply clears the answer.
            m_answers = {yes ? MbResult::Yes : MbResult::No};
            main->ExecuteCommand(ID_EDIT_CUT);
            m_model.Cut(v, yes);
            break;
        case Act::Paste:
            m_answers = {yes ? MbResult::Yes : MbResult::No};
            main->ExecuteCommand(ID_EDIT_PASTE);
            m_model.Paste(v, yes);
            break;
        case Act::DeleteKey:
            main->ExecuteCommand(ID_DELETE_KEY);
            m_model.DeleteKey(v);
            break;
        case Act::InsertBytes:
            AnswerCount(x.a, yes);
            main->ExecuteCommand(ID_INSERT_BYTES);
            m_model.InsertBytes(v, x.a, yes);
            break;
        case Act::DeleteBytes:
            AnswerCount(x.a, yes);
            main->ExecuteCommand(ID_DELETE_BYTES);
            m_model.DeleteBytes(v, x.a, yes);
            break;
        case Act::ClipBinary: {
            const QByteArray bytes(x.s.data(), static_cast<qsizetype>(x.s.size()));
            auto* mime = new QMimeData;
            // The block is the count followed by the bytes: "xy" goes out as 02 00 00 00 78 79.
            // The model is given the bytes without the count, as Paste should deliver them.
            mime->setData(m_app->m_cfBinaryData, LittleEndian(static_cast<std::uint32_t>(bytes.size())) + bytes);
            // Offered with text too, Paste takes the bytes, zeros included.
            if (x.b)
                mime->setText(QStringLiteral("text"));
            QGuiApplication::clipboard()->setMimeData(mime);
            m_model.clipboard = model::Bytes(x.s.begin(), x.s.end());
            m_model.clipboardOffered = true;
            break;
        }
        case Act::ClipRaw:
            SetClipboard(m_app->m_cfBinaryData, QByteArray(x.s.data(), static_cast<qsizetype>(x.s.size())));
            // No bytes, yet offered: the model tells a clipboard that holds a block it cannot use
            // from one that holds nothing of interest.
            m_model.clipboard = std::nullopt;
            m_model.clipboardOffered = true;
            break;
        case Act::ClipText: {
            const QString text = QString::fromStdString(x.s);
            QGuiApplication::clipboard()->setText(text);
            model::Bytes bytes;
            // The model expects the text as a zero-terminated string in the code page. "A",
            // U+00E9, U+20AC, U+4E2D become 41 E9 80 3F 00, with '?' for the character the page
            // lacks. Text stops at its first zero, so what follows one is not expected, and an
            // empty text still leaves the single 00.
            for (const char32_t c : text.toStdU32String()) {
                const std::uint8_t b = Cp1252(c).value_or('?');
                if (b == 0)
                    break;
                bytes.push_back(b);
            }
            bytes.push_back(0);
            m_model.clipboard = bytes;
            m_model.clipboardOffered = true;
            break;
        }
        case Act::Replace: {
            // Runs inside ExecuteCommand, with its own copy of x. The answer is queued before the
            // click on the last button, since that click may already ask a question, and the
            // button comes last because it closes the dialog with the values entered above it.
            m_nextDialog = [this, x](QDialog& dialog) {
                Fill(dialog, 1003, x.s);
                Fill(dialog, 1005, x.t);
                dialog.findChild<QRadioButton*>(x.a ? QStringLiteral("1007") : QStringLiteral("1008"))->click();
                dialog.findChild<QCheckBox*>(QStringLiteral("1022"))->setChecked(x.b != 0);
                m_answers = {MbResult::Yes};
                dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
                return dialog.result();
            };
            main->ExecuteCommand(ID_REPLACE);
            // Built from the action and not read back from the dialog, so a field that the dialog
            // misreads shows up as a difference.
            model::ReplaceState state;
            state.find.assign(x.s.begin(), x.s.end());
            state.replace.assign(x.t.begin(), x.t.end());
            state.direction = static_cast<int>(x.a);
            state.ignoreCase = x.b != 0;
            m_model.ReplaceDialog(v, state);
            break;
        }
        case Act::ReplaceOne:
            main->ExecuteCommand(ID_REPLACE_ONE);
            m_model.ReplaceOne(v);
            break;
        case Act::ReplaceAll:
            main->ExecuteCommand(ID_REPLACE_ALL);
            m_model.ReplaceAll(v);
            break;
        case Act::ReplaceNext:
            main->ExecuteCommand(ID_REPLACE_NEXT);
            m_model.ReplaceNext(v);
            break;
        case Act::Shortcut: {
            // In the order of Shortcut, because x.a is used both as an index here and as the
            // enumerator below.
            static const Qt::Key kKeys[] = {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_F6};
            const auto shortcut = static_cast<Shortcut>(x.a);
            m_answers = {yes ? MbResult::Yes : MbResult::No};
            // Shortcuts reach only the active window; an open bar may be it.
            QApplication::setActiveWindow(main);
            view->setFocus();
            QTest::keyClick(view, kKeys[x.a], Qt::ShiftModifier);
            // keyClick presses Shift before the key itself, so the model first sees Shift alone,
            // then the shortcut, then the command it stands for. PrevPane has no command to
            // follow; if the focus moves, Activate puts it where the next action wants it.
            m_model.KeyDown(v, Other, true, false);
            m_model.ShiftShortcut(v);
            if (shortcut == Shortcut::Paste)
                m_model.Paste(v, yes);
            else if (shortcut == Shortcut::Cut)
                m_model.Cut(v, yes);
            else if (shortcut == Shortcut::Redo)
                m_model.Redo(v);
            break;
        }
        case Act::Save: {
            // Enabled only while modified: after Undo past a save the file keeps what was saved.
            main->ExecuteCommand(ID_FILE_SAVE);
            if (!m_model.Modified())
                break;
            // Done after the test for Modified, which has to see the state before the save.
            m_model.savedState = m_model.state;
            const QByteArray saved = ReadFile(Path("random.bin"));
            // The form with both ends also fails when one side is longer. The cast is needed
            // because a char may be signed: a stored FF would otherwise compare as -1 with 255.
            if (!std::equal(saved.begin(), saved.end(), m_model.bytes.begin(), m_model.bytes.end(),
                            [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }))
                ADD_FAILURE() << "the saved file differs from the bytes";
            break;
        }
        }
        // Dropped here in case the command opened no dialog; otherwise the handler would answer
        // the dialog of a later action.
        m_nextDialog = nullptr;
        // processEvents does not carry out deleteLater by itself when no event loop is running, as
        // in a test body, so objects waiting for deletion are dealt with explicitly at each step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // The first difference between the program and the model, or "".
    std::string Compare()
    {
        // Collects all the fields that differ instead of stopping at one, because Signature tells
        // kinds of failure apart by the whole set. The wording is part of that as well: changing a
        // label changes the signature.
        std::ostringstream out;
        const model::Document& m = m_model;
        const std::int32_t size = m_doc->m_lSize;
        if (size != m.Size())
            out << "size " << size << ", model " << m.Size() << "; ";
        // The document's recorded size has to agree with its store. Bytes are compared only if
        // store, document and model have one size, which also keeps mismatch, called without an
        // end for the model, within the model's bytes.
        if (m_doc->m_hData.Size() != size)
            out << "store of " << m_doc->m_hData.Size() << " bytes; ";
        else if (size == m.Size()) {
            const QByteArray bytes = DocumentBytes(*m_doc);
            const auto diff = std::mismatch(bytes.begin(), bytes.end(), m.bytes.begin(),
                                            [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
            if (diff.first != bytes.end())
                out << "bytes differ from offset " << (diff.first - bytes.begin()) << "; ";
        }
        if (m_doc->IsModified() != m.Modified())
            out << "modified " << m_doc->IsModified() << ", model " << m.Modified() << "; ";
        // The offset counts only while a digit is pending; without one it may hold anything left
        // from before.
        if (g_bNibblePending != m.pending || (m.pending && g_lNibbleOffset != m.pendingOffset))
            out << "pending digit " << g_bNibblePending << " at " << g_lNibbleOffset << ", model " << m.pending
                << " at " << m.pendingOffset << "; ";
        for (std::size_t i = 0; i < m_views.size(); ++i) {
            CCalvoraView* view = m_views[i];
            const model::View& w = m.views[i];
            // Generic so that offsets, flags and counts share one format. The program's and the
            // model's value should be of the same type, hence the casts on the record counts
            // below.
            auto field = [&](const char* name, auto program, auto expected) {
                if (program != expected)
                    out << "view " << i << " " << name << " " << program << ", model " << expected << "; ";
            };
            field("caret", view->m_lCaret, w.caret);
            field("anchor", view->m_lAnchor, w.anchor);
            field("ascii column", view->m_bAsciiColumn, w.ascii);
            field("top", view->m_lTop, w.top);
            field("undo records", view->m_nUndo, static_cast<std::int32_t>(w.undo.size()));
            field("redo records", view->m_nRedo, static_cast<std::int32_t>(w.redo.size()));
            field("undo lost", view->m_bUndoLost, w.undoLost);
            field("data size", view->m_lDataSize, w.dataSize);
            // The model never recomputes its geometry, so a view that changed shape during the run
            // is reported here rather than as a puzzling caret or scroll position.
            field("bytes per line", view->m_nBytesPerLine, m_shapes[i].first);
            field("height", view->height(), m_shapes[i].second);
            // repaint paints at once instead of on a later event, so the drawing code runs against
            // the state after each single step.
            view->repaint();
        }
        return out.str();
    }

    // ---- random actions, drawn from what the model holds now

    // Mostly a few letters, so that patterns match often, with Ignore case too.
    static std::string RandomBytesOf(std::mt19937_64& rng, int length)
    {
        // 'A' and 0x41 are the same byte, which gives it two chances in seven. One byte in four is
        // drawn from the full range instead. The chars being one byte each, sizeof is the number
        // of entries.
        static const unsigned char kAlphabet[] = {'A', 'B', 'a', 'b', 0x00, 0xFF, 0x41};
        std::string out(static_cast<std::size_t>(length), '\0');
        for (char& ch : out)
            ch = static_cast<char>(rng() % 4 == 0 ? rng() % 256 : kAlphabet[rng() % sizeof kAlphabet]);
        return out;
    }
    static std::string RandomBytes(std::mt19937_64& rng, int maxLength)
    {
        // The length may be 0 and may be maxLength itself, hence the + 1.
        return RandomBytesOf(rng, static_cast<int>(rng() % static_cast<std::uint64_t>(maxLength + 1)));
    }

    // A run of the document's own bytes, so that searches find something.
    std::string Sample(std::mt19937_64& rng, int maxLength)
    {
        // An empty document has nothing to sample, and the remainder below would divide by zero,
        // so it falls back to random bytes. Otherwise the run is cut at the end of the data: with
        // 10 bytes, a start at 8 and a drawn length of 3, two bytes are taken.
        const std::int32_t size = m_model.Size();
        if (size == 0 || rng() % 4 == 0)
            return RandomBytes(rng, maxLength);
        const auto at = static_cast<std::int32_t>(rng() % static_cast<std::uint64_t>(size));
        const std::int32_t n = std::min<std::int32_t>(1 + static_cast<std::int32_t>(rng() % maxLength), size - at);
        return std::string(m_model.bytes.begin() + at, m_model.bytes.begin() + at + n);
    }

    // Whatever it draws depends on rng and on the model's present state alone, which is why a seed
    // repeats a run. Adding, removing or reordering a draw gives old seeds another sequence. view
    // is passed by reference so that the choice lasts from one action to the next.
    Action RandomAction(std::mt19937_64& rng, int& view)
    {
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
        auto chance = [&](int percent) { return pick(100) < percent; };
        // The new view is drawn from all three, so it is the old one again in a third of these
        // cases.
        if (chance(15))
            view = pick(3);
        const model::View& w = m_model.views[static_cast<std::size_t>(view)];
        const std::int32_t size = m_model.Size();
        Action x{Act::Key, view};
        // The bounds below are cumulative: under 30 is a key, 30 to 49 typing, and so on. In a
        // clustered run the kinds below 62 keep 15 chances in 100, so together they drop from 62
        // percent of the actions to about 9, and the rest share what is freed.
        int roll = pick(100);
        // Clustered: most moves of the caret give way to edits where it is, so
        // runs of them stay at one place, as typing does.
        if (m_clustered && roll < 62 && chance(85))
            roll = 62 + pick(38);
        if (roll < 30) {
            // The arrows are listed twice and so come up twice as often as the other keys.
            static const model::Key kKeys[] = {Tab, Left, Right, Up, Down, Home, End, PageUp, PageDown, Other,
                                               Ctrl, Left, Right, Down, Up};
            const model::Key key = kKeys[pick(std::size(kKeys))];
            x.a = K(key);
            x.b = (chance(35) ? kShift : 0) | ((key == Home || key == End) && chance(30) ? kCtrl : 0);
        } else if (roll < 50) {
            // Hex digits in both cases, letters that are no hex digits, control characters, and
            // characters that the code page moves, keeps or lacks.
            static const char32_t kChars[] = {'0', '1', '7', '9', 'a', 'b', 'c', 'D', 'E', 'F', 'f',
                                              'g', 'z', ' ', '~', 8, 13, 27, U'\u00E9', U'\u20AC', U'\u0152',
                                              U'\u00FF', U'\u4E2D'};
            x.act = Act::Type;
            x.a = kChars[pick(std::size(kChars))];
            // Shift+Backspace is Redo's key, not typing.
            x.b = x.a != 8 && chance(15);
        } else if (roll < 56) {
            x.act = Act::Click;
            x.a = pick(w.wholeLines);
            // The range grows with the line: 8 bytes per line give cells 0 to 47. Rows come from
            // the whole lines, so that a line cut off at the bottom is not aimed at.
            x.b = pick(4 * w.bytesPerLine + 16);
            x.c = chance(25);
        } else if (roll < 59) {
            x.act = Act::Drag;
            x.a = pick(w.wholeLines);
            x.b = pick(4 * w.bytesPerLine + 16);
            x.c = pick(w.wholeLines);
            x.d = pick(4 * w.bytesPerLine + 16);
        } else if (roll < 62) {
            x.act = Act::Scroll;
            x.a = pick(6);
        } else if (roll < 69) {
            x.act = Act::Undo;
        } else if (roll < 75) {
            x.act = Act::Redo;
        } else if (roll < 77) {
            x.act = Act::Copy;
        } else if (roll < 79) {
            x.act = Act::Cut;
            x.b = chance(80);
        } else if (roll < 82) {
            x.act = Act::Paste;
            x.b = chance(85);
        } else if (roll < 84) {
            x.act = Act::DeleteKey;
        } else if (roll < 86) {
            x.act = Act::InsertBytes;
            // Out of range: negative, more than the file can grow by, not a 32-bit number.
            static const std::int64_t kOdd[] = {-1, -100, INT32_MAX, 2147483648LL};
            // Usual counts are 0 to 23, and 0 to 2 once the file passes 400 bytes, so that it does
            // not grow without end. An empty file draws from the two negative counts only, because
            // INT32_MAX exceeds what a file can grow by just when it already holds something.
            x.a = chance(85) ? pick(size > 400 ? 3 : 24) : kOdd[pick(size > 0 ? 4 : 2)];
            // Now and then a file big enough for scroll units of more than one byte.
            if (size < 1000 && chance(3))
                x.a = 40000;
            x.b = chance(85);
        } else if (roll < 89) {
            x.act = Act::DeleteBytes;
            // The bytes from the caret to the end; the caret can stand past the last byte, which
            // min turns into 0. Of the counts, 15 in 100 are out of range, one to three past room
            // or below zero. The others are exactly room or a random part of it, quartered while
            // the file is small so that it is not emptied at once: 40 bytes from the caret on give
            // 0 to 10.
            const std::int32_t room = size - std::min(w.caret, size);
            if (chance(15))
                x.a = chance(50) ? room + 1 + pick(3) : -1 - pick(3);
            else
                x.a = chance(20) ? room : pick(room + 1) / (size > 300 ? 1 : 4);
            x.b = chance(85);
        } else if (roll < 90) {
            x.act = Act::ClipText;
            // Among them an empty text, which still pastes its terminator, and one with a
            // character the code page lacks. The tail added below behind a zero must not turn up
            // in the document.
            static const char* const kTexts[] = {"abc", "", "A\u00e9\u20ac\u4e2d", "x", "hello world"};
            x.s = kTexts[pick(std::size(kTexts))];
            if (chance(20))
                x.s += std::string(1, '\0') + "tail";
        } else if (roll < 91) {
            x.act = Act::ClipBinary;
            x.s = RandomBytes(rng, 12);
            x.b = chance(30);
        } else if (roll < 92) {
            x.act = Act::ClipRaw;
            // A block from elsewhere whose count does not fit what it holds.
            const std::string body = RandomBytes(rng, 6);
            static const std::uint32_t kCounts[] = {0xFFFFFFFFu, 0x80000000u, 1000, 7};
            // At least one more than the bytes that follow, whatever was picked, so the count
            // cannot fit by chance.
            const std::uint32_t count = std::max<std::uint32_t>(kCounts[pick(4)], static_cast<std::uint32_t>(body.size() + 1));
            // One time in five the block is 0 to 3 bytes long, too short even for its count, and
            // then no body follows it.
            const QByteArray header = chance(20) ? QByteArray(pick(4), 'x') : LittleEndian(count);
            x.s = header.toStdString() + (header.size() == 4 ? body : std::string());
        } else if (roll < 95) {
            x.act = Act::Replace;
            // Short samples match often; one time in twenty the search text is empty.
            x.s = chance(5) ? std::string() : Sample(rng, 3);
            const int n = static_cast<int>(x.s.size());
            // Covers replacements that shrink, keep or grow the document: for two bytes to find,
            // the replacement has 0 or 1, exactly 2, or 3 to 6. With nothing to find, the first
            // case gives an empty one.
            switch (pick(3)) {
            case 0: x.t = RandomBytesOf(rng, pick(std::max(n, 1))); break;
            case 1: x.t = RandomBytesOf(rng, n); break;
            default: x.t = RandomBytesOf(rng, n + 1 + pick(4)); break;
            }
            x.a = chance(40);
            x.b = chance(30);
        } else if (roll < 98) {
            x.act = Act::ReplaceOne;
        } else if (roll < 99) {
            x.act = Act::ReplaceAll;
        } else if (chance(40)) {
            // Reached by the roll 99 alone, which three actions share: of 1000 scattered actions
            // about 4 are ReplaceNext, 4 shortcuts and 2 saves.
            x.act = Act::ReplaceNext;
        } else if (chance(67)) {
            x.act = Act::Shortcut;
            x.a = pick(4);
            x.b = chance(85);
        } else {
            x.act = Act::Save;
        }
        return x;
    }

    // A failure's kind: the action and the fields that differ, without the numbers.
    static std::string Signature(const std::string& what)
    {
        std::string out;
        // The row escapes all its data, so the first "}: " is its end. "{Act::Undo, 0, ...}: view
        // 1 caret 5, model 4; " is reduced to "{Act::Undo}: view  caret , model ; ". The number of
        // the view goes as well, so the same fault in another view counts as the same kind.
        const std::string rest = what.substr(what.find("}: "));
        std::copy_if(rest.begin(), rest.end(), std::back_inserter(out), [](char ch) { return !std::isdigit(ch); });
        return what.substr(0, what.find(',')) + out;
    }

    // Drops what it can from a failing sequence while it still fails the same way.
    std::vector<Action> Shrink(const std::string& initial, std::vector<Action> actions)
    {
        // The sequence is run once more to get its signature, so what is compared below was
        // produced in the same way on both sides: by Run, from a fresh start.
        const std::string signature = Signature(Run(initial, actions).what);
        // Tries to cut out pieces of half the length, then a quarter, down to single actions: 4,
        // 2, 1 for a sequence of 8. Each try restarts the program, so long sequences take their
        // time. There is one pass per size; the result is short, but not proven to be the
        // shortest.
        for (std::size_t chunk = actions.size() / 2; chunk >= 1; chunk /= 2) {
            for (std::size_t at = 0; at + chunk <= actions.size();) {
                std::vector<Action> fewer = actions;
                fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(at),
                            fewer.begin() + static_cast<std::ptrdiff_t>(at + chunk));
                const Outcome o = Run(initial, fewer);
                // Another kind of failure does not count, or the search could drift to a different
                // fault. Actions behind the failing step are dropped at once. After a cut, at
                // stays where it is, because the following actions have moved up to it.
                if (o.failedStep >= 0 && Signature(o.what) == signature) {
                    fewer.resize(static_cast<std::size_t>(o.failedStep) + 1);
                    actions = std::move(fewer);
                } else {
                    at += chunk;
                }
            }
            if (chunk == 1)
                break;
        }
        return actions;
    }

    // Owned by the program, like the views below; valid from Open to Close.
    CCalvoraDoc* m_doc = nullptr;
    // Read by RandomAction alone; replays ignore it, since their actions are already chosen.
    bool m_clustered = false;
    // In step with m_model.views: one index serves both.
    std::vector<CCalvoraView*> m_views;
    // Bytes per line and height of each view as Open found them, for Compare to hold against the
    // present ones.
    std::vector<std::pair<int, int>> m_shapes;
    model::Document m_model;
};

namespace {

// A row is replayed on a fresh program with initial as the file. In {Act::DeleteBytes, 0, 2, 1}
// view 0 is asked to delete, 2 is the count typed, and 1 answers the warning with Yes.
struct Regression {
    const char* name;
    std::string initial;
    std::vector<Action> actions;
};

// Each row is the shortest sequence found that showed a fault, named after it.
const Regression kRegressions[] = {
    {"PasteOverASelectionAtTheEndPutsTheBytesInItsPlace", "ABCDEFGH",
     {{Act::Key, 0, K(End), kCtrl}, {Act::Key, 0, K(Left), kShift}, {Act::Copy, 0}, {Act::Paste, 0, 0, 1}}},
    {"DeleteBytesBringsTheAnchorBackOntoTheData", "ABCDEFGH",
     {{Act::Key, 0, K(End), kCtrl}, {Act::Key, 0, K(Left), kShift}, {Act::DeleteBytes, 0, 2, 1}}},
    // Paste at the end leaves the caret past the last byte; Delete with nothing selected leaves it there.
    {"DeleteKeyWithoutASelectionLeavesTheCaret", "ABCD",
     {{Act::Key, 0, K(End), kCtrl}, {Act::ClipBinary, 0, 0, 0, 0, 0, "xy"}, {Act::Key, 0, K(Right)},
      {Act::Key, 0, K(Left), kShift}, {Act::Paste, 0, 0, 1}, {Act::Key, 0, K(Down)}, {Act::DeleteKey, 0}}},
    {"ShiftInsertWithNothingSelectedInserts", "ABCD",
     {{Act::ClipBinary, 0, 0, 0, 0, 0, "xy"}, {Act::Key, 0, K(Right)}, {Act::Shortcut, 0, 0, 1}}},
    {"UndoPastASaveMarksTheDocumentModified", "ABCD",
     {{Act::Type, 0, 'f'}, {Act::Type, 0, 'f'}, {Act::Save, 0}, {Act::Undo, 0}, {Act::Save, 0}, {Act::Redo, 0}}},
    {"UndoingUnderAnotherViewsChangeKeepsTheDocumentModified", "ABCD",
     {{Act::Type, 0, 'f'}, {Act::Type, 0, 'f'}, {Act::Type, 2, '1'}, {Act::Type, 2, '2'}, {Act::Undo, 0},
      {Act::Undo, 2}}},
    // One at a time, the other view's anchor reaches byte 0 before the last byte goes, and stays.
    {"ReplaceAllDownToNothingLeavesAnotherViewsAnchorAsOneAtATime", "AAAA",
     {{Act::Key, 0, K(End)}, {Act::Key, 0, K(Left), kShift}, {Act::Replace, 1, 0, 0, 0, 0, "A", ""},
      {Act::ReplaceAll, 1}}},
};

// An unset and an empty variable both give the fallback; text that is no number gives 0, as
// toULongLong does.
std::uint64_t EnvNumber(const char* name, std::uint64_t fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : value.toULongLong();
}

} // namespace

TEST_F(RandomEdit, RegressionsReplay)
{
    for (const Regression& r : kRegressions) {
        // EXPECT lets the remaining rows run after a failure, since each starts from its own Open.
        const Outcome o = Run(r.initial, r.actions);
        EXPECT_EQ(o.failedStep, -1) << r.name << ": step " << o.failedStep << " " << o.what;
    }
}

// Edits scattered over the bytes and edits clustered at one place, with
// searches, saves, copies and undos between them.
TEST_F(RandomEdit, ProgramFollowsTheModel)
{
    const std::uint64_t steps = EnvNumber("CALVORA_RANDOM_STEPS", 3000);
    const std::uint64_t seed = EnvNumber(
        "CALVORA_RANDOM_SEED", static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (const bool clustered : {false, true}) {
        m_clustered = clustered;
        const char* mix = clustered ? "clustered" : "scattered";
        // Printed now too, so that a crash still names its seed.
        std::printf("random editing, %s: seed %llu, %llu steps\n", mix, static_cast<unsigned long long>(seed),
                    static_cast<unsigned long long>(steps));
        // Output to a file or pipe is buffered, and a crash would lose the line without this.
        std::fflush(stdout);
        // Both mixes start from the same seed, so the one number printed is enough to repeat
        // either.
        std::mt19937_64 rng(seed);
        m_model.bytes.clear();
        // Upper limits, not lengths: 0 gives an empty file, and the small ones keep the edits
        // close to both ends of the data.
        static const int kLongest[] = {0, 1, 3, 40, 120, 120};
        std::string initial = RandomBytes(rng, kLongest[rng() % std::size(kLongest)]);
        Open(initial);
        ASSERT_FALSE(HasFatalFailure());

        std::vector<Action> actions;
        int view = 0;
        for (std::uint64_t i = 0; i < steps; ++i) {
            // Recorded before it is applied, so that actions ends with the step that fails, as
            // Shrink needs it.
            actions.push_back(RandomAction(rng, view));
            Apply(actions.back());
            const std::string what = Compare();
            if (what.empty())
                continue;
            ADD_FAILURE() << mix << ", seed " << seed << " (CALVORA_RANDOM_SEED=" << seed << "), step " << i << ": "
                          << Describe(actions.back()) << ": " << what;
            // Left to a variable because each attempt restarts the program and a long run needs
            // many.
            if (qEnvironmentVariableIsSet("CALVORA_RANDOM_SHRINK")) {
                const std::vector<Action> smallest = Shrink(initial, actions);
                std::string rows;
                for (const Action& x : smallest)
                    rows += "    " + Describe(x) + ",\n";
                // The initial bytes are printed with their length, since a zero among them would
                // end a plain literal early. The shortened sequence is run once more to show the
                // message that belongs to it.
                std::printf("{\"Name\", std::string(%s, %zu), {\n%s}},\n  fails with: %s\n", Quoted(initial).c_str(),
                            initial.size(), rows.c_str(), Run(initial, smallest).what.c_str());
            }
            // Once program and model differ, later steps would report consequences of the first
            // fault. The other mix is skipped as well.
            return;
        }
    }
}

// ---- crash recovery
//
// A child process (this program again, running CrashChild) makes random
// edits from a seed and kills itself with SIGKILL after a random number of
// them, leaving the model's bytes at that step beside its files. The
// program then starts on the child's folders and answers Yes: it must show
// exactly those bytes, modified, under the file's path; or, with nothing
// unsaved, ask nothing while the file holds them.
// CALVORA_CRASH_ROUNDS sets the rounds of each shard (default 50),
// CALVORA_CRASH_SEED the first seed (default: the clock's).

TEST_F(RandomEdit, DISABLED_CrashChild)
{
    // Stops a run started by hand, without the parent's variables, before it reaches the kill.
    const QString out = qEnvironmentVariable("CALVORA_CRASH_OUT");
    ASSERT_FALSE(out.isEmpty());
    // Length, journal setting, file and actions are all drawn from this one generator, so the seed
    // alone repeats a child. steps is 0 to 149; with 0 the child dies right after opening its
    // file.
    std::mt19937_64 rng(EnvNumber("CALVORA_CRASH_SEED", 0));
    const std::uint64_t steps = rng() % 150;
    // Half the runs start their journal again on snapshots now and then.
    if (rng() % 2)
        RecoveryJournal::SetSnapshotMinimum(256 + static_cast<std::int64_t>(rng() % 2048));
    static const int kLongest[] = {0, 1, 3, 40, 120, 120};
    Open(RandomBytes(rng, kLongest[rng() % std::size(kLongest)]));
    ASSERT_FALSE(HasFatalFailure());
    int view = 0;
    for (std::uint64_t i = 0; i < steps; ++i)
        Apply(RandomAction(rng, view));
    QFile bytes(out + ".bytes");
    QFile info(out + ".info");
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly) && info.open(QIODevice::WriteOnly));
    bytes.write(reinterpret_cast<const char*>(m_model.bytes.data()), static_cast<qint64>(m_model.bytes.size()));
    // Two lines with the file's path and the state folder, then Compare's text without a line end.
    // The parent splits at the line ends and counts on exactly three pieces, the last of them
    // empty if all went well.
    info.write((Path("random.bin") + "\n" + qEnvironmentVariable("XDG_STATE_HOME") + "\n").toLocal8Bit());
    info.write(Compare().c_str());
    // SIGKILL leaves a process no chance to flush. Closing hands the contents to the system, which
    // keeps them after the process is gone.
    bytes.close();
    info.close();
    ::raise(SIGKILL);
}

namespace {

// Number of test instances, and also the step between the seeds of one shard, which keeps the
// shards apart.
constexpr int kCrashShards = 6;

// Runs this program's CrashChild with the given variables; its wait status.
int RunCrashChild(const std::map<std::string, std::string>& variables, const std::string& log)
{
    // Copies the parent's environment without the variables about to be set, so that no name
    // occurs twice with the child free to find the old value first.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!variables.count(std::string(*e).substr(0, std::string(*e).find('='))))
            env.emplace_back(*e);
    for (const auto& [name, value] : variables)
        env.push_back(name + "=" + value);
    // Holds pointers into the strings of env, so env must be complete by now: another push_back
    // could move them.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // In the new process this link still leads to the present program until exec replaces it, so
    // no path to the binary is needed. The strings are variables because argv takes pointers to
    // writable characters.
    std::string self = "/proc/self/exe", filter = "--gtest_filter=RandomEdit.DISABLED_CrashChild",
                disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's output goes to the log, readable by the owner only. The order counts: descriptor
    // 1 has to be the log before 2 is made a copy of it.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // A child that could not be started or waited for gives -1, which the caller does not take for
    // a death by SIGKILL.
    int status = 0;
    if (rc != 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return status;
}

} // namespace

// The parameter is the number of the shard, from 0 to kCrashShards - 1.
class CrashRecovery : public RandomEdit, public ::testing::WithParamInterface<int> {};

TEST_P(CrashRecovery, KilledProgramComesBackWithTheBytesOfItsLastStep)
{
    const std::uint64_t rounds = EnvNumber("CALVORA_CRASH_ROUNDS", 50);
    const std::uint64_t first = EnvNumber(
        "CALVORA_CRASH_SEED", static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::printf("crash recovery: first seed %llu, %llu rounds\n", static_cast<unsigned long long>(first),
                static_cast<unsigned long long>(rounds));
    // Remembered because each round points the variable at its child's folder; it is put back
    // before the next child inherits the environment.
    const QByteArray stateHome = qgetenv("XDG_STATE_HOME");
    for (std::uint64_t round = 0; round < rounds; ++round) {
        // With a given first seed no two shards use the same one: from 100, shard 2 reaches 100 +
        // 3 * 6 + 2 = 120 in round 3. To repeat a single child, set the first seed to the one
        // reported and run shard 0 for one round.
        const std::uint64_t seed = first + round * kCrashShards + static_cast<std::uint64_t>(GetParam());
        const QString folder = m_dir.filePath(QStringLiteral("crash%1").arg(seed));
        ASSERT_TRUE(QDir().mkpath(folder));
        const std::string out = (folder + "/out").toStdString();
        const int status = RunCrashChild(
            {{"CALVORA_CRASH_OUT", out}, {"CALVORA_CRASH_SEED", std::to_string(seed)}, {"TMPDIR", folder.toStdString()}},
            out + ".log");
        // A failed assertion in the child ends it with an exit code and a crash with another
        // signal, so SIGKILL shows that it got as far as writing its files.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "seed " << seed << ": the child ended otherwise; see " << out << ".log";
        const QByteArray expected = ReadFile(QString::fromStdString(out + ".bytes"));
        const QList<QByteArray> info = ReadFile(QString::fromStdString(out + ".info")).split('\n');
        ASSERT_EQ(info.size(), 3) << "seed " << seed;
        ASSERT_EQ(info[2], "") << "seed " << seed << ": the program left the model before the kill";
        const QString file = QString::fromLocal8Bit(info[0]);

        // Must be set before Start, so that the program looks for its recovery data where the
        // child left it.
        qputenv("XDG_STATE_HOME", info[1]);
        m_answers = {MbResult::Yes};
        m_boxes.clear();
        Start();
        // No box means that nothing was offered for recovery. That is right only if the file on
        // disk already holds the last bytes, which is checked here, so lost edits cannot pass as a
        // quiet start.
        if (m_boxes.empty()) {
            EXPECT_TRUE(m_app->Documents().empty()) << "seed " << seed;
            EXPECT_EQ(ReadFile(file), expected) << "seed " << seed << ": nothing was left unsaved";
        } else {
            // One question for one document; a second box would be an error message or a question
            // that nobody expected.
            EXPECT_EQ(m_boxes.size(), 1u) << "seed " << seed << ": " << m_boxes.back().text.toStdString();
            ASSERT_EQ(m_app->Documents().size(), 1u) << "seed " << seed;
            CCalvoraDoc* doc = m_app->Documents()[0];
            EXPECT_EQ(doc->GetPathName(), file) << "seed " << seed;
            EXPECT_TRUE(doc->IsModified()) << "seed " << seed;
            EXPECT_EQ(DocumentBytes(*doc), expected) << "seed " << seed;
        }
        // The program has to end before the variable changes back and before its folder is
        // removed.
        Close();
        qputenv("XDG_STATE_HOME", stateHome);
        // After a failure the folder stays for inspection. HasFailure covers the whole test, so
        // the folders of later rounds stay too.
        if (!HasFailure())
            QDir(folder).removeRecursively();
    }
}

// Range leaves out its upper end: the shards are 0 to 5.
INSTANTIATE_TEST_SUITE_P(Shards, CrashRecovery, ::testing::Range(0, kCrashShards));
