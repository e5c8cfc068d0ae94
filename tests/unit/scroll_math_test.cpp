// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/ScrollMath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// These tests pin down the arithmetic between byte offsets, lines and scroll bar units.
// ScrollScaleFor and ScrollMapFor choose how many bytes or lines a unit stands for,
// ScrollOffsetFor and ScrollUnitFor convert between the two, and ScrolledTop uses that choice to
// find the new top offset for a scroll command. ResizedTop and TopForOffset place the top line
// after a width change or a jump, and are also compared with StepBack, a slow loop that walks back
// one line at a time.
TEST(ScrollMathScale, SmallestPowerOfTenThatFits)
{
    struct Case {
        const char* name;
        std::int64_t size;
        int expected;
    };
    // The scale is the least power of ten that brings size / scale down to 32767 or less, with the
    // division rounding down. So 327679 / 10 = 32767 still fits at 10, while 327680 / 10 = 32768
    // does not and needs 100.
    const Case cases[] = {
        {"empty", 0, 1},
        {"largest at scale 1", 32767, 1},
        {"smallest at scale 10", 32768, 10},
        {"largest at scale 10", 327679, 10},
        {"smallest at scale 100", 327680, 100},
        {"one million", 1000000, 100},
        {"largest size", std::numeric_limits<std::int32_t>::max(), 100000},
        {"2^31 bytes", std::int64_t{1} << 31, 100000},
        {"2^36 bytes", std::int64_t{1} << 36, 10000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollScaleFor(c.size), c.expected) << c.name;
}

TEST(ScrollMathMap, BytesUpTo2GiBLinesBeyond)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        std::int64_t size;
        int bytesPerLine;
        ScrollMap expected;
    };
    const Case cases[] = {
        {"empty", 0, 16, {1, 0, 0, 0}},
        {"one million keeps the byte rule", 1000000, 16, {100, 0, 0, 10000}},
        {"largest small document keeps the byte rule", kMax, 16, {100000, 0, 0, 21474}},
        {"2^31 bytes map lines", kMax + 1, 16, {1, 16, (kMax + 1) / 16 - 1, static_cast<int>((kMax + 1) / 16 - 1)}},
        {"2^32 + 17 bytes, a partial last line", (std::int64_t{1} << 32) + 17, 16, {1, 16, (std::int64_t{1} << 28) + 1, (1 << 28) + 1}},
        {"2^36 bytes: more lines than units", std::int64_t{1} << 36, 16, {1, 16, (std::int64_t{1} << 32) - 1, kMax}},
        {"the largest file", kLargest, 16, {1, 16, kLargest / 16, kMax}},
        {"no line width keeps the byte rule", std::int64_t{1} << 36, 0, {10000000, 0, 0, 6871}},
    };
    for (const Case& c : cases) {
        const ScrollMap m = ScrollMapFor(c.size, c.bytesPerLine);
        EXPECT_EQ(m.scale, c.expected.scale) << c.name;
        EXPECT_EQ(m.bytesPerLine, c.expected.bytesPerLine) << c.name;
        EXPECT_EQ(m.lastLine, c.expected.lastLine) << c.name;
        EXPECT_EQ(m.units, c.expected.units) << c.name;
    }
}

TEST(ScrollMathMap, UnitsReachTheFirstAndLastLineAndRoundTrip)
{
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        std::int64_t size;
        int unit;
        std::int64_t offset;  // the line start unit `unit` stands for
    };
    const Case cases[] = {
        {"2^31: one unit a line", std::int64_t{1} << 31, 1000, 16000},
        {"2^31: the last unit is the last line", std::int64_t{1} << 31, (1 << 27) - 1, (std::int64_t{1} << 31) - 16},
        {"2^32 + 17: the partial last line", (std::int64_t{1} << 32) + 17, (1 << 28) + 1, (std::int64_t{1} << 32) + 16},
        {"2^36: the first unit", std::int64_t{1} << 36, 0, 0},
        {"2^36: two lines a unit", std::int64_t{1} << 36, 1, 32},
        {"2^36: the middle", std::int64_t{1} << 36, 1 << 30, std::int64_t{1} << 35},
        {"2^36: the last unit is the last line", std::int64_t{1} << 36, std::numeric_limits<int>::max(),
         (std::int64_t{1} << 36) - 16},
        {"largest file: the last line", kLargest, std::numeric_limits<int>::max(), kLargest / 16 * 16},
        {"past the range holds to the last line", std::int64_t{1} << 36, -5, 0},
    };
    for (const Case& c : cases) {
        const ScrollMap m = ScrollMapFor(c.size, 16);
        EXPECT_EQ(ScrollOffsetFor(m, c.unit), c.offset) << c.name;
        // A unit below the range is held to 0, so converting its offset back gives 0 and not the
        // unit that went in.
        if (c.unit >= 0) {
            EXPECT_EQ(ScrollUnitFor(m, c.offset), c.unit) << c.name;
        }
    }
    // A line between two units shows on the later one.
    const ScrollMap m = ScrollMapFor(std::int64_t{1} << 36, 16);
    EXPECT_EQ(ScrollUnitFor(m, 16), 1);
    EXPECT_EQ(ScrollUnitFor(m, 48), 2);
    // Twenty lines come to slightly less than ten units, because a unit is slightly more than two
    // lines, and the step rounds down to 9.
    EXPECT_EQ(ScrollPageStepFor(m, 20 * 16), 9) << "twenty lines are nine or ten units";
    EXPECT_EQ(ScrollPageStepFor(ScrollMapFor(std::int64_t{1} << 31, 16), 20 * 16), 20);
    // Here a unit is 100 bytes, so a page of 320 bytes is 3 units.
    EXPECT_EQ(ScrollPageStepFor(ScrollMapFor(1000000, 16), 20 * 16), 3) << "the byte rule";
}

TEST(ScrollMathScrolledTop, ScrollCodes)
{
    struct Case {
        const char* name;
        ScrollInput in;
        ScrollCode code;
        int pos;
        std::int64_t expected;
    };
    // 100 bytes, 16 per line, 20 whole lines: the last line (96) is partial.
    const auto small = [](std::int32_t top) { return ScrollInput{top, 16, 20, 100, 100, 1}; };
    // At scale 100 a thumb position counts hundreds of bytes: position 3 is byte 300, which rounds
    // down to the line start 288.
    const auto million = [](std::int32_t top) { return ScrollInput{top, 16, 20, 1000000, 1000000, 100}; };
    // Bottom, and a page down or thumb past the end, go to the last full line and not to a partial
    // one: 100 / 16 = 6 full lines, so the top is 5 * 16 = 80. That is why page down from 96 moves
    // back. Line down may still reach the partial line at 96. Page up without a whole page above
    // leaves the top alone, and only ThumbTrack uses the position. In the 100 and 50 byte case,
    // position 60 is on line start 48, below 50, while 64 is not and goes to 80.
    const Case cases[] = {
        {"page down from the top lands before the last line", small(0), ScrollCode::PageDown, 0, 80},
        {"bottom", small(0), ScrollCode::Bottom, 0, 80},
        {"line down onto the last line", small(80), ScrollCode::LineDown, 0, 96},
        {"page down from the last line goes back", small(96), ScrollCode::PageDown, 0, 80},
        {"line down past the data", small(96), ScrollCode::LineDown, 0, 96},
        {"line up", small(96), ScrollCode::LineUp, 0, 80},
        {"line up at the top", small(0), ScrollCode::LineUp, 0, 0},
        {"page up short of a page stays", small(96), ScrollCode::PageUp, 0, 96},
        {"top", small(96), ScrollCode::Top, 0, 0},
        {"thumb position", small(48), ScrollCode::ThumbPosition, 7, 48},
        {"end scroll", small(48), ScrollCode::EndScroll, 7, 48},
        {"unknown code", small(48), static_cast<ScrollCode>(42), 7, 48},

        {"page down mid document", million(0), ScrollCode::PageDown, 0, 320},
        {"page up mid document", million(16000), ScrollCode::PageUp, 0, 15680},
        {"page up exactly one page", million(320), ScrollCode::PageUp, 0, 0},
        {"thumb mid range", million(0), ScrollCode::ThumbTrack, 5000, 500000},
        {"thumb rounds down to a line start", million(0), ScrollCode::ThumbTrack, 3, 288},
        {"thumb at range end", million(0), ScrollCode::ThumbTrack, 10000, 999984},

        {"data ending on a full line, bottom", {0, 16, 20, 96, 96, 1}, ScrollCode::Bottom, 0, 80},
        {"data ending on a full line, page down", {0, 16, 20, 96, 96, 1}, ScrollCode::PageDown, 0, 80},
        {"less than a line, bottom", {0, 16, 20, 10, 10, 1}, ScrollCode::Bottom, 0, 0},
        {"less than a line, page down", {0, 16, 20, 10, 10, 1}, ScrollCode::PageDown, 0, 0},

        // The thumb tests against the view's size but lands by the document's.
        {"thumb inside the view's size", {0, 16, 20, 100, 50, 1}, ScrollCode::ThumbTrack, 60, 48},
        {"thumb past the view's size", {0, 16, 20, 100, 50, 1}, ScrollCode::ThumbTrack, 64, 80},

        {"thumb product beyond 32 bits", {0, 16, 20, 2000000000, 2000000000, 100000},
         ScrollCode::ThumbTrack, 30000, 1999999984},
        {"thumb just inside a huge document", {0, 16, 20, 2000000000, 2000000000, 100000},
         ScrollCode::ThumbTrack, 19999, 1999900000},
        {"thumb by lines on 2^36 bytes",
         {0, 16, 20, std::int64_t{1} << 36, std::int64_t{1} << 36, ScrollMapFor(std::int64_t{1} << 36, 16)},
         ScrollCode::ThumbTrack, std::numeric_limits<int>::max(), (std::int64_t{1} << 36) - 16},
        {"line down near the end of the offset range",
         {2147483632, 16, 20, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), 100000},
         ScrollCode::LineDown, 0, 2147483632},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrolledTop(c.in, c.code, c.pos), c.expected) << c.name;
}

TEST(ScrollMathScrolledTop, EmptyDocumentStaysAtTop)
{
    // No scroll code, with or without a thumb position, may move the top when there is no line to
    // show.
    for (int code = 0; code <= 9; ++code) {
        for (int pos : {0, 5}) {
            const ScrollInput in{0, 16, 20, 0, 0, 1};
            EXPECT_EQ(ScrolledTop(in, static_cast<ScrollCode>(code), pos), 0) << "code " << code << " pos " << pos;
        }
    }
}

TEST(ScrollMathScrolledTop, ZeroBytesPerLineLeavesTop)
{
    for (int code = 0; code <= 8; ++code) {
        // The top of 7 is not a multiple of any usual line width, so it would change if a code
        // rounded it. With zero bytes per line it has to come back untouched and without a
        // division.
        const ScrollInput in{7, 0, 20, 100, 100, 1};
        EXPECT_EQ(ScrolledTop(in, static_cast<ScrollCode>(code), 50), 7) << "code " << code;
    }
}

TEST(ScrollMathResizedTop, KeepsTheTopLineNumber)
{
    struct Case {
        const char* name;
        std::int32_t top;
        int oldBytesPerLine;
        int newBytesPerLine;
        std::int64_t dataSize;
        std::int64_t expected;
    };
    // The line number is top / old width and is then multiplied by the new width: 160 / 16 = 10,
    // and 10 * 20 = 200. If that is past the data, whole lines are taken off, so with 150 bytes
    // 200 becomes 140. A size of -1 means the size is not yet known and turns the pull back off.
    // An old width of 0 gives no line number, so the top is 0; a new width of 0 leaves the top as
    // it was. The last row needs a 64-bit result.
    const Case cases[] = {
        {"widened", 160, 16, 20, 1000, 200},
        {"narrowed", 200, 20, 16, 1000, 160},
        {"before the first update the line is kept past the data", 160, 16, 20, -1, 200},
        {"pulled back onto the data", 160, 16, 20, 150, 140},
        {"top left at the end of the data", 160, 16, 16, 160, 144},
        {"empty document", 160, 16, 20, 0, 0},
        {"from zero bytes per line", 37, 0, 16, 1000, 0},
        {"to zero bytes per line", 160, 16, 0, 1000, 160},
        {"far line before the first update is kept past 2^31", 2000000000, 1, 64, -1, 128000000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizedTop(c.top, c.oldBytesPerLine, c.newBytesPerLine, c.dataSize), c.expected) << c.name;
}

TEST(ScrollMathTopForOffset, LineStartHeldInsideData)
{
    struct Case {
        const char* name;
        std::int32_t offset;
        int bytesPerLine;
        std::int32_t dataSize;
        std::int32_t expected;
    };
    // The offset is rounded down to its line start, and a start at or past the data moves back to
    // the last line that holds a byte. Offset 96 of 96 bytes is already past the data and gives
    // 80, while offset 1000 of 1000 bytes rounds to 992, which still has data.
    const Case cases[] = {
        {"mid line", 500, 16, 1000, 496},
        {"last byte", 999, 16, 1000, 992},
        {"one past the last byte on a partial line", 1000, 16, 1000, 992},
        {"one past the last byte on a full line", 96, 16, 96, 80},
        {"far past the data", 1008, 16, 1000, 992},
        {"before the first update", 5000, 16, -1, 4992},
        {"empty document", 0, 16, 0, 0},
        {"zero bytes per line", 500, 0, 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TopForOffset(c.offset, c.bytesPerLine, c.dataSize), c.expected) << c.name;
}

// The line-by-line pull back, as the view's routines describe it.
std::int32_t StepBack(std::int64_t top, int bytesPerLine, std::int32_t dataSize)
{
    // A size of -1 leaves the top where it is. Otherwise the loop needs a width above zero, or it
    // would never end, and a top that is a multiple of the width, so that it reaches exactly 0 on
    // empty data and does not go below.
    if (dataSize != -1) {
        while (top >= dataSize && top > 0)
            top -= bytesPerLine;
    }
    return static_cast<std::int32_t>(top);
}

TEST(ScrollMathResizedTop, MatchesLineByLinePullBack)
{
    for (int oldB = 0; oldB <= 5; ++oldB) {
        // The new width starts at 1 because StepBack cannot finish with 0; that case is covered by
        // the table above.
        for (int newB = 1; newB <= 7; ++newB) {
            for (std::int32_t size = -1; size <= 60; ++size) {
                for (std::int32_t line = 0; line <= 40; ++line) {
                    // The top is always a line start under the old width, and 0 for every line
                    // when that width is 0.
                    const std::int32_t top = line * oldB;
                    // The line number is worked out before the pull back, in 64 bits, and the
                    // check on oldB avoids dividing by zero.
                    const std::int64_t kept = oldB ? std::int64_t{top / oldB} * newB : 0;
                    ASSERT_EQ(ResizedTop(top, oldB, newB, size), StepBack(kept, newB, size))
                        << "top " << top << " old " << oldB << " new " << newB << " size " << size;
                }
            }
        }
    }
}

TEST(ScrollMathTopForOffset, MatchesLineByLinePullBack)
{
    // The ranges are small enough to try every combination, yet go past the data: offsets run to
    // 80 and sizes only to 60, so the pull back is used as well as the plain rounding.
    for (int b = 1; b <= 7; ++b) {
        for (std::int32_t size = -1; size <= 60; ++size) {
            for (std::int32_t offset = 0; offset <= 80; ++offset) {
                // Integer division drops the remainder, so offset / b * b is the line start:
                // offset 10 with 4 bytes a line gives 8. StepBack depends on being given such a
                // multiple.
                ASSERT_EQ(TopForOffset(offset, b, size), StepBack(offset / b * b, b, size))
                    << "offset " << offset << " b " << b << " size " << size;
            }
        }
    }
}

} // namespace
