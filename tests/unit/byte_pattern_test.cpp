// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/BytePattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills a BYTEPATTERN from typed hex and from typed text, and checks the bytes along with the
// field texts that come back. Comparisons take just the first length bytes, so what lies beyond
// them doesn't count. Two further tests type more than kMaxPatternBytes and expect a cut at that
// limit.
std::vector<int> Bytes(const BYTEPATTERN& p) { return {p.bytes, p.bytes + p.length}; }

// Cuts each UTF-16 unit to one char, so U+0416 becomes 0x16: enough for failure messages, not for
// comparing.
std::string Narrow(const std::u16string& s) { return {s.begin(), s.end()}; }

TEST(HexToPattern, TypedHexGivesCompletePairsAndNormalisedText)
{
    struct Case {
        std::u16string typed;
        std::vector<int> bytes;
        std::u16string hex;
        std::u16string text;
    };
    // A half pair stays in the hex but gives no byte: 414 becomes 41 4 with one byte. Reading
    // stops at the first character that doesn't fit, yet the separator before it stays, as in 41
    // G2; a single space at the end is dropped.
    const Case cases[] = {
        {u"4a4b", {0x4A, 0x4B}, u"4A 4B", u"JK"},
        {u"41 42 ", {0x41, 0x42}, u"41 42", u"AB"},
        {u"414", {0x41}, u"41 4", u"A"},
        {u"ab", {0xAB}, u"AB", u"\u00AB"},
        {u"4 1", {}, u"4", u""},
        {u" 41", {}, u"", u""},
        {u"41  42", {0x41}, u"41 ", u"A"},
        {u"41 G2", {0x41}, u"41 ", u"A"},
        {u"00", {0x00}, u"00", u"."},
        {u"", {}, u"", u""},
        {u"4", {}, u"4", u""},
        {u"80 9f", {0x80, 0x9F}, u"80 9F", u"\u20AC\u0178"},
        {u"41\u00E9", {0x41}, u"41 ", u"A"},
    };
    for (const Case& c : cases) {
        BYTEPATTERN p;
        p.bytes[0] = 0x77;  // a stale byte from an earlier pattern
        // Bytes would return five entries if HexToPattern left the length alone, even for input
        // without a pair.
        p.length = 5;
        const HexFields out = HexToPattern(c.typed, p);
        EXPECT_EQ(Bytes(p), c.bytes) << Narrow(c.typed);
        EXPECT_EQ(out.hex, c.hex) << Narrow(c.typed);
        EXPECT_EQ(out.text, c.text) << Narrow(c.typed);
    }
}

TEST(HexToPattern, TakesNoMoreThanAPatternHolds)
{
    std::u16string typed;
    for (int i = 0; i < kMaxPatternBytes + 3; ++i)
        typed += u"5A";
    BYTEPATTERN p;
    const HexFields out = HexToPattern(typed, p);
    EXPECT_EQ(p.length, kMaxPatternBytes);
    // Two digits per byte and a space between neighbours, none at the end: 3 bytes would give 8
    // characters.
    EXPECT_EQ(out.hex.size(), 3u * kMaxPatternBytes - 1);
    EXPECT_EQ(out.text, std::u16string(kMaxPatternBytes, u'Z'));
}

TEST(TextToPattern, CharactersBecomeWindows1252Bytes)
{
    struct Case {
        std::u16string typed;
        std::u16string kept;
        std::vector<int> bytes;
        std::u16string hex;
    };
    const Case cases[] = {
        {u"AB", u"AB", {0x41, 0x42}, u"41 42"},
        {u"", u"", {}, u""},
        {u".", u".", {0x2E}, u"2E"},
        {u"\u00E9\u00FF", u"\u00E9\u00FF", {0xE9, 0xFF}, u"E9 FF"},
        {u"\u20AC", u"\u20AC", {0x80}, u"80"},
        // No byte in the code page: removed from the field too.
        {u"a\u0416b\U0001F600c", u"abc", {0x61, 0x62, 0x63}, u"61 62 63"},
    };
    for (const Case& c : cases) {
        BYTEPATTERN p;
        // TextToPattern changes its argument in place, so it gets a copy of the const row.
        std::u16string text = c.typed;
        const std::u16string hex = TextToPattern(text, p);
        EXPECT_EQ(text, c.kept) << Narrow(c.typed);
        EXPECT_EQ(Bytes(p), c.bytes) << Narrow(c.typed);
        EXPECT_EQ(hex, c.hex) << Narrow(c.typed);
    }
}

TEST(TextToPattern, CutsATextLongerThanAPattern)
{
    std::u16string text(kMaxPatternBytes + 10, u'x');
    BYTEPATTERN p;
    TextToPattern(text, p);
    EXPECT_EQ(p.length, kMaxPatternBytes);
    EXPECT_EQ(text.size(), static_cast<std::size_t>(kMaxPatternBytes));
}

} // namespace
