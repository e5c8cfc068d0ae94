// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// What a print job or a preview tells the code that draws its pages.
struct CPrintInfo {
    QPrinter* m_pPrinter = nullptr;  // the device whose metrics the pages are measured with
    bool m_bPreview = false;
    std::int64_t m_nCurPage = 1;     // the page being drawn, from 1
    QRect m_rectDraw;                // the printable area; the painter's origin is its top left
    // Set before the Print dialog: page numbers wider than 16 bits, and whether
    // the dialog offers the selection. m_bSelection: the selection is printed.
    bool m_bWidePages = false;
    bool m_bOfferSelection = false;
    bool m_bSelection = false;

    // Page numbers are 16-bit unless wide: the last page is kept modulo 65536; 0 prints nothing.
    void SetMaxPage(std::int64_t page) { m_nMaxPage = m_bWidePages ? page : page & 0xFFFF; }
    std::int64_t GetMaxPage() const { return m_nMaxPage; }

private:
    std::int64_t m_nMaxPage = 0xFFFF;
};

// The four steps a printable window supplies, in the order a job calls them:
// prepare once (false cancels), begin once, print once per page, end once.
// A print job asks `confirm` with the number of pages it is about to print,
// copies included, before the first (false prints nothing); none: go on.
struct PrintHandlers {
    std::function<bool(CPrintInfo&)> prepare;
    std::function<void(QPainter&, CPrintInfo&)> begin;
    std::function<void(QPainter&, CPrintInfo&)> print;
    std::function<void(QPainter&, CPrintInfo&)> end;
    std::function<bool(std::int64_t)> confirm;
};

// For printing: the Print dialog on info's printer, owned by `owner`, with the
// default page range; false when the user cancels. For a preview: true at once.
bool DoPreparePrinting(CPrintInfo& info, QWidget* owner);

enum class PrintResult { Printed, Cancelled, Failed };
// One print job, counted as a modal dialog from start to end. It starts from
// all pages, once each, in order; prints the pages the user then chose, in the
// order chosen, in as many copies as the printer does not make itself. A job
// printed to a file writes a temporary file beside it and puts it in place
// only once complete, so a cancelled or failed job leaves the file as it was.
// On Failed, `reason` says why in the user's words (nothing is printed).
PrintResult RunPrintJob(QPrinter& printer, const PrintHandlers& handlers, QString* reason);

// Shows all pages in a modal preview, at most kPreviewWidePages of them when
// page numbers are wide. previewPages: 1 or 2 pages side by side,
// 0 for the preview's own choice (one); updated when the user switches.
// True when the user closed it with its Print button: the caller then runs
// the print job.
inline constexpr int kPreviewWidePages = 100;
bool RunPrintPreview(QPrinter& printer, QWidget* owner, const PrintHandlers& handlers, int& previewPages);

// The Print Setup dialog: chooses the printer and its paper for later jobs;
// page range, copies and order belong to each job and are not shown.
void RunPrintSetup(QPrinter& printer, QWidget* owner);
