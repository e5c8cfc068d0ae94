// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/HexDigitValue.h"

#include <gtest/gtest.h>

namespace {

// Checks HexDigitValue at the ends of the three digit ranges and at the characters just outside
// them, where the result must be -1.
TEST(HexDigitValue, DigitsAndAsciiLettersOnly)
{
    struct Case {
        const char* name;
        // Wider than a byte on purpose: 'A' + 0x100 has the low byte of 'A', so cutting the code
        // to eight bits would wrongly give 10.
        unsigned int c;
        int expected;
    };
    const Case cases[] = {
        {"0", '0', 0},
        {"9", '9', 9},
        {"a", 'a', 10},
        {"f", 'f', 15},
        {"A", 'A', 10},
        {"F", 'F', 15},
        {"slash before 0", '/', -1},
        {"colon after 9", ':', -1},
        {"at before A", '@', -1},
        {"G", 'G', -1},
        {"backquote before a", '`', -1},
        {"g", 'g', -1},
        {"NUL", 0, -1},
        {"Latin-1 A acute", 0xC1, -1},
        {"A plus 256", 'A' + 0x100, -1},
        {"fullwidth A", 0xFF21, -1},
        {"fullwidth digit 1", 0xFF11, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexDigitValue(c.c), c.expected) << c.name;
}

} // namespace
