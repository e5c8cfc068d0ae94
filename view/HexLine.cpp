#include "view/HexLine.h"

#include <algorithm>
#include <array>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The two hex digits of every byte value, and its cell in the character column.
struct ByteCells {
    std::array<std::array<char, 2>, 256> hex;
    std::array<char, 256> ascii;
};
constexpr ByteCells kCells = [] {
    ByteCells t{};
    for (int b = 0; b < 256; ++b) {
        t.hex[static_cast<std::size_t>(b)] = {kHexDigits[b >> 4], kHexDigits[b & 0x0F]};
        // Bytes from 0x80 up stay raw; the painter picks their glyphs.
        t.ascii[static_cast<std::size_t>(b)] = b >= 0x20 ? static_cast<char>(b) : '.';
    }
    return t;
}();

} // namespace

void FormatHexLine(std::string& line, std::int32_t offset, std::span<const std::uint8_t> bytes, int bytesPerLine)
{
    const int perLine = std::max(bytesPerLine, 0);
    line.assign(static_cast<std::size_t>(HexLineCells(perLine)), ' ');
    char* cells = line.data();

    auto field = static_cast<std::uint32_t>(offset);
    for (int i = 7; i >= 0; --i, field >>= 4)
        cells[i] = kHexDigits[field & 0x0F];

    // A caller may hand over more than a line; the rest belongs to the next one.
    const std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(perLine));
    char* hex = cells + 10;
    char* ascii = cells + AsciiColumnCell(perLine);
    for (std::size_t i = 0; i < count; ++i, hex += 3) {
        const auto& digits = kCells.hex[bytes[i]];
        hex[0] = digits[0];
        hex[1] = digits[1];
        ascii[i] = kCells.ascii[bytes[i]];
    }
}

std::string FormatHexLine(std::int32_t offset, std::span<const std::uint8_t> bytes, int bytesPerLine)
{
    std::string line;
    FormatHexLine(line, offset, bytes, bytesPerLine);
    return line;
}

std::string BlankHexLine(int bytesPerLine)
{
    return std::string(static_cast<std::size_t>(HexLineCells(std::max(bytesPerLine, 0))), ' ');
}
