// SPDX-License-Identifier: GPL-3.0-or-later
// Printing and print preview of the view: the whole document as pages of dump
// lines under the file's path, with the page number at the foot.
#include "view/CCalvoraView.h"

#include "app/CCalvoraApp.h"
#include "app/CMainFrame.h"
#include "doc/CCalvoraDoc.h"
#include "platform/MessageBox.h"
#include "platform/PrintJob.h"
#include "view/HexLine.h"
#include "view/HexLinePainter.h"
#include "view/PrintGeometry.h"
#include "view/Selection.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <vector>

namespace {

// Prints and previews the document by handing the view's print steps to the job as callbacks,
// which hold the view by reference, so it must outlive the job. OnPreparePrinting settles what may
// be printed, OnBeginPrinting turns the page size and metrics into a layout, and OnPrint draws one
// page from it. The layout travels between the last two in the view's m_nPrint and m_lPrint
// fields, so OnPrint depends on OnBeginPrinting having run for the same job.
PrintHandlers HandlersFor(CCalvoraView& view)
{
    return {
        [&view](CPrintInfo& info) { return view.OnPreparePrinting(info); },
        [&view](QPainter& painter, CPrintInfo& info) { view.OnBeginPrinting(painter, info); },
        [&view](QPainter& painter, CPrintInfo& info) { view.OnPrint(painter, info); },
        [&view](QPainter& painter, CPrintInfo& info) { view.OnEndPrinting(painter, info); },
        [&view](std::int64_t pages) { return view.ConfirmPrintPages(pages); },
    };
}

} // namespace

void CCalvoraView::OnFilePrint() { PrintDocument(); }

// True means that the job was printed. Only a failure brings up a message; other results end
// quietly.
bool CCalvoraView::PrintDocument()
{
    QString reason;
    const PrintResult result = RunPrintJob(AfxGetApp()->GetPrinter(), HandlersFor(*this), &reason);
    if (result == PrintResult::Failed)
        ShowMessageBox({nullptr, reason, QString::fromLatin1(CCalvoraApp::kTitle), MbButtons::Ok, MbIcon::Exclamation});
    return result == PrintResult::Printed;
}

void CCalvoraView::OnFilePrintPreview()
{
    CCalvoraApp* app = AfxGetApp();
    // A true result asks for the real print, which runs as a new job with its own preparation and
    // layout.
    if (RunPrintPreview(app->GetPrinter(), app->m_pMainWnd, HandlersFor(*this), app->m_nNumPreviewPages))
        OnFilePrint();
}

bool CCalvoraView::OnPreparePrinting(CPrintInfo& info)
{
    // A large document prints its pages past 65535 too, and the selection when
    // asked: the preview of a document of millions of pages shows the selection.
    const bool large = m_pDocument->m_hData.IsLarge();
    // Both flags are set before DoPreparePrinting, so that it can act on them.
    info.m_bWidePages = large;
    info.m_bOfferSelection = large && SelectedRange(m_lAnchor, m_lCaret).has_value();
    if (!DoPreparePrinting(info, AfxGetApp()->m_pMainWnd))
        return false;
    // A preview of a large document takes the selection whenever there is one, without a choice by
    // the user.
    if (info.m_bPreview)
        info.m_bSelection = info.m_bOfferSelection;
    return true;
}

// Exactly 100000 pages print without a question, 100001 ask. Any answer but Yes refuses the job.
bool CCalvoraView::ConfirmPrintPages(std::int64_t pages)
{
    constexpr std::int64_t kAskAbove = 100000;
    if (pages <= kAskAbove)
        return true;
    const QString text = QStringLiteral("This prints %1 pages.\nDo you want to print them all?").arg(pages);
    return ShowMessageBox({AfxGetApp()->m_pMainWnd, text, QString::fromLatin1(CCalvoraApp::kTitle), MbButtons::YesNo,
                           MbIcon::Question}) == MbResult::Yes;
}

void CCalvoraView::OnBeginPrinting(QPainter& painter, CPrintInfo& info)
{
    // The printer's own font and resolution; the window's font plays no part.
    const LineMetrics m = LineMetricsFor(painter.font(), info.m_pPrinter);
    const PrintGeometry g = PrintGeometryFor(info.m_rectDraw.width(), info.m_rectDraw.height(), m.lineHeight,
                                             m.charWidth, m_lDataSize, m_lineRule);
    m_nPrintLines = g.lines;
    m_nPrintBytesPerLine = g.bytesPerLine;
    m_lPrintPageBytes = g.pageBytes;
    // An ordinary document is laid out from byte 0 to its end, whatever is selected.
    if (!info.m_bWidePages) {
        m_lPrintOrigin = 0;
        m_lPrintEnd = m_lDataSize;
        info.SetMaxPage(g.lastPage);
        return;
    }
    const auto selection = SelectedRange(m_lAnchor, m_lCaret);
    // If the selection was asked for but none exists, the whole document is printed.
    const PrintRun run = info.m_bSelection && selection ? SelectionPrintRun(g, selection->start, selection->end)
                                                        : WholePrintRun(g, m_lDataSize);
    m_lPrintOrigin = run.origin;
    m_lPrintEnd = run.end;
    info.SetMaxPage(run.pages);
}

void CCalvoraView::OnPrint(QPainter& painter, CPrintInfo& info)
{
    const LineMetrics m = LineMetricsFor(painter.font(), info.m_pPrinter);
    const PrintGeometry g{m_nPrintLines, m_nPrintBytesPerLine, m_lPrintPageBytes};
    const PageSpan span = PageSpanFor(g, info.m_nCurPage, m_lPrintEnd, m_lPrintOrigin);
    // A page that starts at or past the end of the run stays blank, without header or footer.
    if (span.start >= m_lPrintEnd)
        return;

    const int lh = m.lineHeight;
    const int right = info.m_rectDraw.width();
    const PageRows rows = PageRowsFor(g, lh);
    // The thinnest line the device draws, visible in a scaled-down preview too.
    painter.setPen(QPen(Qt::black, 0));
    painter.drawText(QPoint(0, rows.headerY + m.ascent), m_pDocument->GetPathName());
    painter.drawLine(0, rows.headerRuleY, right, rows.headerRuleY);

    if (m_pDocument->m_hData.HasBlock() && span.lineCount > 0) {
        // The smaller of the two sizes bounds the reads, so a view whose size differs from the
        // store's does not ask for bytes beyond it.
        const std::int64_t size = std::min(m_lDataSize, m_pDocument->m_hData.Size());
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(m_nPrintBytesPerLine));
        const int b = m_nPrintBytesPerLine;
        const LineStyle style{Qt::black, std::nullopt, {}, {}};
        // The screen line without its final blank.
        const int digits = OffsetDigitsFor(m_pDocument->m_lSize);
        const int cells = HexLineCells(b, digits) - 1;
        int y = rows.firstLineY;
        std::int64_t o = span.start;
        // Lines are cut at the end of the data, not at m_lPrintEnd, so the line in which a
        // selection ends also shows the bytes after it.
        for (int i = 0; i < span.lineCount && o < size; ++i, y += lh, o += b) {
            // With 16 bytes to a line and 40 bytes of data, the lines at 0, 16 and 32 take 16, 16
            // and 8.
            const auto count = static_cast<std::size_t>(std::min<std::int64_t>(b, size - o));
            const std::span<std::uint8_t> shown = std::span(bytes).first(count);
            m_pDocument->m_hData.Read(o, shown);
            const std::string line = FormatHexLine(o, shown, b, digits);
            DrawHexLine(painter, line, b, cells, m, y, style, std::nullopt, QRect(0, y, right, lh));
        }
    }

    painter.drawLine(0, rows.footerRuleY, right, rows.footerRuleY);
    // Page 12 gives "- 12 -", and its six characters are what FooterX uses to place it.
    const QString number = QString::asprintf("- %lld -", static_cast<long long>(info.m_nCurPage));
    painter.drawText(QPoint(FooterX(right, static_cast<int>(number.size()), m.charWidth), rows.footerY + m.ascent),
                     number);
}

// There is nothing to release: OnBeginPrinting leaves just numbers behind, which the next job
// overwrites.
void CCalvoraView::OnEndPrinting(QPainter&, CPrintInfo&) {}
