// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/ClipboardData.h"
#include "doc/CountText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the byte layouts and text rules behind copying and pasting: a block led by its byte
// count, the bytes made from pasted text, and counts written as decimal text. The tests pass fixed
// inputs to free functions and compare whole results, so they share no state and need no real
// clipboard. Input that cannot be taken gives an empty optional, which differs from an accepted
// block that carries nothing.
TEST(BinaryData, CountIsLittleEndianBeforeTheBytes)
{
    const Bytes bytes{0xDE, 0xAD, 0x00, 0xBE};
    // The first four bytes are room for the count, filled with 0xEE to show that they get
    // overwritten: 8 bytes less 4 gives 4, 0, 0, 0.
    Bytes raw{0xEE, 0xEE, 0xEE, 0xEE, 0xDE, 0xAD, 0x00, 0xBE};
    ASSERT_TRUE(WriteBinaryDataCount(raw));
    EXPECT_EQ(raw, (Bytes{4, 0, 0, 0, 0xDE, 0xAD, 0x00, 0xBE}));
    Bytes tooShort(3);
    EXPECT_FALSE(WriteBinaryDataCount(tooShort));
    const auto back = BinaryDataBytes(raw);
    ASSERT_TRUE(back);
    EXPECT_EQ(Bytes(back->begin(), back->end()), bytes);
}

TEST(BinaryData, BlockFromElsewhereIsTakenOnlyWhenItsCountFits)
{
    struct Case {
        const char* name;
        Bytes block;
        std::optional<Bytes> bytes;
    };
    // A count below the bytes present is fine and the rest is ignored, so 1 before 7, 8, 9 gives
    // just 7. FF FF FF FF and 00 00 00 80 must not pass as huge lengths.
    const Case cases[] = {
        {"exact", {2, 0, 0, 0, 7, 8}, Bytes{7, 8}},
        {"spare bytes after the run", {1, 0, 0, 0, 7, 8, 9}, Bytes{7}},
        {"nothing carried", {0, 0, 0, 0}, Bytes{}},
        {"count beyond the block", {3, 0, 0, 0, 7, 8}, std::nullopt},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 7}, std::nullopt},
        {"count of 2^31", {0, 0, 0, 0x80}, std::nullopt},
        {"shorter than the count", {1, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = BinaryDataBytes(c.block);
        ASSERT_EQ(got.has_value(), c.bytes.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(Bytes(got->begin(), got->end()), *c.bytes) << c.name;
        }
    }
}

TEST(TextPaste, CharactersUpToTheFirstZeroAndTheZero)
{
    struct Case {
        const char* name;
        std::u32string text;
        Bytes bytes;
    };
    // One character gives one byte, so U+1F600 becomes a single '?'. The length 3 is passed
    // because the string would otherwise end at its embedded zero.
    const Case cases[] = {
        {"plain letters", U"abc", {0x61, 0x62, 0x63, 0x00}},
        {"empty", U"", {0x00}},
        {"stops at a zero", std::u32string(U"a\0b", 3), {0x61, 0x00}},
        {"code page letters", U"\u20AC\u00E9", {0x80, 0xE9, 0x00}},
        {"outside the code page", U"\u0100\U0001F600x", {'?', '?', 'x', 0x00}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextPasteBytes(c.text), c.bytes) << c.name;
}

TEST(CountText, IntegersOfThirtyTwoBitsOnly)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // 2147483648 is one past the largest value and gives no value instead of wrapping to a
    // negative one.
    const Case cases[] = {
        {"0", 0},           {"16", 16},          {" 42 ", 42},       {"+7", 7},
        {"-3", -3},         {"2147483647", 2147483647},              {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},            {"99999999999999999999", std::nullopt},
        {"", std::nullopt}, {"-", std::nullopt}, {"12a", std::nullopt}, {"0x10", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCount(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
