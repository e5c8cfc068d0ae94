#include "view/HexLine.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

} // namespace

std::string FormatHexLine(std::int32_t offset, std::span<const std::uint8_t> bytes, int bytesPerLine)
{
    const int perLine = std::max(bytesPerLine, 0);
    std::string line = BlankHexLine(perLine);

    char field[9];
    std::snprintf(field, sizeof field, "%08X", static_cast<unsigned int>(static_cast<std::uint32_t>(offset)));
    std::copy_n(field, 8, line.begin());

    // A caller may hand over more than a line; the rest belongs to the next one.
    const std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(perLine));
    const std::size_t ascii = static_cast<std::size_t>(AsciiColumnCell(perLine));
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        line[10 + 3 * i] = kHexDigits[b >> 4];
        line[11 + 3 * i] = kHexDigits[b & 0x0F];
        // Bytes from 0x80 up stay raw; the painter picks their glyphs.
        line[ascii + i] = b >= 0x20 ? static_cast<char>(b) : '.';
    }
    return line;
}

std::string BlankHexLine(int bytesPerLine)
{
    return std::string(static_cast<std::size_t>(HexLineCells(std::max(bytesPerLine, 0))), ' ');
}
