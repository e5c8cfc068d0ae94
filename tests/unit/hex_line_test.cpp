// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/HexLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Takes the bytes by value as a vector so that a test can pass a braced list such as {c.byte}. It
// leaves out the digit count, so these lines start with eight offset digits.
std::string Line(std::int32_t offset, std::vector<std::uint8_t> bytes, int bytesPerLine)
{
    return FormatHexLine(offset, bytes, bytesPerLine);
}

TEST(HexLineFormat, FullAndPartialLines)
{
    struct Case {
        const char* name;
        std::int32_t offset;
        std::vector<std::uint8_t> bytes;
        int bytesPerLine;
        std::string expected;
    };
    // A line of n bytes is 8 offset digits, 2 blanks, 3 cells per byte, 2 blanks, 1 cell per byte
    // and a closing blank, so 4 * n + 13 cells. The first row has n = 4 and 29 cells. In the
    // partial row the two absent bytes still take 6 blank hex cells and 2 blank character cells,
    // which keeps the width at 29.
    const Case cases[] = {
        {"full line", 0x1A2B, {0x00, 0x1F, 0x20, 0x41}, 4,
         "00001A2B  00 1F 20 41   .. A "},
        {"lower-case input digits come out upper case", 0xabcdef, {0xab, 0xcd}, 2,
         "00ABCDEF  AB CD   \xAB\xCD "},
        {"partial last line blanks both columns", 0x30, {0x48, 0x69}, 4,
         "00000030  48 69         Hi   "},
        {"empty document line", 0, {}, 2,
         "00000000          " "   "},
        {"more bytes than a line uses only the first", 0x10, {0x31, 0x32, 0x33, 0x34}, 2,
         "00000010  31 32   12 "},
        {"zero bytes per line is offset and blanks", 0x7FFFFFFF, {0x41}, 0,
         "7FFFFFFF     "},
    };
    for (const Case& c : cases) {
        const std::string line = Line(c.offset, c.bytes, c.bytesPerLine);
        EXPECT_EQ(line, c.expected) << c.name;
        // Ties the formatter to HexLineCells: code that sizes or places things by that count
        // relies on the string having exactly that length, also at zero bytes per line, where 13
        // cells remain.
        EXPECT_EQ(line.size(), static_cast<std::size_t>(HexLineCells(c.bytesPerLine))) << c.name;
    }
}

TEST(HexLineFormat, CharacterCellHoldsRawByteFromSpaceUp)
{
    struct Case {
        const char* name;
        std::uint8_t byte;
        char cell;
        const char* hex;
    };
    // The rows sit on both sides of the one limit, 0x20. A byte below it shows as a dot, while
    // every byte from it up is stored as it is, DEL and the high half included.
    const Case cases[] = {
        {"NUL", 0x00, '.', "00"},
        {"last control", 0x1F, '.', "1F"},
        {"space", 0x20, ' ', "20"},
        {"tilde", 0x7E, '~', "7E"},
        {"DEL", 0x7F, '\x7F', "7F"},
        {"first high byte", 0x80, '\x80', "80"},
        {"last byte value", 0xFF, '\xFF', "FF"},
    };
    for (const Case& c : cases) {
        const std::string line = Line(0, {c.byte}, 1);
        // Cell 10 is the first after eight digits and two blanks, and three cells hold the two hex
        // digits with their blank.
        EXPECT_EQ(line.substr(10, 3), std::string(c.hex) + " ") << c.name;
        // With one byte per line the character column starts at 10 + 3 * 1 + 2 = 15. Both sides
        // are plain char, so 0x80 and 0xFF compare equal whether char is signed or not.
        EXPECT_EQ(line[AsciiColumnCell(1)], c.cell) << c.name;
    }
}

TEST(HexLineFormat, ColumnsStayPutOnAPartialLine)
{
    // 17 bytes per line: the widest line an 80-cell client shows, 81 cells.
    const std::vector<std::uint8_t> bytes = {'A', 'B', 'C'};
    const std::string line = FormatHexLine(0x110, bytes, 17);
    // An assertion that stops the test, because substr throws on a start past the end and back()
    // needs a string that isn't empty.
    ASSERT_EQ(line.size(), 81u);
    // AsciiColumnCell(17) is 10 + 3 * 17 + 2 = 63, so this reads cells 61 to 65: the two
    // separating blanks, then the characters.
    EXPECT_EQ(line.substr(AsciiColumnCell(17) - 2, 5), "  ABC");
    // The search starts at cell 19, just after the three hex triples. The 14 absent bytes leave 42
    // blanks and the separator adds 2, so the next visible cell must be 63.
    EXPECT_EQ(line.find_first_not_of(' ', 10 + 3 * 3), static_cast<std::size_t>(AsciiColumnCell(17)));
    EXPECT_EQ(line.back(), ' ');
}

// The line as its fields' formats make it: "%08lX  ", "%02X " or three
// blanks per byte, two blanks, "%c" or '.' or a blank per byte, one blank.
std::string ByFormats(std::int32_t offset, const std::vector<std::uint8_t>& bytes, int bytesPerLine)
{
    // The longest field is the offset with its two blanks and the terminator, 11 chars.
    char field[16];
    // %X takes an unsigned int, so a negative offset prints as its two's complement, still in
    // eight digits.
    std::snprintf(field, sizeof field, "%08X  ", static_cast<unsigned int>(offset));
    std::string line = field;
    const auto shown = [&](int i) { return i < static_cast<int>(bytes.size()); };
    const auto byte = [&](int i) { return bytes[static_cast<std::size_t>(i)]; };
    for (int i = 0; i < bytesPerLine; ++i) {
        // The test on shown(i) keeps byte(i) from reading past the end. The 0 formatted in its
        // place is thrown away by the next line, which appends three blanks instead.
        std::snprintf(field, sizeof field, "%02X ", shown(i) ? byte(i) : 0);
        line += shown(i) ? field : "   ";
    }
    line += "  ";
    for (int i = 0; i < bytesPerLine; ++i)
        line += !shown(i) ? ' ' : byte(i) >= 0x20 ? static_cast<char>(byte(i)) : '.';
    return line + " ";
}

// One string serves a whole screen: each line comes out the same whatever
// the line formatted into it before (longer, shorter, another width).
TEST(HexLineFormat, EveryByteValueInAReusedStringAsTheFormatsMakeIt)
{
    std::vector<std::uint8_t> all(256);
    // 7 is odd, so b * 7 + 3 modulo 256 takes each value once: b = 36 gives 255 and b = 37 wraps
    // to 6.
    for (int b = 0; b < 256; ++b)
        all[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b * 7 + 3);  // every value, not in order
    struct Step {
        int bytesPerLine;
        std::size_t from;
        std::size_t count;
    };
    // The first eight steps cover indexes 0 to 255 without a gap, so each byte value is formatted
    // once at 40 per line. The 13-byte step follows a full line and would show stale cells; the
    // rest change the width, with one empty line among them.
    const Step steps[] = {{40, 0, 40},  {40, 40, 40}, {40, 80, 13}, {40, 93, 40}, {40, 133, 40}, {40, 173, 40},
                          {40, 213, 40}, {40, 253, 3}, {17, 0, 17},  {33, 17, 33}, {33, 50, 0},   {1, 255, 1}};
    std::string line = "left over from something else";
    std::int32_t offset = 0x7FFFFFF0;
    for (const Step& s : steps) {
        const std::vector<std::uint8_t> bytes(all.begin() + static_cast<std::ptrdiff_t>(s.from),
                                              all.begin() + static_cast<std::ptrdiff_t>(s.from + s.count));
        FormatHexLine(line, offset, bytes, s.bytesPerLine);
        EXPECT_EQ(line, ByFormats(offset, bytes, s.bytesPerLine)) << "bytes " << s.from << " to " << s.from + s.count;
        // Multiplies unsigned, where wrapping is defined; the signed product would overflow at the
        // first step. 0x7FFFFFF0 becomes 0x81234537, so the second step already formats a negative
        // offset.
        offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset) * 3 + 0x1234567);
    }
}

TEST(HexLineBlank, IsAllBlanksOfTheLineWidth)
{
    for (int bytesPerLine : {0, 1, 16, 17}) {
        const std::string blank = BlankHexLine(bytesPerLine);
        // The same width as a formatted line with eight offset digits: 13 cells for no bytes, 81
        // for 17.
        EXPECT_EQ(blank, std::string(static_cast<std::size_t>(4 * bytesPerLine + 13), ' '))
            << "bytes per line " << bytesPerLine;
    }
}

} // namespace

TEST(HexLineFormat, OffsetsPastFourGigabytesWidenEveryLineAlike)
{
    struct Case {
        const char* name;
        std::int64_t size;
        int digits;
    };
    // The digits follow from the last offset, size - 1, and never drop below eight. 2^32 bytes end
    // at 0xFFFFFFFF and still fit eight, 2^32 + 17 end at 0x100000010 and need nine, and one byte
    // past 2^36 needs ten.
    const Case cases[] = {
        {"empty", 0, 8},
        {"2^31 - 1 bytes", 2147483647, 8},
        {"2^31 bytes", std::int64_t{1} << 31, 8},
        {"last offset 0xFFFFFFFF", std::int64_t{1} << 32, 8},
        {"2^32 + 17 bytes", (std::int64_t{1} << 32) + 17, 9},
        {"2^36 bytes", std::int64_t{1} << 36, 9},
        {"2^36 + 1 bytes", (std::int64_t{1} << 36) + 1, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OffsetDigitsFor(c.size), c.digits) << c.name;

    const std::uint8_t bytes[] = {0x2A, 0x41};
    EXPECT_EQ(FormatHexLine(0x300000010, bytes, 2, 9), "300000010  2A 41   *A ");
    // A small offset is padded with zeros to the given digit count, so its columns line up with
    // those of the line above.
    EXPECT_EQ(FormatHexLine(0x10, bytes, 2, 9), "000000010  2A 41   *A ");
    EXPECT_EQ(FormatHexLine(0xFEDCBA9876, bytes, 2, 10), "FEDCBA9876  2A 41   *A ");
    EXPECT_EQ(FormatHexLine(0x10, bytes, 2, 10).size(), static_cast<std::size_t>(HexLineCells(2, 10)));
}
