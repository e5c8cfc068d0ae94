// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/HexLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

// Checks the arithmetic that ties a window's size to the bytes it shows, on plain numbers.
// BytesPerLineFor turns a width into a line length; a HexLayout then says which offsets are in
// view; CaretCellFor and LineYFor turn an offset into pixels, and HitTest turns pixels back into
// an offset. Most tests start from the layout of TenRows and change a field or two. The two limits
// below push offsets and coordinates to where 32-bit sums would overflow.
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr int kMaxInt = std::numeric_limits<int>::max();

// 16 bytes per line from offset 16, 8x12 pixel cells, ten whole rows.
HexLayout TenRows()
{
    // The ten rows hold offsets 16 to 175. As top is not zero, a result that forgets to add it
    // comes out wrong.
    HexLayout layout;
    layout.top = 16;
    layout.bytesPerLine = 16;
    layout.lineHeight = 12;
    layout.charWidth = 8;
    layout.clientHeight = 120;
    return layout;
}

TEST(HexLayoutBytesPerLine, FollowsWidthInCells)
{
    struct Case {
        const char* name;
        int width;
        int charWidth;
        int expected;
    };
    // A line takes 12 fixed cells and 4 for each byte: 640 pixels are 80 cells, and (80 - 12) / 4
    // gives 17. At 127 pixels there are 15 whole cells, 3 beyond the fixed ones, so no byte fits.
    // Widths of zero or less give 0.
    const Case cases[] = {
        {"80 cells", 640, 8, 17},
        {"75 cells", 600, 8, 15},
        {"16 cells fit one byte", 128, 8, 1},
        {"15 cells fit none", 127, 8, 0},
        {"fewer cells than the fixed fields", 88, 8, 0},
        {"no width", 0, 8, 0},
        {"negative width", -80, 8, 0},
        {"no font width", 640, 0, 0},
        {"negative font width", 640, -8, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BytesPerLineFor(c.width, c.charWidth), c.expected) << c.name;
}

// Widths given as the bytes the plain rule fits, for three cell widths.
TEST(HexLayoutBytesPerLine, EachLineRuleAtSeveralWidthsAndFonts)
{
    struct Case {
        int fits;  // what the plain rule gives
        int fit, multiple8, multiple16, sixteen;
    };
    // The multiples round down: with 47 fitting, Multiple8 gives 40 and Multiple16 gives 32, while
    // Sixteen stays at 16 however wide the window is. A rule whose smallest line does not fit
    // falls back to the plain count.
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {5, 5, 5, 5, 5},          // fewer than 8: the plain rule for all
        {8, 8, 8, 8, 8},
        {12, 12, 8, 12, 12},      // fewer than 16
        {15, 15, 8, 15, 15},
        {16, 16, 16, 16, 16},
        {23, 23, 16, 16, 16},     // the default window
        {31, 31, 24, 16, 16},
        {32, 32, 32, 32, 16},
        {47, 47, 40, 32, 16},
        {100, 100, 96, 96, 16},
    };
    for (const int charWidth : {7, 8, 13}) {
        for (const Case& c : cases) {
            // The widest window that fits c.fits bytes, a cell short of one more.
            const int width = (12 + 4 * c.fits + 4) * charWidth - 1;
            // Confirms the width before the rules are tried on it. For 23 bytes and 8-pixel cells
            // it is 108 * 8 - 1 = 863 pixels, which is 107 whole cells, and (107 - 12) / 4 gives
            // 23.
            ASSERT_EQ(BytesPerLineFor(width, charWidth), c.fits) << charWidth << " " << c.fits;
            const struct {
                LineRule rule;
                int expected;
            } rules[] = {{LineRule::Fit, c.fit},
                         {LineRule::Multiple8, c.multiple8},
                         {LineRule::Multiple16, c.multiple16},
                         {LineRule::Sixteen, c.sixteen}};
            for (const auto& r : rules)
                EXPECT_EQ(BytesPerLineFor(width, charWidth, r.rule), r.expected)
                    << "cell " << charWidth << ", " << c.fits << " fit, rule " << static_cast<int>(r.rule);
        }
    }
}

// At any width a line holds no more than fits, so it never passes the window.
TEST(HexLayoutBytesPerLine, NoRuleMakesALineWiderThanTheWindow)
{
    for (const LineRule rule : {LineRule::Fit, LineRule::Multiple8, LineRule::Multiple16, LineRule::Sixteen}) {
        // Steps of 3 pixels are smaller than the 9-pixel cell, so no whole number of cells in the
        // range is skipped.
        for (int width = -10; width < 3000; width += 3) {
            const int b = BytesPerLineFor(width, 9, rule);
            EXPECT_LE(b, BytesPerLineFor(width, 9)) << width;
            // With no bytes there is no line to measure, and the 12 fixed cells alone may be wider
            // than the window.
            if (b > 0) {
                EXPECT_LE((12 + 4 * b) * 9, width) << width;
            }
        }
    }
}

TEST(HexLayoutShownRange, CountsOnePartialLine)
{
    // 125 pixels hold ten whole rows and 5 pixels of an eleventh. WholeLines and PageBytes leave
    // that one out, but LastShown includes it: 32 + 176 - 1 = 207.
    HexLayout layout = TenRows();
    layout.top = 32;
    layout.clientHeight = 125;
    EXPECT_EQ(layout.WholeLines(), 10);
    EXPECT_EQ(layout.PageBytes(), 160);
    EXPECT_EQ(layout.LastShown(), 32 + 11 * 16 - 1);
    EXPECT_FALSE(layout.InView(31));
    EXPECT_TRUE(layout.InView(32));
    EXPECT_TRUE(layout.InView(207));
    EXPECT_FALSE(layout.InView(208));
}

TEST(HexLayoutShownRange, DegenerateLayouts)
{
    // LastShown adds its one extra line even when no whole line fits, so here it gives 16 + 16 - 1
    // = 31.
    HexLayout noHeight = TenRows();
    noHeight.lineHeight = 0;
    EXPECT_EQ(noHeight.WholeLines(), 0) << "zero line height";
    EXPECT_EQ(noHeight.PageBytes(), 0) << "zero line height";
    EXPECT_EQ(noHeight.LastShown(), 31) << "zero line height";

    // With no bytes per line LastShown falls to 15, just before top, so not even top itself is in
    // view.
    HexLayout noBytes = TenRows();
    noBytes.bytesPerLine = 0;
    EXPECT_EQ(noBytes.PageBytes(), 0) << "zero bytes per line";
    EXPECT_FALSE(noBytes.InView(noBytes.top)) << "zero bytes per line";

    // LastShown is 175 past top, which is 155 beyond the largest 32-bit value. The sum must
    // therefore be made in 64 bits, or it would wrap and the view would seem empty.
    HexLayout nearEnd = TenRows();
    nearEnd.top = kMax32 - 20;
    EXPECT_GT(nearEnd.LastShown(), kMax32) << "top near 2^31 goes on past it";
    EXPECT_TRUE(nearEnd.InView(std::int64_t{kMax32} + 1)) << "top near 2^31 goes on past it";
}

TEST(HexLayoutCaretCell, LowDigitOrCharacterOfTheByte)
{
    struct Case {
        const char* name;
        std::int32_t caret;
        bool ascii;
        std::optional<CaretCell> expected;
    };
    // For byte i of a line the low hex digit is in cell 11 + 3i and the character in cell 60 + i:
    // offset 53 is byte 5 of the third row, so x is 8 * 26 and y is 24. A row starting exactly at
    // the bottom edge still gets a cell, at y 120, because the view range counts one more line
    // than fits whole.
    const Case cases[] = {
        {"first byte, hex", 16, false, CaretCell{8 * 11, 0}},
        {"first byte, ascii", 16, true, CaretCell{8 * 60, 0}},
        {"last byte of line, hex", 31, false, CaretCell{8 * 56, 0}},
        {"last byte of line, ascii", 31, true, CaretCell{8 * 75, 0}},
        {"third row", 16 + 2 * 16 + 5, false, CaretCell{8 * 26, 24}},
        {"row starting at the bottom edge", 16 + 10 * 16, false, CaretCell{8 * 11, 120}},
        {"row below the bottom edge", 16 + 11 * 16, false, std::nullopt},
        {"before the top", 15, false, std::nullopt},
        {"far below the view", kMax32, true, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto cell = CaretCellFor(TenRows(), c.caret, c.ascii);
        ASSERT_EQ(cell.has_value(), c.expected.has_value()) << c.name;
        if (cell) {
            EXPECT_EQ(cell->x, c.expected->x) << c.name;
            EXPECT_EQ(cell->y, c.expected->y) << c.name;
        }
    }

    HexLayout noBytes = TenRows();
    noBytes.bytesPerLine = 0;
    EXPECT_FALSE(CaretCellFor(noBytes, 16, false).has_value());
}

TEST(HexLayoutCaretCell, InsertionPointIsTheFirstDigitOrTheCharacter)
{
    // The last argument asks for the insertion point, which in the hex column is one cell left of
    // the usual caret: cell 10 + 3 * 3 for the fourth byte. In the character column it makes no
    // difference. The results are dereferenced directly, which relies on these offsets being in
    // view.
    EXPECT_EQ(CaretCellFor(TenRows(), 16 + 16 + 3, false, true)->x, 8 * (10 + 9)) << "hex, fourth byte";
    EXPECT_EQ(CaretCellFor(TenRows(), 16 + 16 + 3, false, true)->y, 12) << "hex, fourth byte";
    EXPECT_EQ(CaretCellFor(TenRows(), 16 + 3, true, true)->x, 8 * (60 + 3)) << "character column";
}

TEST(HexLayoutLineY, ShownLinesOnly)
{
    struct Case {
        const char* name;
        int clientHeight;
        std::int32_t offset;
        std::optional<LineHit> expected;
    };
    // The offset may lie anywhere in its line: 47 is 31 past top, so it belongs to the second
    // line, which starts at 32 and has y 12. Unlike the caret, a line must have at least one pixel
    // inside the client height, so offset 176 at y 120 is shown with a height of 125 but not with
    // 120.
    const Case cases[] = {
        {"top line", 120, 16, LineHit{0, 16}},
        {"end of second line", 120, 47, LineHit{12, 32}},
        {"last whole row", 120, 175, LineHit{108, 160}},
        {"row at the bottom edge is not shown", 120, 176, std::nullopt},
        {"partial row is shown", 125, 176, LineHit{120, 176}},
        {"before the top", 120, 15, std::nullopt},
        {"no client height", 0, 16, std::nullopt},
        {"end of the offset range", 120, kMax32, std::nullopt},
    };
    for (const Case& c : cases) {
        HexLayout layout = TenRows();
        layout.clientHeight = c.clientHeight;
        const auto hit = LineYFor(layout, c.offset);
        ASSERT_EQ(hit.has_value(), c.expected.has_value()) << c.name;
        if (hit) {
            EXPECT_EQ(hit->y, c.expected->y) << c.name;
            EXPECT_EQ(hit->lineStart, c.expected->lineStart) << c.name;
        }
    }

    HexLayout noBytes = TenRows();
    noBytes.bytesPerLine = 0;
    EXPECT_FALSE(LineYFor(noBytes, 16).has_value()) << "zero bytes per line";
    HexLayout noHeight = TenRows();
    noHeight.lineHeight = 0;
    EXPECT_FALSE(LineYFor(noHeight, 16).has_value()) << "zero line height";
}

TEST(HitTest, AreasAndBytes)
{
    // 16 bytes per line: hex column to cell 57, separator 58-59, characters from 60.
    struct Case {
        const char* name;
        int x;
        int y;
        std::int32_t dataSize;
        HitArea area;
        bool ascii;
        std::int32_t offset;
    };
    // The offset is worked out from row and column, then held within the data. Cell 200 is 140
    // past the first character, giving 16 + 140 = 156, with no stop at the end of the line. In the
    // offset field and the separator the line's first byte is taken. Points above or left of the
    // view count as the first row or cell, an offset past the data becomes the last byte, and a
    // size of 0 or -1 gives 0.
    const Case cases[] = {
        {"origin", 0, 0, 1000, HitArea::OffsetField, false, 16},
        {"last offset cell", 8 * 10 + 7, 0, 1000, HitArea::OffsetField, false, 16},
        {"first hex cell", 8 * 11, 0, 1000, HitArea::HexColumn, false, 16},
        {"blank after first byte", 8 * 12, 0, 1000, HitArea::HexColumn, false, 16},
        {"second byte", 8 * 13, 0, 1000, HitArea::HexColumn, false, 17},
        {"last hex cell", 8 * 57 + 7, 0, 1000, HitArea::HexColumn, false, 31},
        {"separator", 8 * 58, 0, 1000, HitArea::Separator, true, 16},
        {"second separator cell", 8 * 59 + 7, 0, 1000, HitArea::Separator, true, 16},
        {"first character", 8 * 60, 0, 1000, HitArea::AsciiColumn, true, 16},
        {"last character", 8 * 75, 0, 1000, HitArea::AsciiColumn, true, 31},
        {"trailing blank gives next line", 8 * 76, 0, 1000, HitArea::AsciiColumn, true, 32},
        {"far right", 8 * 200, 0, 1000, HitArea::AsciiColumn, true, 156},
        {"third row", 8 * 13, 2 * 12 + 11, 1000, HitArea::HexColumn, false, 49},
        {"above and left of the view", -50, -30, 1000, HitArea::OffsetField, false, 16},
        {"above the view, hex column", 8 * 13, -1, 1000, HitArea::HexColumn, false, 17},
        {"past the data", 8 * 57, 5 * 12, 40, HitArea::HexColumn, false, 39},
        {"past the data, ascii", 8 * 61, 0, 16, HitArea::AsciiColumn, true, 15},
        {"empty document", 8 * 13, 0, 0, HitArea::HexColumn, false, 0},
        {"before the first update", 8 * 13, 0, -1, HitArea::HexColumn, false, 0},
        {"row beyond 32 bits", 8 * 13, kMaxInt, kMax32, HitArea::HexColumn, false, kMax32 - 1},
        {"far right of a huge window", kMaxInt, 0, 1000, HitArea::AsciiColumn, true, 999},
    };
    for (const Case& c : cases) {
        // With a usable layout every point in the table yields a hit, even one outside the view,
        // so a missing result ends the test before it is dereferenced.
        const auto hit = HitTest(TenRows(), c.x, c.y, c.dataSize);
        ASSERT_TRUE(hit.has_value()) << c.name;
        EXPECT_EQ(hit->area, c.area) << c.name;
        EXPECT_EQ(hit->asciiColumn, c.ascii) << c.name;
        EXPECT_EQ(hit->offset, c.offset) << c.name;
    }
}

TEST(HitTest, NothingHitsAZeroLayout)
{
    // Each layout has one field set to zero. The point (100, 10) would hit the first byte in an
    // unchanged TenRows, so the empty result comes from the zero alone.
    HexLayout noBytes = TenRows();
    noBytes.bytesPerLine = 0;
    HexLayout noHeight = TenRows();
    noHeight.lineHeight = 0;
    HexLayout noWidth = TenRows();
    noWidth.charWidth = 0;
    EXPECT_FALSE(HitTest(noBytes, 100, 10, 1000).has_value()) << "zero bytes per line";
    EXPECT_FALSE(HitTest(noHeight, 100, 10, 1000).has_value()) << "zero line height";
    EXPECT_FALSE(HitTest(noWidth, 100, 10, 1000).has_value()) << "zero char width";
}

} // namespace
