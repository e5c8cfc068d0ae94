#include "platform/PrintJob.h"

#include "platform/ModalDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>

namespace {

// Until a job has begun nobody knows the number of pages.
constexpr int kDefaultLastPage = 0xFFFF;

// Draws the pages; `goOn`, asked before each, can stop the job (false).
bool DrawPages(QPainter& painter, CPrintInfo& info, const PrintHandlers& handlers, int from, int to, int copies,
               bool collate, const std::function<bool(int)>& goOn = {})
{
    bool first = true;
    auto page = [&](int p) {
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
        for (int p = from; p <= to; ++p)
            for (int i = 0; i < inner; ++i)
                if (!page(p))
                    return false;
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

} // namespace

bool DoPreparePrinting(CPrintInfo& info, QWidget* owner)
{
    if (info.m_bPreview)
        return true;
    QPrintDialog dialog(info.m_pPrinter, owner);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies);
    dialog.setMinMax(1, kDefaultLastPage);
    return RunModal(dialog) == QDialog::Accepted;
}

PrintResult RunPrintJob(QPrinter& printer, const PrintHandlers& handlers)
{
    CPrintInfo info;
    info.m_pPrinter = &printer;
    if (!handlers.prepare(info))
        return PrintResult::Cancelled;
    QPainter painter;
    if (!Begin(painter, info, handlers))
        return PrintResult::CouldNotStart;
    int from = 1;
    int to = info.GetMaxPage();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = std::min(to, printer.toPage());
    }
    // Printers that make their own copies are told so through the printer itself.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(printer.copyCount(), 1);
    // A long job can be stopped between pages; the rest of the program waits
    // for it, as for any modal dialog.
    QProgressDialog progress(QStringLiteral("Printing..."), QStringLiteral("Cancel"), 0, 0);
    progress.setWindowTitle(QStringLiteral("Printing"));
    progress.setWindowModality(Qt::ApplicationModal);
    QElapsedTimer clock;
    clock.start();
    const bool printed = DrawPages(painter, info, handlers, from, to, copies, printer.collateCopies(), [&](int p) {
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
    if (!printed) {
        printer.abort();
        painter.end();
        // A file device cannot abort: what it holds is no print of the document.
        if (!printer.outputFileName().isEmpty())
            QFile::remove(printer.outputFileName());
        return PrintResult::Cancelled;
    }
    painter.end();
    return PrintResult::Printed;
}

void RunPrintPreview(QPrinter& printer, QWidget* owner, const PrintHandlers& handlers, int& previewPages)
{
    CPrintInfo prepared;
    prepared.m_pPrinter = &printer;
    prepared.m_bPreview = true;
    if (!handlers.prepare(prepared))
        return;
    QPrintPreviewDialog dialog(&printer, owner);
    // The preview asks for its pages again whenever the page setup changes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* device) {
        CPrintInfo info = prepared;
        info.m_pPrinter = device;
        QPainter painter;
        if (!Begin(painter, info, handlers))
            return;
        DrawPages(painter, info, handlers, 1, info.GetMaxPage(), 1, true);
        handlers.end(painter, info);
    });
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
}

void RunPrintSetup(QPrinter& printer, QWidget* owner)
{
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // It only chooses; nothing is printed from here.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    RunModal(dialog);
}
