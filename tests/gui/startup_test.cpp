// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CHexFrame.h"
#include "app/CMainFrame.h"
#include "app/CommandTable.h"
#include "app/DesktopEntry.h"
#include "doc/CCalvoraDoc.h"
#include "platform/DdeServer.h"
#include "platform/FontDesc.h"
#include "platform/IniFile.h"
#include "platform/ModalDialog.h"
#include "view/CCalvoraView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <tuple>

#include <csignal>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starts and ends the program with chosen arguments and stored settings, and checks what it shows,
// opens, registers and writes back. Most tests run it inside the test process: they call Start,
// look at the application object and the recorded message boxes, then call Exit. Settings are
// written on exit, so they are read from disk again only after it. The signal tests differ, as
// they let a child process end by SIGTERM and then examine the files it left from the parent.
IniFile SavedProfile() { return IniFile::Load(CCalvoraApp::ProfilePath().toStdString()); }

} // namespace

using Startup = AppTest;

TEST_F(Startup, WithoutProfileUsesDefaultsAndWritesThemAtExit)
{
    Start();
    EXPECT_EQ(m_app->m_bBackup, 1);
    EXPECT_EQ(m_app->m_strFontName, "Fixedsys");
    EXPECT_EQ(m_app->m_nFontHeight, -12);
    EXPECT_EQ(m_app->m_nFontWeight, 400);
    EXPECT_EQ(m_app->m_nCharSet, 0);
    EXPECT_EQ(m_app->m_nFontFamily, 1);
    EXPECT_EQ(m_app->m_bWarnInsert, 1);
    EXPECT_EQ(m_app->m_bWarnDelete, 1);
    ASSERT_TRUE(m_app->m_hDefaultFont);
    // The stored face name stays "Fixedsys" whatever is installed; only the font made from it may
    // be another face, and that one must still have columns of equal width.
    EXPECT_TRUE(IsFixedPitch(*m_app->m_hDefaultFont)) << "a face the system lacks still gives fixed pitch";
    EXPECT_TRUE(m_app->m_pMainWnd->isVisible());
    EXPECT_FALSE(m_app->m_pMainWnd->isMaximized());
    EXPECT_TRUE(m_app->m_pMainWnd->Frames().empty()) << "no empty document at start-up";
    EXPECT_TRUE(m_boxes.empty());

    Exit();
    const IniFile profile = SavedProfile();
    EXPECT_EQ(profile.GetString("Options", "Fontname", ""), "Fixedsys");
    EXPECT_EQ(profile.GetInt("Options", "Warn before deleting", -1), 1);
    // Names are looked up without regard to case, hence the lower-case section and key. The
    // default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(profile.GetInt("window", "max", -1), 0);
    EXPECT_TRUE(profile.Value("Window", "Left").has_value());
}

TEST_F(Startup, StoredValuesComeBackAndOtherSectionsSurvive)
{
    // The section and key are in lower case to show that such entries are read as well. The
    // Settings and Mine sections hold entries this test never touches in the program, and they
    // must come through the rewriting at exit.
    Start({}, "[Settings]\nPreviewPages=2\n[options]\nbackup=0\nFontname=DejaVu Sans Mono\nFontheight=-20\n"
              "Warn before inserting=0\n[Mine]\nkeep=me\n");
    EXPECT_EQ(m_app->m_bBackup, 0);
    EXPECT_EQ(m_app->m_strFontName, "DejaVu Sans Mono");
    EXPECT_EQ(m_app->m_nFontHeight, -20);
    EXPECT_EQ(m_app->m_bWarnInsert, 0);
    EXPECT_EQ(m_app->m_bWarnDelete, 1);
    m_app->m_nFontWeight = 700;  // as the Options dialog would change it
    Exit();

    const IniFile profile = SavedProfile();
    EXPECT_EQ(profile.GetInt("Options", "Backup", -1), 0);
    EXPECT_EQ(profile.GetInt("Options", "Fontweight", -1), 700);
    EXPECT_EQ(profile.GetString("Settings", "PreviewPages", ""), "2");
    EXPECT_EQ(profile.GetString("Mine", "keep", ""), "me");
}

TEST_F(Startup, AStoredStyleTheMachineLacksShowsTheNearestFaceAndIsKept)
{
    // No installed face of the family is as heavy as this.
    Start({MakeFile("a.bin", "abc")}, "[Options]\nFontname=DejaVu Sans Mono\nFontweight=950\n");
    ASSERT_TRUE(m_app->m_hDefaultFont);
    EXPECT_EQ(QFontInfo(*m_app->m_hDefaultFont).family(), "DejaVu Sans Mono");
    EXPECT_GT(QFontMetrics(ActiveView()->m_hFont).horizontalAdvance("abc"), 0) << "the view shows text";
    Exit();
    // The heavy weight picks a substitute for display only. Were the substitute's weight written
    // back, the stored choice would be lost at the first exit.
    EXPECT_EQ(SavedProfile().GetInt("Options", "Fontweight", -1), 950) << "the user's value stays in the settings";
}

TEST_F(Startup, AFifoInThePlaceOfTheProfileNeitherHangsNorIsWrittenOver)
{
    const QByteArray profile = QFile::encodeName(CCalvoraApp::ProfilePath());
    QFile::remove(CCalvoraApp::ProfilePath());
    // Opening a FIFO for reading normally blocks until a writer appears, which would stop the
    // start for good. It must be in place before InitInstance, which reads the settings and here
    // falls back to the defaults.
    ASSERT_EQ(::mkfifo(profile.constData(), 0600), 0);
    m_app = std::make_unique<CCalvoraApp>();
    ASSERT_TRUE(m_app->InitInstance(QStringList()));
    EXPECT_EQ(m_app->m_strFontName, "Fixedsys");
    Exit();
    struct stat st {};
    // lstat looks at the path itself, so a regular file written or renamed over the FIFO at exit
    // would be noticed.
    ASSERT_EQ(::lstat(profile.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(Startup, StoredRectangleAndMaximisedFlagApply)
{
    Start({}, "[Window]\nLeft=40\nTop=30\nRight=840\nBottom=630\nMax=1\n");
    EXPECT_TRUE(m_app->m_pMainWnd->isMaximized());
    Exit();

    Start({}, "[Window]\nLeft=40\nTop=30\nRight=840\nBottom=630\n");
    EXPECT_FALSE(m_app->m_pMainWnd->isMaximized());
    EXPECT_EQ(m_app->m_pMainWnd->frameGeometry().topLeft(), QPoint(40, 30));
    // The stored values are edges of the outer frame, so the size is 840 - 40 by 630 - 30.
    EXPECT_EQ(m_app->m_pMainWnd->frameGeometry().size(), QSize(800, 600));
}

TEST_F(Startup, HostileStoredValuesGiveAWindowOnTheScreenAndTheDefaultFont)
{
    // The first three rows store rectangles at the integer limit, wholly left of the screen, and
    // tiny and far beyond its right edge. The last row stores font values out of range and a word
    // where a number belongs. Each start must still give a window that can be reached and the
    // default font.
    for (const char* profile :
         {"[Window]\nLeft=-2147483648\nTop=-2147483648\nRight=-2147483648\nBottom=-2147483648\n",
          "[Window]\nLeft=-50000\nTop=0\nRight=-49200\nBottom=600\n",
          "[Window]\nLeft=100000\nTop=100000\nRight=100010\nBottom=100010\n",
          "[Options]\nFontheight=-2147483648\nFontweight=2147483647\nCharset=-2147483648\nFontFamily=junk\n"}) {
        Start({}, profile);
        // The caption, and enough of the window to take hold of it, on the screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect frame = m_app->m_pMainWnd->frameGeometry();
        const QRect shown = screen & frame;
        EXPECT_GE(frame.top(), screen.top()) << profile;
        EXPECT_GE(shown.width(), 48) << profile;
        EXPECT_GE(shown.height(), 48) << profile;
        const FontDesc font = m_app->DefaultFontDesc();
        EXPECT_EQ(std::tuple(font.height, font.weight, font.charSet, font.pitchAndFamily), std::tuple(-12, 400, 0, 1))
            << profile;
        Exit();
    }
}

TEST_F(Startup, CommandLineOpensEachTokenAndReportsTheOnesThatFail)
{
    const QString a = MakeFile("a.bin", "AAAA");
    const QString b = MakeFile("b b.bin", "BB");
    // Three arguments: a plain path, the same path with quote characters inside it, and a path
    // with a blank. No shell is involved, so the quotes are part of the second name and no such
    // file exists.
    Start({a, "\"" + a + "\"", b});
    ASSERT_EQ(m_app->Documents().size(), 2u);
    EXPECT_EQ(m_app->Documents()[0]->m_lSize, 4);
    EXPECT_EQ(m_app->Documents()[1]->GetPathName(), b) << "a blank inside one argument stays in the path";
    ASSERT_EQ(m_boxes.size(), 1u) << "the quoted token keeps its quotes and fails";
    EXPECT_TRUE(m_boxes[0].text.contains(a));
    EXPECT_TRUE(m_app->ShouldRun());
}

TEST_F(Startup, PrintSwitchClosesTheProgramAfterTheCommandLine)
{
    const QString a = MakeFile("a.bin", "AAAA");
    Start({a, "/p"});
    EXPECT_FALSE(m_app->ShouldRun());
    EXPECT_FALSE(m_app->m_pMainWnd->isVisible());
    EXPECT_TRUE(m_app->Documents().empty());
}

TEST_F(Startup, ThePrintSwitchEndsWithAFailureWhenAFileWasNotPrinted)
{
    const QString a = MakeFile("a.bin", "AAAA");
    const QString pdf = Path("a.pdf");
    enum class Dialog { None, Print, Cancel };
    // The switch prints just the argument that follows it. A path before it is only opened, so its
    // failure leaves the status at 0, and with nothing behind the switch there is nothing to print
    // and no failure. A path after a failed one shows no print dialog.
    const struct {
        const char* name;
        QStringList arguments;
        Dialog dialog;
        int status;
    } rows[] = {
        {"printed", {"/p", a}, Dialog::Print, 0},
        {"nothing asked to print", {a, "/p"}, Dialog::None, 0},
        {"a file that does not exist", {"/p", Path("missing.bin"), a}, Dialog::None, 1},
        {"an empty name", {"/p", ""}, Dialog::None, 1},
        {"the print dialog cancelled", {"/p", a}, Dialog::Cancel, 1},
        {"a missing file only opened", {Path("missing.bin"), "/p", a}, Dialog::Print, 0},
    };
    for (const auto& row : rows) {
        if (row.dialog != Dialog::None)
            m_nextDialog = [&row, pdf](QDialog& dialog) {
                auto* print = qobject_cast<QPrintDialog*>(&dialog);
                // Any dialog other than the print dialog is rejected, which makes the row's
                // expected status fail instead of hanging the test.
                if (!print || row.dialog == Dialog::Cancel)
                    return static_cast<int>(QDialog::Rejected);
                // Printing into a PDF file makes the row independent of an installed printer.
                print->printer()->setOutputFormat(QPrinter::PdfFormat);
                print->printer()->setOutputFileName(pdf);
                return static_cast<int>(QDialog::Accepted);
            };
        Start(row.arguments);
        EXPECT_FALSE(m_nextDialog) << row.name << ": the print dialog was shown";
        EXPECT_FALSE(m_app->ShouldRun()) << row.name;
        // ExitInstance is called directly because its return value is the program's exit status.
        EXPECT_EQ(m_app->ExitInstance(), row.status) << row.name;
        m_app.reset();
        Pump();
    }
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

// SIGTERM sent to a program of its own: the test runs again in a child
// process up to the statement, which ends that process. Both find the
// settings, the socket and the journals in one folder that the parent names.
class EndSignal : public AppTest {
protected:
    void EndOnSignal(bool underDialog);
};

void EndSignal::EndOnSignal(bool underDialog)
{
    // In this style the child starts the test program anew and runs the test from its beginning,
    // so everything above the EXPECT_EXIT statement happens in both processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const kShared = "CALVORA_TEST_SIGNAL_FOLDER";
    // The parent sets the variable and the child inherits it, so the child finds it filled and
    // uses the same folder instead of naming one of its own.
    if (qEnvironmentVariableIsEmpty(kShared))
        qputenv(kShared, Path("signal").toLocal8Bit());
    const QString shared = qEnvironmentVariable(kShared);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME"}) {
        QDir().mkpath(shared + '/' + name);
        // The XDG rules ask for a runtime directory that only its owner can enter.
        QFile::setPermissions(shared + '/' + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, (shared + '/' + name).toLocal8Bit());
    }
    const QString file = shared + "/a.bin";
    const QString socket = DdeServer::SocketPath(CCalvoraApp::DdeService(), QStringLiteral("system"), false);
    // The child leaves with 3 or 4 if its preparation fails and with 5 if the dialog returns, so
    // only an orderly end gives the expected 0.
    EXPECT_EXIT(
        {
            QFile bytes(file);
            if (!bytes.open(QIODevice::WriteOnly) || bytes.write("abcd") != 4)
                std::_Exit(3);
            bytes.close();
            auto app = std::make_unique<CCalvoraApp>();
            if (!app->InitInstance(QStringList{file}) || !QFileInfo::exists(socket))
                std::_Exit(4);
            app->m_pMainWnd->ActiveView()->OnChar('4');
            app->m_pMainWnd->ActiveView()->OnChar('1');
            if (underDialog) {
                // The handler signals its own process and then keeps the event loop turning
                // without returning, as an open dialog would. The program has to end from within
                // this nested loop.
                SetModalHandler([](QDialog&) {
                    ::kill(::getpid(), SIGTERM);
                    for (;;)
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    return 0;
                });
                app->m_pMainWnd->ExecuteCommand(ID_APP_ABOUT);
                std::_Exit(5);
            }
            QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
            QApplication::exec();
            const int status = app->ExitInstance();
            app.reset();
            std::_Exit(status);
        },
        ::testing::ExitedWithCode(0), "");
    // Unset so that the next signal test in this process gets a folder of its own, without the
    // settings and journals left here.
    qunsetenv(kShared);

    // The parent has set the same XDG folders for itself above, so it reads the settings that the
    // child wrote.
    const IniFile profile = SavedProfile();
    EXPECT_TRUE(profile.Value("Window", "Left").has_value()) << "the settings were written";
    EXPECT_FALSE(QFileInfo::exists(socket)) << "the socket is gone";
    EXPECT_EQ(ReadFile(file), QByteArray("abcd")) << "nothing was saved";
    m_answers = {MbResult::Yes};
    Start();
    ASSERT_EQ(m_boxes.size(), 1u) << "the next start offers the changes back";
    EXPECT_TRUE(m_boxes[0].text.contains("Recover the unsaved changes") && m_boxes[0].text.contains("a.bin"))
        << m_boxes[0].text.toStdString();
    ASSERT_EQ(m_app->Documents().size(), 1u);
    EXPECT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_SAVE));
    // The child typed the hex digits 4 and 1 over the first byte, which makes it 0x41, "A". The
    // journal brought that edit back, and only the save puts it into the file.
    EXPECT_EQ(ReadFile(file), QByteArray("Abcd")) << "the typed byte came back";
}

TEST_F(EndSignal, EndsAsExitDoesAndKeepsTheJournals) { EndOnSignal(false); }

TEST_F(EndSignal, UnderADialogEndsAsExitDoesAndKeepsTheJournals) { EndOnSignal(true); }

TEST_F(Startup, CapitalPrintSwitchIsAFileName)
{
    // Switches are matched by case, so this is taken as a path; no such file exists, which gives
    // the one message, and the program stays open.
    Start({"/P"});
    EXPECT_TRUE(m_app->ShouldRun());
    EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(Startup, RegistersTheFileTypeAtEveryStartOutOfTheMenu)
{
    const QString entry = qEnvironmentVariable("XDG_DATA_HOME") + "/applications/hexfile.desktop";
    // Removing the entry first proves that what is read below was written by this very start.
    QFile::remove(entry);
    Start();
    const QByteArray text = ReadFile(entry);
    EXPECT_TRUE(text.contains("Name=Velm Calvora\n"));
    EXPECT_TRUE(text.contains("\nNoDisplay=true\n"));
    EXPECT_TRUE(text.contains("\nIcon=" CALVORA_APP_ID "\n"));
    EXPECT_TRUE(text.contains("\nTryExec=" + QCoreApplication::applicationFilePath().toUtf8() + "\n"));
    EXPECT_TRUE(text.contains("Exec=" + QCoreApplication::applicationFilePath().toUtf8() + " %f\n"));
    EXPECT_TRUE(text.contains(" /p %f\n"));
    EXPECT_TRUE(text.contains("X-Calvora-DDE-Application=CALVORA\n"));
    EXPECT_FALSE(text.contains("MimeType"));
}

TEST_F(Startup, FirstWindowFitsTheScreen)
{
    Start();
    const QScreen* screen = m_app->m_pMainWnd->screen();
    const QRect area = screen->availableGeometry();
    const QRect frame = m_app->m_pMainWnd->frameGeometry();
    // The outer frame with its caption must fit, not just the client area.
    EXPECT_TRUE(area.contains(frame)) << "frame " << frame.width() << "x" << frame.height() << " on "
                                      << area.width() << "x" << area.height() << " at scale "
                                      << screen->devicePixelRatio();
    // The Part's size stays where it fits.
    if (area.width() >= 1024 && area.height() >= 720) {
        EXPECT_EQ(m_app->m_pMainWnd->size(), QSize(1024, 720));
    }
}

TEST_F(Startup, OpeningAnOpenPathActivatesItsWindow)
{
    const QString a = MakeFile("a.bin", "AAAA");
    MakeFile("b.bin", "BB");
    ASSERT_TRUE(QFile::link(a, Path("link.bin")));
    Start({a, Path("b.bin")});
    CCalvoraDoc* first = m_app->Documents()[0];
    // The link and the path with "/./" are other spellings of the first file. Both must give the
    // document already open, since two documents on one file could overwrite each other's changes.
    EXPECT_EQ(m_app->OpenDocumentFile(Path("link.bin")), first);
    EXPECT_EQ(m_app->OpenDocumentFile(m_dir.path() + "/./a.bin"), first);
    Pump();
    EXPECT_EQ(m_app->Documents().size(), 2u);
    // The second file was opened last and had the active window, so finding the first one here
    // shows that the calls switched to it.
    EXPECT_EQ(ActiveFrame()->GetDocument(), first);
}

TEST_F(Startup, LocalSocketCommandsOpenFilesAndJunkIsDropped)
{
    const QString a = MakeFile("a(1).bin", "AAAA");
    const QString b = MakeFile("b.bin", "BB");
    Start();
    const QString service = CCalvoraApp::DdeService();
    // Of the three commands only the first is taken: the verb must be in lower case, and text
    // longer than the largest command is dropped.
    ASSERT_TRUE(DdeServer::Send(service, "system", "open(" + b + ")"));
    ASSERT_TRUE(DdeServer::Send(service, "system", "OPEN(" + a + ")"));
    ASSERT_TRUE(DdeServer::Send(service, "system", QString(DdeServer::kMaxCommand + 10, 'x')));
    // The commands arrive through the event loop, so the test waits in steps of 20 ms, for about a
    // second at most, and stops when the first document appears.
    for (int i = 0; i < 50 && m_app->Documents().empty(); ++i)
        QTest::qWait(20);
    Pump();
    ASSERT_EQ(m_app->Documents().size(), 1u);
    EXPECT_EQ(m_app->Documents()[0]->GetPathName(), b);
    // The path ends at the first ')': "a(1" does not exist and is reported.
    ASSERT_TRUE(DdeServer::Send(service, "system", "open(" + a + ")"));
    for (int i = 0; i < 50 && m_boxes.empty(); ++i)
        QTest::qWait(20);
    // One box also shows that the earlier OPEN was ignored: had it been taken, its path would have
    // been cut at the same place and reported too.
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_app->Documents().size(), 1u);
}
