// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/Selection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

// Checks how an anchor and a caret turn into a selected byte range, and whether a 16-byte line
// counts as touched by that selection. Both tests walk a table and print the case's name on
// failure. An anchor of -1 stands for no selection, and a range's end is exclusive, so the byte
// under the anchor stays selected whichever way the caret moves.
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

TEST(SelectionRange, AnchorByteAlwaysSelected)
{
    struct Case {
        const char* name;
        std::int32_t anchor;
        std::int32_t caret;
        std::optional<ByteRange> expected;
    };
    const Case cases[] = {
        {"nothing selected", -1, 9, std::nullopt},
        {"anchor before caret excludes the caret", 5, 9, ByteRange{5, 9}},
        {"anchor after caret includes both", 9, 5, ByteRange{5, 10}},
        {"anchor on caret selects one byte", 7, 7, ByteRange{7, 8}},
        {"one step right of the anchor", 7, 8, ByteRange{7, 8}},
        {"one step left of the anchor", 7, 6, ByteRange{6, 8}},
        {"anchor at offset 0", 0, 0, ByteRange{0, 1}},
    };
    for (const Case& c : cases) {
        const auto range = SelectedRange(c.anchor, c.caret);
        // Stops on a mismatch, since the comparisons below dereference c.expected whenever range
        // holds a value.
        ASSERT_EQ(range.has_value(), c.expected.has_value()) << c.name;
        if (range) {
            EXPECT_EQ(range->start, c.expected->start) << c.name;
            EXPECT_EQ(range->end, c.expected->end) << c.name;
        }
    }
}

TEST(SelectionLine, GenerousAtBothEnds)
{
    struct Case {
        const char* name;
        std::int32_t lineStart;
        std::int32_t anchor;
        std::int32_t caret;
        bool expected;
    };
    // Caret 16 with anchor 5 selects bytes 5 to 15, yet the line starting at 16 must count. In the
    // last row lineStart + 16 is kMax32 + 8, beyond a 32-bit sum.
    const Case cases[] = {
        {"nothing selected", 0, -1, 5, false},
        {"selection inside the line", 0, 5, 9, true},
        {"line after the selection", 16, 5, 9, false},
        {"line before the selection", 0, 40, 35, false},
        {"selection spanning lines, middle line", 16, 5, 40, true},
        {"selection starting on the next line", 0, 16, 20, true},
        {"selection ending where the line starts", 16, 5, 16, true},
        {"selection ending before the line", 32, 5, 16, false},
        {"line end beyond 32 bits", kMax32 - 8, kMax32 - 1, kMax32 - 5, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLineInSelection(c.lineStart, 16, c.anchor, c.caret), c.expected) << c.name;
}

} // namespace
