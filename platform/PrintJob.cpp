// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrintJob.h"

#include "platform/ModalDialog.h"
#include "platform/WholeFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Until a job has begun nobody knows the number of pages.
constexpr int kDefaultLastPage = 0xFFFF;

// Each job starts from the whole document, once, in order: what the last job
// chose is no choice of this one.
void StartFromAllPages(QPrinter& printer)
{
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPageRanges(QPageRanges());
    printer.setCopyCount(1);
    printer.setPageOrder(QPrinter::FirstPageFirst);
}

// A run of pages from `first` to `last`, walked downwards when first > last.
struct PageRun {
    std::int64_t first = 1;
    std::int64_t last = 0;
    std::int64_t Count() const { return (first <= last ? last - first : first - last) + 1; }
};

// The pages up to `last` that the printer's range asks for, in the order asked
// for, as runs: a document may have more pages than a list could hold. The
// ranges, like every page number Qt takes, are ints, so a page past 2^31 - 1
// prints only as part of all pages or of the selection.
std::vector<PageRun> PagesToPrint(const QPrinter& printer, std::int64_t last)
{
    std::vector<PageRun> runs;
    if (printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty()) {
        // Qt keeps the ranges sorted and merged.
        for (const QPageRanges::Range& r : printer.pageRanges().toRangeList())
            if (std::int64_t{r.from} <= last && r.to >= 1)
                runs.push_back({std::max(r.from, 1), std::min<std::int64_t>(r.to, last)});
    } else if (last >= 1) {
        runs.push_back({1, last});
    }
    if (printer.pageOrder() == QPrinter::LastPageFirst) {
        std::reverse(runs.begin(), runs.end());
        for (PageRun& run : runs)
            std::swap(run.first, run.last);
    }
    return runs;
}

std::int64_t PageCount(const std::vector<PageRun>& runs)
{
    std::int64_t count = 0;
    for (const PageRun& run : runs)
        count += run.Count();
    return count;
}

// Draws the pages; `goOn`, asked before each, can stop the job (false).
bool DrawPages(QPainter& painter, CPrintInfo& info, const PrintHandlers& handlers, const std::vector<PageRun>& pages,
               int copies, bool collate, const std::function<bool(std::int64_t)>& goOn = {})
{
    bool first = true;
    auto page = [&](std::int64_t p) {
        if (goOn && !goOn(p))
            return false;
        if (!first)
            info.m_pPrinter->newPage();
        first = false;
        info.m_nCurPage = p;
        handlers.print(painter, info);
        return true;
    };
    const int outer = collate ? copies : 1;
    const int inner = collate ? 1 : copies;
    for (int c = 0; c < outer; ++c)
        for (const PageRun& run : pages) {
            const std::int64_t step = run.first <= run.last ? 1 : -1;
            for (std::int64_t p = run.first;; p += step) {
                for (int i = 0; i < inner; ++i)
                    if (!page(p))
                        return false;
                if (p == run.last)
                    break;
            }
        }
    return true;
}

// Begins the pages on the printer; false when its device cannot be opened.
bool Begin(QPainter& painter, CPrintInfo& info, const PrintHandlers& handlers)
{
    if (!painter.begin(info.m_pPrinter))
        return false;
    // Printers here bring no resident font: the desktop's fixed-pitch font
    // stands for it, measured at the printer's resolution.
    painter.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    info.m_rectDraw = QRect(0, 0, info.m_pPrinter->width(), info.m_pPrinter->height());
    handlers.begin(painter, info);
    return true;
}

// The pages of a prepared job onto its printer, whatever device that is.
PrintResult PrintPages(QPrinter& printer, CPrintInfo& info, const PrintHandlers& handlers, QString* reason)
{
    QPainter painter;
    if (!Begin(painter, info, handlers)) {
        *reason = QStringLiteral("Could not start print job.");
        return PrintResult::Failed;
    }
    const std::vector<PageRun> pages = PagesToPrint(printer, info.GetMaxPage());
    // Printers that make their own copies are told so through the printer itself.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    if (!pages.empty() && handlers.confirm && !handlers.confirm(PageCount(pages) * copies)) {
        handlers.end(painter, info);
        printer.abort();
        painter.end();
        return PrintResult::Cancelled;
    }
    // A long job can be stopped between pages.
    QProgressDialog progress(QStringLiteral("Printing..."), QStringLiteral("Cancel"), 0, 0);
    progress.setWindowTitle(QStringLiteral("Printing"));
    progress.setWindowModality(Qt::ApplicationModal);
    QElapsedTimer clock;
    clock.start();
    const bool printed = !pages.empty() &&
        DrawPages(painter, info, handlers, pages, copies, printer.collateCopies(), [&](std::int64_t p) {
            progress.setLabelText(QStringLiteral("Page %1").arg(p));
            // Short jobs end before the dialog would be seen.
            if (!progress.isVisible() && clock.elapsed() > 500)
                progress.show();
            // Until the dialog shows, keystrokes and clicks wait: none may edit what is printed.
            QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents
                                                                 : QEventLoop::ExcludeUserInputEvents);
            return !progress.wasCanceled();
        });
    handlers.end(painter, info);
    if (!printed)
        printer.abort();
    painter.end();
    if (pages.empty()) {
        *reason = QStringLiteral("Nothing was printed: the document ends on page %1, before the pages chosen.")
                      .arg(info.GetMaxPage());
        return PrintResult::Failed;
    }
    return printed ? PrintResult::Printed : PrintResult::Cancelled;
}

} // namespace

bool DoPreparePrinting(CPrintInfo& info, QWidget* owner)
{
    if (info.m_bPreview)
        return true;
    QPrintDialog dialog(info.m_pPrinter, owner);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile |
        QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintShowPageSize |
        QAbstractPrintDialog::PrintCollateCopies;
    if (info.m_bOfferSelection)
        options |= QAbstractPrintDialog::PrintSelection;
    dialog.setOptions(options);
    // The dialog's page numbers are ints: wide ones are offered as far as an int goes.
    dialog.setMinMax(1, info.m_bWidePages ? std::numeric_limits<int>::max() : kDefaultLastPage);
    if (RunModal(dialog) != QDialog::Accepted)
        return false;
    info.m_bSelection = info.m_bOfferSelection && info.m_pPrinter->printRange() == QPrinter::Selection;
    return true;
}

PrintResult RunPrintJob(QPrinter& printer, const PrintHandlers& handlers, QString* reason)
{
    // Nothing else may run inside a job, not even before its Cancel shows.
    const ModalScope modal;
    StartFromAllPages(printer);
    CPrintInfo info;
    info.m_pPrinter = &printer;
    if (!handlers.prepare(info))
        return PrintResult::Cancelled;
    const QString target = printer.outputFileName();
    if (target.isEmpty())
        return PrintPages(printer, info, handlers, reason);

    // A link is printed through to its target, as Save writes it; the target
    // changes only once the whole print is in its temporary file.
    WholeFileWriter file;
    QString error;
    if (!file.Begin(target, {.backupPath = {}, .replaceOnly = true}, &error)) {
        *reason = QStringLiteral("Could not start print job.\nCannot write %1.\n%2").arg(target, error);
        return PrintResult::Failed;
    }
    printer.setOutputFileName(file.TempPath());
    PrintResult result = PrintPages(printer, info, handlers, reason);
    // The next job offers the file the user chose.
    printer.setOutputFileName(target);
    if (result == PrintResult::Printed && !file.Commit({}, &error)) {
        *reason = QStringLiteral("Cannot write %1.\n%2").arg(target, error);
        result = PrintResult::Failed;
    }
    return result;
}

bool RunPrintPreview(QPrinter& printer, QWidget* owner, const PrintHandlers& handlers, int& previewPages)
{
    StartFromAllPages(printer);
    CPrintInfo prepared;
    prepared.m_pPrinter = &printer;
    prepared.m_bPreview = true;
    if (!handlers.prepare(prepared))
        return false;
    QPrintPreviewDialog dialog(&printer, owner);
    // The preview asks for its pages again whenever the page setup changes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* device) {
        CPrintInfo info = prepared;
        info.m_pPrinter = device;
        QPainter painter;
        if (!Begin(painter, info, handlers))
            return;
        // The preview draws every page it is given up front.
        std::int64_t drawn = 0;
        DrawPages(painter, info, handlers, PagesToPrint(*device, info.GetMaxPage()), 1, true,
                  [&](std::int64_t) { return !info.m_bWidePages || drawn++ < kPreviewWidePages; });
        handlers.end(painter, info);
    });
    // Its Print would write straight to the printer or file, past the job's
    // choices and its temporary file: it ends the preview instead.
    bool print = false;
    for (QAction* action : dialog.findChildren<QAction*>())
        if (action->text() == QLatin1String("Print")) {
            QObject::disconnect(action, nullptr, &dialog, nullptr);
            QObject::connect(action, &QAction::triggered, &dialog, [&] {
                print = true;
                dialog.accept();
            });
        }
    auto* pages = dialog.findChild<QPrintPreviewWidget*>();
    const auto mode = previewPages == 2 ? QPrintPreviewWidget::FacingPagesView : QPrintPreviewWidget::SinglePageView;
    if (pages)
        pages->setViewMode(mode);
    RunModal(dialog);
    if (pages && pages->viewMode() != mode) {
        if (pages->viewMode() == QPrintPreviewWidget::SinglePageView)
            previewPages = 1;
        else if (pages->viewMode() == QPrintPreviewWidget::FacingPagesView)
            previewPages = 2;
    }
    return print;
}

void RunPrintSetup(QPrinter& printer, QWidget* owner)
{
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabs")))
        if (auto* job = dialog.findChild<QWidget*>(QStringLiteral("copiesTab")))
            tabs->setTabVisible(tabs->indexOf(job), false);
    // It only chooses; nothing is printed from here.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    RunModal(dialog);
}
