// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/Cp1252.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Checks the mapping between Windows-1252 bytes and Unicode in both directions. Outside 0x80 to
// 0x9F a byte equals its code point; inside that range a table lists the expected characters. The
// reverse function gives an optional, empty for a code point that has no byte.
TEST(Cp1252ToUnicode, LowHalfAndLatin1RangeAreIdentity)
{
    // The counter is wider than a byte, as a byte would wrap from 255 to 0 and never end the loop.
    for (unsigned int b = 0; b < 0x100; ++b) {
        if (b >= 0x80 && b < 0xA0)
            continue;
        EXPECT_EQ(Cp1252ToUnicode(static_cast<std::uint8_t>(b)), static_cast<char16_t>(b)) << "byte " << b;
    }
}

TEST(Cp1252ToUnicode, HighControlRange)
{
    struct Case {
        std::uint8_t byte;
        char16_t codePoint;
    };
    // The 27 characters and five undefined bytes together cover all 32 values that the loop above
    // skips.
    const Case cases[] = {
        {0x80, u'€'}, {0x82, u'‚'}, {0x83, u'ƒ'}, {0x84, u'„'}, {0x85, u'…'},
        {0x86, u'†'}, {0x87, u'‡'}, {0x88, u'ˆ'}, {0x89, u'‰'}, {0x8A, u'Š'},
        {0x8B, u'‹'}, {0x8C, u'Œ'}, {0x8E, u'Ž'}, {0x91, u'‘'}, {0x92, u'’'},
        {0x93, u'“'}, {0x94, u'”'}, {0x95, u'•'}, {0x96, u'–'}, {0x97, u'—'},
        {0x98, u'˜'}, {0x99, u'™'}, {0x9A, u'š'}, {0x9B, u'›'}, {0x9C, u'œ'},
        {0x9E, u'ž'}, {0x9F, u'Ÿ'},
        // Undefined in the code page: the C1 control of the same value.
        {0x81, 0x81}, {0x8D, 0x8D}, {0x8F, 0x8F}, {0x90, 0x90}, {0x9D, 0x9D},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUnicode(c.byte), c.codePoint) << "byte " << int{c.byte};
        const auto back = UnicodeToCp1252(c.codePoint);
        ASSERT_TRUE(back.has_value()) << "byte " << int{c.byte};
        EXPECT_EQ(*back, c.byte) << "byte " << int{c.byte};
    }
}

TEST(Cp1252FromUnicode, EveryByteRoundTrips)
{
    // Since each byte comes back as itself, no two bytes can share a code point.
    for (unsigned int b = 0; b < 0x100; ++b) {
        const auto back = UnicodeToCp1252(Cp1252ToUnicode(static_cast<std::uint8_t>(b)));
        ASSERT_TRUE(back.has_value()) << "byte " << b;
        EXPECT_EQ(*back, b) << "byte " << b;
    }
}

TEST(Cp1252FromUnicode, CodePointsOutsideTheCodePage)
{
    struct Case {
        const char* name;
        char32_t c;
    };
    // U+0080 has no byte because 0x80 stands for the euro sign, although U+0081 does have one. The
    // last row guards against narrowing: 0x120AC cut to 16 bits is 0x20AC, the euro sign, and
    // would wrongly give 0x80.
    const Case cases[] = {
        {"C1 control in the euro slot", 0x80},
        {"C1 control in the Y diaeresis slot", 0x9F},
        {"A macron, just past Latin-1", 0x100},
        {"next to the euro sign", 0x20AD},
        {"last BMP code point", 0xFFFF},
        {"astral plane", 0x1F600},
        {"euro sign plus 0x10000", 0x120AC},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(UnicodeToCp1252(c.c).has_value()) << c.name;
}

} // namespace
