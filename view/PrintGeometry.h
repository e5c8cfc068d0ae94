// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "view/HexLayout.h"

#include <cstdint>

// How the dump is laid out on paper. y grows downwards from the top of the
// printable area; lineHeight and charWidth are the printer font's, in printer pixels.

struct PrintGeometry {
    int lines = 0;              // data lines per page: height / lineHeight - 4
    int bytesPerLine = 0;       // the screen's rule for the printable width, with the view's line rule
    std::int64_t pageBytes = 0; // lines * bytesPerLine, 0 when either is 0 or less
    // The last page: dataSize / pageBytes + 1, kept to 16 bits as page numbers
    // are. A page that holds no bytes gives 1 (a page of header and footer only).
    int lastPage = 1;
};

PrintGeometry PrintGeometryFor(int width, int height, int lineHeight, int charWidth, std::int64_t dataSize,
                               LineRule rule = LineRule::Fit);

// Where the parts of a page stand. Every page uses the full page's places, so
// the footer does not move up on a short last page.
struct PageRows {
    int headerY = 0;
    int headerRuleY = 0;
    int firstLineY = 0;
    int footerRuleY = 0;
    int footerY = 0;
};
PageRows PageRowsFor(const PrintGeometry& geometry, int lineHeight);

// The x of the centred page number: drawWidth / 2 - cells * charWidth / 2.
int FooterX(int drawWidth, int cells, int charWidth);

// The data lines of page `page` (from 1) of the pages that print the bytes
// from `origin` up to `end`: the first offset and how many lines hold bytes.
// No lines when the page starts at or past the end.
struct PageSpan {
    std::int64_t start = 0;
    int lineCount = 0;
};
PageSpan PageSpanFor(const PrintGeometry& geometry, std::int64_t page, std::int64_t end, std::int64_t origin = 0);

// What a large document prints, with page numbers past 16 bits: the whole
// document as dataSize / pageBytes + 1 pages, or the lines that hold the
// selection [selStart, selEnd), whole, from the first one's start.
struct PrintRun {
    std::int64_t origin = 0;
    std::int64_t end = 0;
    std::int64_t pages = 1;
};
PrintRun WholePrintRun(const PrintGeometry& geometry, std::int64_t dataSize);
PrintRun SelectionPrintRun(const PrintGeometry& geometry, std::int64_t selStart, std::int64_t selEnd);
