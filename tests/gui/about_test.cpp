// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CStartupDlg.h"
#include "app/CommandTable.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Checks the startup screen, the About box and the print dialogs in a running program. Where a
// command opens a dialog, the test first puts a callback in m_nextDialog, which inspects or fills
// the dialog while ExecuteCommand is still running; the results are compared afterwards.
// LabelTexts gathers the non-empty label texts of a window for these comparisons.
QStringList LabelTexts(const QWidget& window)
{
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.push_back(label->text());
    return texts;
}

} // namespace

using AboutAndStartup = AppTest;

TEST_F(AboutAndStartup, StartupScreenIsCentredAboveTheMainWindowAndGoesAtItsTimer)
{
    Start();
    ASSERT_TRUE(g_pStartupDlg);
    CStartupDlg* screen = g_pStartupDlg;
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->windowFlags() & Qt::FramelessWindowHint) << "no caption";
    EXPECT_EQ(screen->parentWidget(), m_app->m_pMainWnd);
    EXPECT_EQ(LabelTexts(*screen),
              QStringList({"Velm Calvora for Microsoft Windows", "Version 1.1", "Build date: 03-17-95"}));
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    const QRect own = screen->frameGeometry();
    // Each half is rounded down by itself: on a desktop 800 wide, a screen 301 wide starts at 400
    // - 150 = 250, whereas (800 - 301) / 2 would give 249.
    EXPECT_EQ(own.topLeft(), QPoint(desktop.width() / 2 - own.width() / 2, desktop.height() / 2 - own.height() / 2));
    EXPECT_EQ(QApplication::activeWindow(), m_app->m_pMainWnd) << "the user goes on in the main window";

    // While it is shown, the About box opens.
    QStringList about;
    // Capturing by reference works because the callback runs before ExecuteCommand returns. If no
    // dialog opened, the list would stay empty and the comparison below would fail.
    m_nextDialog = [&](QDialog& dialog) {
        EXPECT_TRUE(g_pStartupDlg && g_pStartupDlg->isVisible());
        about = LabelTexts(dialog);
        about.push_front(dialog.windowTitle());
        const auto buttons = dialog.findChildren<QPushButton*>();
        // The count is tested first, so buttons[0] is not touched when there are no buttons.
        EXPECT_TRUE(buttons.size() == 1 && buttons[0]->text() == "OK" && buttons[0]->isDefault());
        return static_cast<int>(QDialog::Accepted);
    };
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_APP_ABOUT));
    EXPECT_EQ(about, QStringList({"About Calvora", "Velm Calvora Version 1.1"}));

    auto* timer = screen->findChild<QTimer*>();
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    // The interval has to be checked before the restart below, which replaces it with 1 ms.
    EXPECT_EQ(timer->interval(), 20000);
    timer->start(1);  // let the 20 seconds pass at once
    EXPECT_TRUE(QTest::qWaitFor([] { return !g_pStartupDlg; }, 2000));
}

TEST_F(AboutAndStartup, ClosingTheProgramEarlyTakesTheStartupScreenWithIt)
{
    Start();
    // A QPointer turns null when its object is deleted, so it shows that the screen itself is gone
    // and not just that the global was cleared.
    const QPointer<CStartupDlg> screen = g_pStartupDlg;
    ASSERT_TRUE(screen);
    m_app->m_pMainWnd->close();
    // Lets a deletion that closing has only queued take place before the check.
    Pump();
    EXPECT_FALSE(screen);
}

TEST_F(AboutAndStartup, AboutAndPrintSetupWorkWithoutADocument)
{
    Start();
    QStringList titles;
    for (int id : {ID_APP_ABOUT, ID_FILE_PRINT_SETUP}) {
        // Set again on each pass, since the handler clears the callback after one dialog. Both
        // dialogs are rejected, yet the command must still report that it was handled.
        m_nextDialog = [&](QDialog& dialog) {
            titles.push_back(dialog.windowTitle());
            return static_cast<int>(QDialog::Rejected);
        };
        EXPECT_TRUE(m_app->m_pMainWnd->ExecuteCommand(id)) << id;
    }
    EXPECT_EQ(titles, QStringList({"About Calvora", "Print Setup"}));
}

TEST_F(AboutAndStartup, PrintSetupChoosesThePrinterLaterJobsUse)
{
    Start({MakeFile("s.bin", "setup")});
    const QString pdf = Path("setup.pdf");
    // The choices are made on the dialog's own printer object. Output to a PDF file lets the later
    // job run without a real printer.
    m_nextDialog = [pdf](QDialog& dialog) {
        auto& print = static_cast<QPrintDialog&>(dialog);
        print.printer()->setOutputFormat(QPrinter::PdfFormat);
        print.printer()->setOutputFileName(pdf);
        print.printer()->setPageOrientation(QPageLayout::Landscape);
        return static_cast<int>(QDialog::Accepted);
    };
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT_SETUP));
    // The print dialog must open with the file name and orientation accepted in the setup.
    // Accepting it unchanged then prints to that file.
    m_nextDialog = [pdf](QDialog& dialog) {
        auto& print = static_cast<QPrintDialog&>(dialog);
        EXPECT_EQ(print.printer()->outputFileName(), pdf);
        EXPECT_EQ(print.printer()->pageLayout().orientation(), QPageLayout::Landscape);
        return static_cast<int>(QDialog::Accepted);
    };
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_TRUE(QFile::exists(pdf));
}
