// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/PrintGeometry.h"

#include <gtest/gtest.h>

namespace {

// PrintGeometryFor turns a page size and font metrics into lines, bytes per line and a page count;
// PageSpanFor and PageRowsFor then take that result and give the bytes of one page and the heights
// of its rows. Widths and heights are written as multiples of kCw and kLh, so the expected values
// can be worked out in whole cells and lines. Throughout, header and footer take four lines, and a
// line of n bytes takes 4 * n + 12 cells.
constexpr int kLh = 50;
constexpr int kCw = 30;

TEST(PrintGeometry, PageOfHundredLinesAndEightyCells)
{
    // A remainder of less than a line or a cell changes nothing.
    const PrintGeometry g = PrintGeometryFor(80 * kCw + kCw - 1, 100 * kLh + kLh - 1, kLh, kCw, 10000);
    // Of 100 lines, two at the top and two at the foot are kept for header and footer, which
    // leaves 96.
    EXPECT_EQ(g.lines, 96);
    EXPECT_EQ(g.bytesPerLine, 17) << "4 * 17 + 12 = 80 cells fill the width exactly";
    EXPECT_EQ(g.pageBytes, 96 * 17);

    const PageRows rows = PageRowsFor(g, kLh);
    EXPECT_EQ(rows.headerY, 0);
    // The rule runs through the middle of the second line, at 50 + 25 = 75, so one blank half line
    // lies on either side of it.
    EXPECT_EQ(rows.headerRuleY, kLh + kLh / 2);
    EXPECT_EQ(rows.firstLineY, 2 * kLh);
    EXPECT_EQ(rows.firstLineY + (g.lines - 1) * kLh, 97 * kLh) << "last data line";
    EXPECT_EQ(rows.footerRuleY, 98 * kLh + kLh / 2);
    EXPECT_EQ(rows.footerY, 99 * kLh);
}

TEST(PrintGeometry, TheWindowsLineRuleAppliesToThePageWidth)
{
    // 80 cells fit 17 bytes; 60 cells fit 12, fewer than 16.
    const int wide = 80 * kCw;
    const int narrow = 60 * kCw;
    const int height = 14 * kLh;
    EXPECT_EQ(PrintGeometryFor(wide, height, kLh, kCw, 1000, LineRule::Fit).bytesPerLine, 17);
    // The 17 bytes that fit are cut to the next lower multiple of 16.
    const PrintGeometry g = PrintGeometryFor(wide, height, kLh, kCw, 1000, LineRule::Multiple16);
    EXPECT_EQ(g.bytesPerLine, 16);
    EXPECT_EQ(g.pageBytes, 10 * 16);
    // Six full pages hold 960 of the 1000 bytes, and the seventh holds the last 40.
    EXPECT_EQ(g.lastPage, 1000 / 160 + 1);
    // Pages are numbered from 1, so page 2 starts after one page of 160 bytes.
    EXPECT_EQ(PageSpanFor(g, 2, 1000).start, 160);
    EXPECT_EQ(PrintGeometryFor(narrow, height, kLh, kCw, 1000, LineRule::Multiple8).bytesPerLine, 8);
    EXPECT_EQ(PrintGeometryFor(narrow, height, kLh, kCw, 1000, LineRule::Sixteen).bytesPerLine, 12)
        << "fewer than 16 fit: the plain rule";
}

TEST(PrintGeometry, PageCountAndTheSpanOfEachPage)
{
    struct Case {
        const char* name;
        std::int32_t size;
        int lastPage;
        int page;
        std::int32_t start;
        int lineCount;
    };
    // 10 lines of 4 bytes a page.
    const int width = (12 + 16) * kCw;
    const int height = 14 * kLh;
    // The last page is size / 40 + 1, so an exact multiple gets an empty page at the end. Line
    // counts round up: page 2 of 45 bytes has 5 bytes left, which take 2 lines of 4.
    const Case cases[] = {
        {"empty document: one empty page", 0, 1, 1, 0, 0},
        {"one partial line", 3, 1, 1, 0, 1},
        {"partial last page", 45, 2, 2, 40, 2},
        {"last page ends on a line", 48, 2, 2, 40, 2},
        {"two pages' worth: a third, empty page", 80, 3, 2, 40, 10},
        {"two pages' worth, the empty third", 80, 3, 3, 80, 0},
        {"page past the end", 45, 2, 3, 80, 0},
    };
    for (const Case& c : cases) {
        const PrintGeometry g = PrintGeometryFor(width, height, kLh, kCw, c.size);
        ASSERT_EQ(g.pageBytes, 40) << c.name;
        EXPECT_EQ(g.lastPage, c.lastPage) << c.name;
        const PageSpan span = PageSpanFor(g, c.page, c.size);
        EXPECT_EQ(span.start, c.start) << c.name;
        EXPECT_EQ(span.lineCount, c.lineCount) << c.name;
    }
}

TEST(PrintGeometry, PageCountIsSixteenBits)
{
    // One byte a page: 1 line of 1 byte.
    const int width = 16 * kCw;
    const int height = 5 * kLh;
    // The count is size + 1 here, kept to 16 bits: 65535 gives 65536, which wraps to 0, and 65545
    // gives 65546, which wraps to 10.
    EXPECT_EQ(PrintGeometryFor(width, height, kLh, kCw, 65534).lastPage, 65535);
    EXPECT_EQ(PrintGeometryFor(width, height, kLh, kCw, 65535).lastPage, 0);
    EXPECT_EQ(PrintGeometryFor(width, height, kLh, kCw, 65536 + 9).lastPage, 10);
}

TEST(PrintGeometry, PageWithoutRoomForDataIsOnePageOfHeaderAndFooter)
{
    struct Case {
        const char* name;
        int width;
        int height;
    };
    // Fifteen cells leave 3 after the fixed 12, and a byte needs 4. Four lines are used up by
    // header and footer alone.
    const Case cases[] = {
        {"too narrow for a byte", 15 * kCw, 100 * kLh},
        {"too low for a line", 80 * kCw, 4 * kLh},
        {"lower than header and footer", 80 * kCw, 2 * kLh},
    };
    for (const Case& c : cases) {
        const PrintGeometry g = PrintGeometryFor(c.width, c.height, kLh, kCw, 5000);
        EXPECT_EQ(g.pageBytes, 0) << c.name;
        // With pageBytes at 0 the usual division by page size is impossible, so the count must be
        // settled without it.
        EXPECT_EQ(g.lastPage, 1) << c.name;
        EXPECT_EQ(PageSpanFor(g, 1, 5000).lineCount, 0) << c.name;
        EXPECT_GT(PageRowsFor(g, kLh).footerRuleY, PageRowsFor(g, kLh).headerRuleY) << c.name;
    }
    EXPECT_EQ(PrintGeometryFor(80 * kCw, 100 * kLh, 0, 0, 5000).lastPage, 1) << "no font metrics";
}

} // namespace
