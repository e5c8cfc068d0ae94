// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/HexLine.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Per byte value: its hex cells with the blank after them and one more, so
// that one 4-byte store writes a byte's cells (the next byte's store, or the
// separator's blank, covers the extra one); and its cell in the character
// column.
struct ByteCells {
    std::array<std::array<char, 4>, 256> hex;
    std::array<char, 256> ascii;
};
constexpr ByteCells kCells = [] {
    ByteCells t{};
    for (int b = 0; b < 256; ++b) {
        t.hex[static_cast<std::size_t>(b)] = {kHexDigits[b >> 4], kHexDigits[b & 0x0F], ' ', ' '};
        // Bytes from 0x80 up stay raw; the painter picks their glyphs.
        t.ascii[static_cast<std::size_t>(b)] = b >= 0x20 ? static_cast<char>(b) : '.';
    }
    return t;
}();

void CharacterCells(char* cells, const std::uint8_t* bytes, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i dot = _mm_set1_epi8('.');
    for (; i + 16 <= count; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i shown = _mm_cmpeq_epi8(_mm_max_epu8(b, space), b);  // b >= 0x20
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells + i),
                         _mm_or_si128(_mm_and_si128(shown, b), _mm_andnot_si128(shown, dot)));
    }
#endif
    for (; i < count; ++i)
        cells[i] = kCells.ascii[bytes[i]];
}

} // namespace

int OffsetDigitsFor(std::int64_t size)
{
    int digits = 8;
    for (auto last = static_cast<std::uint64_t>(std::max<std::int64_t>(size - 1, 0)) >> 32; last != 0; last >>= 4)
        ++digits;
    return digits;
}

void FormatHexLine(std::string& line, std::int64_t offset, std::span<const std::uint8_t> bytes, int bytesPerLine,
                   int offsetDigits)
{
    const int perLine = std::max(bytesPerLine, 0);
    const int field = OffsetFieldCells(offsetDigits);
    const auto cellCount = static_cast<std::size_t>(HexLineCells(perLine, offsetDigits));
    // A caller may hand over more than a line; the rest belongs to the next one.
    const std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(perLine));
    // A full line writes every cell below; a short one keeps blanks past its bytes.
    if (line.size() != cellCount || count < static_cast<std::size_t>(perLine))
        line.assign(cellCount, ' ');
    char* cells = line.data();

    auto digits = static_cast<std::uint64_t>(offset);
    int i = offsetDigits - 2;
    for (; i >= 0; i -= 2, digits >>= 8)
        std::memcpy(cells + i, kCells.hex[digits & 0xFF].data(), 2);
    if (i == -1)
        cells[0] = kHexDigits[digits & 0x0F];
    cells[offsetDigits] = cells[offsetDigits + 1] = ' ';

    char* hex = cells + field;
    for (std::size_t i = 0; i < count; ++i, hex += 3)
        std::memcpy(hex, kCells.hex[bytes[i]].data(), 4);
    char* separator = cells + field + 3 * perLine;
    separator[0] = separator[1] = ' ';
    CharacterCells(cells + AsciiColumnCell(perLine, offsetDigits), bytes.data(), count);
    cells[cellCount - 1] = ' ';
}

std::string FormatHexLine(std::int64_t offset, std::span<const std::uint8_t> bytes, int bytesPerLine,
                          int offsetDigits)
{
    std::string line;
    FormatHexLine(line, offset, bytes, bytesPerLine, offsetDigits);
    return line;
}

std::string BlankHexLine(int bytesPerLine, int offsetDigits)
{
    return std::string(static_cast<std::size_t>(HexLineCells(std::max(bytesPerLine, 0), offsetDigits)), ' ');
}
