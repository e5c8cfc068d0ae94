#include "GuiTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CStartupDlg.h"
#include "app/CommandTable.h"
#include "platform/IniFile.h"
#include "view/CCalvoraView.h"
#include "view/HexLine.h"

#include <QDialog>
#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QTimer>
#include <QApplication>

namespace {

// The text of a PDF's pages, laid out as printed; one string per page.
QStringList PdfPages(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils) could not read " << pdf.toStdString();
        return {};
    }
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QChar('\f'));
    // The text ends with a page break.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.pop_back();
    return pages;
}

} // namespace

class Print : public AppTest {
protected:
    // The next print dialog chooses a PDF file and prints.
    void PrintToPdfNext(const QString& pdf)
    {
        m_nextDialog = [pdf](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            EXPECT_TRUE(print) << "the print dialog";
            if (!print)
                return static_cast<int>(QDialog::Rejected);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            return static_cast<int>(QDialog::Accepted);
        };
    }
};

TEST_F(Print, PagesHoldThePathTheLinesAndThePageNumber)
{
    QByteArray bytes;
    for (int i = 0; i < 100; ++i)
        bytes.append(static_cast<char>('A' + i % 26));
    const QString file = MakeFile("dump.bin", bytes);
    Start({file});
    const QString pdf = Path("out.pdf");
    PrintToPdfNext(pdf);
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));

    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    QStringList lines = pages[0].split(QChar('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.simplified();
    lines.removeAll(QString());
    const CCalvoraView* view = ActiveView();
    const int b = view->m_nPrintBytesPerLine;
    ASSERT_GT(b, 8);
    ASSERT_LT(b, 100) << "the small document must need a partial last line";
    const int dataLines = (100 + b - 1) / b;
    ASSERT_EQ(lines.size(), dataLines + 2) << pages[0].toStdString();
    EXPECT_EQ(lines.front(), file);
    const std::span<const std::uint8_t> all(reinterpret_cast<const std::uint8_t*>(bytes.constData()), 100);
    for (int i = 0; i < dataLines; ++i) {
        const auto part = all.subspan(static_cast<std::size_t>(i * b));
        const QString expected = QString::fromStdString(FormatHexLine(i * b, part, b)).simplified();
        EXPECT_EQ(lines[i + 1], expected) << "line " << i;
    }
    EXPECT_TRUE(lines.back() == "- 1 -") << lines.back().toStdString();
}

TEST_F(Print, TwoPagesWorthOfBytesPrintThreePagesTheLastEmpty)
{
    Start({MakeFile("one.bin", "x")});
    PrintToPdfNext(Path("first.pdf"));
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
    const std::int32_t pageBytes = ActiveView()->m_lPrintPageBytes;
    ASSERT_GT(pageBytes, 0);

    const QString file = MakeFile("two.bin", QByteArray(2 * pageBytes, 'z'));
    m_app->OpenDocumentFile(file);
    PrintToPdfNext(Path("two.pdf"));
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
    const QStringList pages = PdfPages(Path("two.pdf"));
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[1].contains(file));
    const int b = ActiveView()->m_nPrintBytesPerLine;
    EXPECT_TRUE(pages[1].contains(QString::asprintf("%08X ", 2 * pageBytes - b))) << "the last line";
    EXPECT_TRUE(pages[1].trimmed().endsWith("- 2 -"));
    EXPECT_TRUE(pages[2].trimmed().isEmpty()) << pages[2].toStdString();

    int previewPages = 0;
    m_nextDialog = [&](QDialog& dialog) {
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        preview->updatePreview();
        previewPages = preview->pageCount();
        return static_cast<int>(QDialog::Rejected);
    };
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    EXPECT_EQ(previewPages, 3) << "the preview shows the printed pages";
}

TEST_F(Print, NewDocumentPrintsOneEmptyPage)
{
    Start();
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_NEW));
    PrintToPdfNext(Path("new.pdf"));
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
    const QStringList pages = PdfPages(Path("new.pdf"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].trimmed().isEmpty()) << pages[0].toStdString();
}

TEST_F(Print, PrintSwitchPrintsTheFileAndEndsWithoutStartupScreen)
{
    const QString file = MakeFile("p.bin", "hello");
    const QString pdf = Path("p.pdf");
    PrintToPdfNext(pdf);
    Start({"/p", file});
    EXPECT_FALSE(m_app->ShouldRun());
    const QStringList pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains("68 65 6C 6C 6F")) << pages[0].toStdString();
    EXPECT_FALSE(g_pStartupDlg);
}

TEST_F(Print, CancelledPrintDialogPrintsNothing)
{
    Start({MakeFile("c.bin", "abc")});
    const QString pdf = Path("c.pdf");
    m_nextDialog = [pdf](QDialog& dialog) {
        static_cast<QPrintDialog&>(dialog).printer()->setOutputFileName(pdf);
        return static_cast<int>(QDialog::Rejected);
    };
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Print, CancelBetweenPagesStopsTheJob)
{
    Start({MakeFile("one.bin", "x")});
    PrintToPdfNext(Path("first.pdf"));
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
    const std::int32_t pageBytes = ActiveView()->m_lPrintPageBytes;

    m_app->OpenDocumentFile(MakeFile("long.bin", QByteArray(20 * pageBytes, 'z')));
    const QString pdf = Path("long.pdf");
    PrintToPdfNext(pdf);
    int pagesBefore = -1;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(widget)) {
                pagesBefore = progress->labelText().mid(5).toInt();
                progress->cancel();
            }
    });
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT);
    EXPECT_GE(pagesBefore, 1) << "the job offered a Cancel";
    EXPECT_FALSE(QFile::exists(pdf)) << "no partial print is left behind";
}

TEST_F(Print, PreviewShowsThePrintedPagesAndKeepsThePageCountChosen)
{
    Start({MakeFile("v.bin", "preview")}, "[Settings]\nPreviewPages=2\n");
    m_nextDialog = [](QDialog& dialog) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
        EXPECT_TRUE(preview);
        if (!preview)
            return static_cast<int>(QDialog::Rejected);
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        pages->updatePreview();
        EXPECT_EQ(pages->pageCount(), 1);
        EXPECT_EQ(pages->viewMode(), QPrintPreviewWidget::FacingPagesView) << "two pages, as stored";
        pages->setViewMode(QPrintPreviewWidget::SinglePageView);
        return static_cast<int>(QDialog::Rejected);
    };
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    EXPECT_GT(ActiveView()->m_nPrintLines, 0) << "the preview measured its pages as printing does";
    Exit();
    EXPECT_EQ(IniFile::Load(CCalvoraApp::ProfilePath().toStdString()).GetInt("Settings", "PreviewPages", 0), 1);
}

TEST_F(Print, PreviewPagesAreNotWrittenUntilChosen)
{
    Start({MakeFile("v.bin", "preview")});
    m_nextDialog = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    Exit();
    EXPECT_FALSE(IniFile::Load(CCalvoraApp::ProfilePath().toStdString()).Value("Settings", "PreviewPages"));
}
