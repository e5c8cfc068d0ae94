#include "view/HexLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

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
        EXPECT_EQ(line.substr(10, 3), std::string(c.hex) + " ") << c.name;
        EXPECT_EQ(line[AsciiColumnCell(1)], c.cell) << c.name;
    }
}

TEST(HexLineFormat, ColumnsStayPutOnAPartialLine)
{
    // 17 bytes per line: the widest line an 80-cell client shows, 81 cells.
    const std::vector<std::uint8_t> bytes = {'A', 'B', 'C'};
    const std::string line = FormatHexLine(0x110, bytes, 17);
    ASSERT_EQ(line.size(), 81u);
    EXPECT_EQ(line.substr(AsciiColumnCell(17) - 2, 5), "  ABC");
    EXPECT_EQ(line.find_first_not_of(' ', 10 + 3 * 3), static_cast<std::size_t>(AsciiColumnCell(17)));
    EXPECT_EQ(line.back(), ' ');
}

TEST(HexLineBlank, IsAllBlanksOfTheLineWidth)
{
    for (int bytesPerLine : {0, 1, 16, 17}) {
        const std::string blank = BlankHexLine(bytesPerLine);
        EXPECT_EQ(blank, std::string(static_cast<std::size_t>(4 * bytesPerLine + 13), ' '))
            << "bytes per line " << bytesPerLine;
    }
}

} // namespace
