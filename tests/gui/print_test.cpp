// SPDX-License-Identifier: GPL-3.0-or-later
#include "GuiTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CStartupDlg.h"
#include "app/CommandTable.h"
#include "platform/IniFile.h"
#include "platform/PrintJob.h"
#include "view/CCalvoraView.h"
#include "view/HexLine.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QApplication>

#include <vector>

#include <unistd.h>

namespace {

// The text of a PDF's pages, laid out as printed; one string per page.
QStringList PdfPages(const QString& pdf)
{
    // Runs pdftotext with "-" as output, so the text arrives on standard output; -layout keeps the
    // columns of a hex line side by side.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A missing tool, a timeout after 30 seconds or an error code records a failure and gives an
    // empty list, which then fails the callers' page counts too.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils) could not read " << pdf.toStdString();
        return {};
    }
    // Each page ends in a form feed, so two pages "A\fB\f" split into "A", "B" and an empty rest.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QChar('\f'));
    // The text ends with a page break.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.pop_back();
    // At most one entry is dropped, so an empty last page still counts: a lone "\f" splits into
    // two empty strings and leaves one page.
    return pages;
}

// The page number at the foot of each page of a PDF, 0 for an empty page.
std::vector<int> PageNumbers(const QString& pdf)
{
    std::vector<int> numbers;
    // The $ ties the match to the end of the text, so the page must be trimmed first. A page
    // ending in "- 12 -" gives 12, and dashes among the data are passed over.
    static const QRegularExpression foot(QStringLiteral("- (\\d+) -$"));
    for (const QString& page : PdfPages(pdf)) {
        const QRegularExpressionMatch match = foot.match(page.trimmed());
        numbers.push_back(match.hasMatch() ? match.captured(1).toInt() : 0);
    }
    return numbers;
}

} // namespace

// Prints to PDF files and reads them back as text. A test sets m_nextDialog, runs a command that
// opens a dialog, and then looks at the file, the message boxes and the view's print measurements.
// The handler serves one dialog and is empty afterwards, so it has to be set again before each
// job, and a handler still in place shows that no dialog came up.
class Print : public AppTest {
protected:
    // The next print dialog chooses a PDF file and prints.
    void PrintToPdfNext(const QString& pdf)
    {
        // The path is captured by value because the handler runs after this method has returned.
        m_nextDialog = [pdf](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            // EXPECT with an explicit return stands here because ASSERT returns no value and can't
            // be used in a lambda that must give a result.
            EXPECT_TRUE(print) << "the print dialog";
            if (!print)
                return static_cast<int>(QDialog::Rejected);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            return static_cast<int>(QDialog::Accepted);
        };
    }
    // The bytes of one printed page, learnt from printing a small file.
    std::int32_t PageBytes()
    {
        // This starts the application itself, so a test that calls PageBytes opens its further
        // files with OpenDocumentFile instead of Start. The size is measured because it depends on
        // the page and the font.
        Start({MakeFile("one.bin", "x")});
        PrintToPdfNext(Path("first.pdf"));
        EXPECT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
        EXPECT_GT(ActiveView()->m_lPrintPageBytes, 0);
        return ActiveView()->m_lPrintPageBytes;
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
    // Runs of spaces are collapsed here and in the expected lines, since the spacing in the
    // extracted text need not match the printed one.
    for (QString& line : lines)
        line = line.simplified();
    lines.removeAll(QString());
    const CCalvoraView* view = ActiveView();
    // Taken from the view after the job, as the printing itself settles how many bytes fit on a
    // line.
    const int b = view->m_nPrintBytesPerLine;
    ASSERT_GT(b, 8);
    ASSERT_LT(b, 100) << "the small document must need a partial last line";
    // Rounded up: with 24 bytes per line, (100 + 23) / 24 gives 5 lines, the last holding 4 bytes.
    const int dataLines = (100 + b - 1) / b;
    // The two extra lines are the path at the top and the page number at the foot.
    ASSERT_EQ(lines.size(), dataLines + 2) << pages[0].toStdString();
    EXPECT_EQ(lines.front(), file);
    const std::span<const std::uint8_t> all(reinterpret_cast<const std::uint8_t*>(bytes.constData()), 100);
    for (int i = 0; i < dataLines; ++i) {
        // The span runs from this line's offset to the end of the data; b tells the formatter how
        // wide the line is.
        const auto part = all.subspan(static_cast<std::size_t>(i * b));
        const QString expected = QString::fromStdString(FormatHexLine(i * b, part, b)).simplified();
        EXPECT_EQ(lines[i + 1], expected) << "line " << i;
    }
    EXPECT_TRUE(lines.back() == "- 1 -") << lines.back().toStdString();
}

TEST_F(Print, TheWindowsBytesPerLineChoiceAppliesToThePage)
{
    Start({MakeFile("grid.bin", QByteArray(100, 'q'))});
    PrintToPdfNext(Path("fit.pdf"));
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
    const int fits = ActiveView()->m_nPrintBytesPerLine;
    // If the page fitted 16 or fewer by itself, the second job would prove nothing about the
    // choice.
    ASSERT_GT(fits, 16) << "the page must hold more than 16";
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_LINE_16));
    PrintToPdfNext(Path("sixteen.pdf"));
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_EQ(ActiveView()->m_nPrintBytesPerLine, 16);
    const QStringList pages = PdfPages(Path("sixteen.pdf"));
    ASSERT_EQ(pages.size(), 1);
    // At 16 bytes per line the second line starts at 10 hex. The 100 bytes need seven lines, the
    // last starting at 96, which is 60 hex.
    EXPECT_TRUE(pages[0].contains("00000010 ")) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("00000060 ")) << "the last line";
}

TEST_F(Print, TwoPagesWorthOfBytesPrintThreePagesTheLastEmpty)
{
    const std::int32_t pageBytes = PageBytes();

    // Exactly two full pages. The page count is size / page bytes + 1, here 2 + 1 = 3, so a size
    // that divides evenly ends with an empty page.
    const QString file = MakeFile("two.bin", QByteArray(2 * pageBytes, 'z'));
    m_app->OpenDocumentFile(file);
    PrintToPdfNext(Path("two.pdf"));
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
    const QStringList pages = PdfPages(Path("two.pdf"));
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages[1].contains(file));
    const int b = ActiveView()->m_nPrintBytesPerLine;
    // The last line starts one line before the end: with 1000 bytes a page and 20 a line, at 1980,
    // printed as 000007BC.
    EXPECT_TRUE(pages[1].contains(QString::asprintf("%08X ", 2 * pageBytes - b))) << "the last line";
    EXPECT_TRUE(pages[1].trimmed().endsWith("- 2 -"));
    EXPECT_TRUE(pages[2].trimmed().isEmpty()) << pages[2].toStdString();

    int previewPages = 0;
    m_nextDialog = [&](QDialog& dialog) {
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        // Has the preview lay out its pages before they are counted.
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
    // No bytes give 0 / page bytes + 1 = 1 page, and it carries neither path nor page number.
    EXPECT_TRUE(pages[0].trimmed().isEmpty()) << pages[0].toStdString();
}

TEST_F(Print, PrintSwitchPrintsTheFileAndEndsWithoutStartupScreen)
{
    const QString file = MakeFile("p.bin", "hello");
    const QString pdf = Path("p.pdf");
    // Set before Start, because the Print dialog opens while the command line is being handled.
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
        // The file name is set before rejecting, so a job that ran in spite of the cancel would
        // leave a file to find.
        static_cast<QPrintDialog&>(dialog).printer()->setOutputFileName(pdf);
        return static_cast<int>(QDialog::Rejected);
    };
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Print, EachJobStartsFromAllPagesAndPrintsTheRangeAndOrderChosen)
{
    const std::int32_t pageBytes = PageBytes();
    // Fifteen pages, the last one partly filled.
    m_app->OpenDocumentFile(MakeFile("long.bin", QByteArray(14 * pageBytes + 1, 'z')));
    struct Job {
        const char* name;
        int from, to;  // 0, 0: as the dialog comes up
        bool reverse;
        std::vector<int> pages;  // empty: nothing printed
    };
    const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Each job with special settings is followed by one that takes the dialog as it comes, which
    // shows whether the range or the order carried over.
    const Job jobs[] = {
        {"pages 1 to 1", 1, 1, false, {1}},
        {"the next job", 0, 0, false, all},
        {"pages 2 to 4 reversed", 2, 4, true, {4, 3, 2}},
        {"the next job after a reversed one", 0, 0, false, all},
        {"a range past the last page", 16, 20, false, {}},
        {"the next job after that", 0, 0, false, all},
    };
    int n = 0;
    for (const Job& job : jobs) {
        // Each job gets its own file, so that a PDF from an earlier job can't satisfy or spoil the
        // existence check.
        const QString pdf = Path(QStringLiteral("job%1.pdf").arg(++n));
        m_boxes.clear();
        bool startedFromAll = false;
        m_nextDialog = [&](QDialog& dialog) {
            QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
            // Read before the handler changes anything, so it shows the state in which the job
            // presents its printer.
            startedFromAll = printer->printRange() == QPrinter::AllPages && printer->pageRanges().isEmpty() &&
                             printer->pageOrder() == QPrinter::FirstPageFirst && printer->copyCount() == 1;
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            // With 0 the range is left untouched, and the job prints all pages from the dialog's
            // own defaults.
            if (job.from > 0) {
                printer->setPrintRange(QPrinter::PageRange);
                printer->setFromTo(job.from, job.to);
            }
            printer->setPageOrder(job.reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
            return static_cast<int>(QDialog::Accepted);
        };
        ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
        EXPECT_TRUE(startedFromAll) << job.name;
        if (job.pages.empty()) {
            // Pages 16 to 20 of 15 select nothing: no file is made, and one message names the real
            // page count.
            EXPECT_FALSE(QFile::exists(pdf)) << job.name;
            ASSERT_EQ(m_boxes.size(), 1u) << job.name;
            EXPECT_TRUE(m_boxes[0].text.contains("15")) << m_boxes[0].text.toStdString();
        } else {
            // The numbers are those of the document's pages, in the order printed, so the reversed
            // range reads 4, 3, 2.
            EXPECT_EQ(PageNumbers(pdf), job.pages) << job.name;
            EXPECT_TRUE(m_boxes.empty()) << job.name;
        }
    }
}

TEST_F(Print, PrintSetupOffersNoPageRangeCopiesOrOrder)
{
    Start();
    bool shown = false;
    m_nextDialog = [&](QDialog& dialog) {
        shown = true;
        for (auto* button : dialog.findChildren<QPushButton*>())
            if (button->text().contains("Options"))
                button->click();  // the job's settings are folded away until then
        for (const char* name : {"printAll", "printRange", "copies", "reverse"}) {
            auto* control = dialog.findChild<QWidget*>(QString::fromLatin1(name));
            // isVisibleTo asks whether the control would show along with the dialog, so the answer
            // doesn't depend on the dialog being on screen. A control that isn't found fails as
            // well.
            EXPECT_TRUE(control && !control->isVisibleTo(&dialog)) << name;
        }
        EXPECT_TRUE(dialog.findChild<QWidget*>("printers")->isVisibleTo(&dialog));
        return static_cast<int>(QDialog::Rejected);
    };
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT_SETUP));
    // Without this the test would pass even if no dialog had opened and no check had run.
    EXPECT_TRUE(shown);
}

TEST_F(Print, AFileThatDidNotOpenIsNotPrintedNorAnotherInItsPlace)
{
    const QString pdf = Path("p.pdf");
    PrintToPdfNext(pdf);
    // a.bin opens, and the file after /p is missing. The job must not fall back on the document
    // that is open.
    Start({MakeFile("a.bin", "AAAA"), "/p", Path("missing.bin")});
    EXPECT_TRUE(m_nextDialog) << "no Print dialog came up";
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes[0].text.contains("missing.bin"));
    EXPECT_FALSE(m_app->ShouldRun());
}

TEST_F(Print, ACancelledJobLeavesALinkAndItsTargetAsTheyWere)
{
    const std::int32_t pageBytes = PageBytes();
    // Twenty full pages and the empty one after them make 21, a job long enough to be cancelled on
    // the way.
    m_app->OpenDocumentFile(MakeFile("long.bin", QByteArray(20 * pageBytes, 'z')));
    const QString victim = MakeFile("victim.txt", "precious");
    const QString link = Path("out.pdf");
    ASSERT_TRUE(QFile::link(victim, link));
    // Hidden and special entries are listed too, so a temporary file under a dotted name would
    // show.
    const auto listing = [&] {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).join(' ').toStdString();
    };
    const std::string before = listing();

    PrintToPdfNext(link);
    // Stays at -1 if no progress dialog is found, which then fails the check for at least 1.
    int pagesBefore = -1;
    // The callback runs from the event loop that turns during the job, and finds the progress
    // dialog among the top-level windows.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(widget)) {
                // Skips the label's first five characters and reads the rest as the page number;
                // text that isn't a number gives 0.
                pagesBefore = progress->labelText().mid(5).toInt();
                progress->cancel();
            }
    });
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT);
    EXPECT_GE(pagesBefore, 1) << "the job offered a Cancel";
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), victim);
    EXPECT_EQ(ReadFile(victim).toStdString(), "precious");
    EXPECT_EQ(listing(), before) << "no partial print is left behind";
    EXPECT_TRUE(m_boxes.empty());

    // A job that ends writes the link's target, and the link stays.
    PrintToPdfNext(link);
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), victim);
    // The PDF is read through the target's own name, to show that the job wrote there and not over
    // the link.
    EXPECT_EQ(PageNumbers(victim).size(), 21u);
    EXPECT_EQ(listing(), before);
}

TEST_F(Print, APrintToAFileOfTwoNamesReplacesTheOneChosen)
{
    Start({MakeFile("a.bin", "AAAA")});
    const QString old = MakeFile("old.pdf", "old");
    const QString other = Path("other.pdf");
    // A hard link gives one file two names. The system call takes raw bytes, hence encodeName.
    ASSERT_EQ(::link(QFile::encodeName(old).constData(), QFile::encodeName(other).constData()), 0);
    PrintToPdfNext(old);
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_EQ(PageNumbers(old), std::vector<int>{1});
    // Writing into the existing file would change it under both names. The second name still
    // holding the old bytes shows that the first was replaced by a new file.
    EXPECT_EQ(ReadFile(other).toStdString(), "old") << "the print goes through its own file, not into the old one";
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(Print, PreviewShowsThePrintedPagesAndKeepsThePageCountChosen)
{
    // The profile text stores two preview pages, which the dialog must come up with.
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
        // Changing the view is all it takes to choose: the stored count must become 1 even though
        // the dialog is then rejected.
        pages->setViewMode(QPrintPreviewWidget::SinglePageView);
        return static_cast<int>(QDialog::Rejected);
    };
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    EXPECT_GT(ActiveView()->m_nPrintLines, 0) << "the preview measured its pages as printing does";
    Exit();
    // The profile is read back after Exit. The default of 0 tells a missing entry apart from the 1
    // expected.
    EXPECT_EQ(IniFile::Load(CCalvoraApp::ProfilePath().toStdString()).GetInt("Settings", "PreviewPages", 0), 1);
}

TEST_F(Print, ThePreviewsPrintButtonRunsAPrintJob)
{
    Start({MakeFile("v.bin", "preview")});
    const QString pdf = Path("v.pdf");
    m_nextDialog = [&](QDialog& dialog) {
        for (QAction* action : dialog.findChildren<QAction*>())
            if (action->text() == "Print")
                action->trigger();
        // Set after the trigger, so it must still be there when the Print dialog opens. A dialog
        // that opened during the trigger itself would leave this handler unused and fail the check
        // below.
        PrintToPdfNext(pdf);
        return static_cast<int>(QDialog::Rejected);
    };
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    EXPECT_FALSE(m_nextDialog) << "the Print dialog came up";
    EXPECT_EQ(PageNumbers(pdf), std::vector<int>{1});
}

TEST_F(Print, PreviewPagesAreNotWrittenUntilChosen)
{
    Start({MakeFile("v.bin", "preview")});
    // Closes the preview without touching its view, in contrast to the test that switches it to a
    // single page.
    m_nextDialog = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    Exit();
    // Value gives nothing when the key is absent, so this asks for no entry at all, not for a
    // default written out.
    EXPECT_FALSE(IniFile::Load(CCalvoraApp::ProfilePath().toStdString()).Value("Settings", "PreviewPages"));
}

TEST_F(Print, ALargeDocumentPrintsRangesAndSelectionsPast4GiBAndAsksBeforeAllItsPages)
{
    // 8 GiB and 17 bytes, with the mark 1000 bytes past 4 GiB, so neither the size nor the mark's
    // offset fits in 32 bits.
    constexpr std::int64_t kSize = (std::int64_t{1} << 33) + 17;
    constexpr std::int64_t kMark = (std::int64_t{1} << 32) + 1000;
    {
        QFile file(Path("big.bin"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sets the length without writing the content; the unwritten bytes read as zero. The
        // enclosing block closes the file before the application opens it.
        ASSERT_TRUE(file.resize(kSize));
        file.seek(kMark);
        file.write("MARKED");
    }
    Start({Path("big.bin")});
    CCalvoraView* view = ActiveView();
    ASSERT_NE(view, nullptr);

    // Every page: millions of them, and No prints none.
    const QString all = Path("all.pdf");
    PrintToPdfNext(all);
    m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT);
    const std::int64_t pageBytes = view->m_lPrintPageBytes;
    ASSERT_GT(pageBytes, 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    // The question names the full page count, worked out in 64 bits as size / page bytes + 1.
    EXPECT_TRUE(m_boxes[0].text.contains(QString::number(kSize / pageBytes + 1))) << m_boxes[0].text.toStdString();
    EXPECT_EQ(m_boxes[0].buttons, MbButtons::YesNo);
    EXPECT_FALSE(QFile::exists(all));

    // Two pages of a range, the first one holding the mark.
    const std::int64_t page = kMark / pageBytes + 1;
    // Page numbers go to setFromTo as int, so the cast below needs this bound.
    ASSERT_LT(page, std::numeric_limits<int>::max());
    const QString range = Path("range.pdf");
    m_boxes.clear();
    m_nextDialog = [&](QDialog& dialog) {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(range);
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(static_cast<int>(page), static_cast<int>(page + 1));
        return static_cast<int>(QDialog::Accepted);
    };
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(PageNumbers(range), (std::vector<int>{static_cast<int>(page), static_cast<int>(page + 1)}));
    const QStringList pages = PdfPages(range);
    ASSERT_EQ(pages.size(), 2);
    // Offsets past 4 GiB need nine hex digits; the mark itself is at 1000003E8.
    const auto hex = [](std::int64_t offset) { return QString::asprintf("%09llX", static_cast<long long>(offset)); };
    // Pages count from 1, so page p starts at (p - 1) * pageBytes.
    EXPECT_TRUE(pages[0].contains(hex((page - 1) * pageBytes))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("MARKED"));
    EXPECT_TRUE(pages[1].contains(hex(page * pageBytes)));

    // The selection: the lines that hold it, on one page numbered 1.
    view->m_lAnchor = kMark + 2;
    // The caret lies just past the selection, so its last byte is at kMark + 39.
    view->m_lCaret = kMark + 40;
    const QString selection = Path("selection.pdf");
    m_nextDialog = [&](QDialog& dialog) {
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(selection);
        printer->setPrintRange(QPrinter::Selection);
        return static_cast<int>(QDialog::Accepted);
    };
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT));
    const QStringList selected = PdfPages(selection);
    ASSERT_EQ(selected.size(), 1);
    const int b = view->m_nPrintBytesPerLine;
    EXPECT_TRUE(selected[0].trimmed().endsWith("- 1 -"));
    // Keeps the lines that begin with nine hex digits and a space, which leaves out the path and
    // the page number.
    const QStringList lines = selected[0].split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^[0-9A-F]{9} "));
    ASSERT_FALSE(lines.isEmpty());
    // Dividing and multiplying by b rounds down to the start of a line: with 20 bytes a line,
    // 4294968298 becomes 4294968280. A selection therefore prints whole lines, including bytes
    // before its start.
    EXPECT_TRUE(lines.front().startsWith(hex((kMark + 2) / b * b)));
    EXPECT_TRUE(lines.back().startsWith(hex((kMark + 39) / b * b)));

    // The preview shows the selection's page, and of all pages only the first ones.
    int previewed = 0;
    // Kept in a variable because it serves two previews, and m_nextDialog has to be filled anew
    // for each.
    const auto preview = [&](QDialog& dialog) {
        auto* pages = dialog.findChild<QPrintPreviewWidget*>();
        pages->updatePreview();
        previewed = pages->pageCount();
        return static_cast<int>(QDialog::Rejected);
    };
    m_nextDialog = preview;
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    EXPECT_EQ(previewed, 1);
    // An anchor of -1 means no selection, so the second preview covers the whole document.
    view->m_lAnchor = -1;
    m_nextDialog = preview;
    ASSERT_TRUE(m_app->m_pMainWnd->ExecuteCommand(ID_FILE_PRINT_PREVIEW));
    // Of the millions of pages the preview lays out a fixed number, and it does so without the
    // question that printing asks.
    EXPECT_EQ(previewed, kPreviewWidePages);
    EXPECT_TRUE(m_boxes.empty());
}
