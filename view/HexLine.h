// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Hex digits of the line offsets: 8 while the last offset of a document of
// `size` bytes fits in 8, else as many as it needs, for every line alike.
int OffsetDigitsFor(std::int64_t size);
// The offset field: its digits and two blanks (10 cells with 8 digits).
constexpr int OffsetFieldCells(int offsetDigits) { return offsetDigits + 2; }
// Cells a line of `bytesPerLine` bytes takes: offset field, three per byte,
// the separator (2), one per byte and a trailing blank.
constexpr int HexLineCells(int bytesPerLine, int offsetDigits = 8)
{
    return OffsetFieldCells(offsetDigits) + 4 * bytesPerLine + 3;
}
// First cell of the character column.
constexpr int AsciiColumnCell(int bytesPerLine, int offsetDigits = 8)
{
    return OffsetFieldCells(offsetDigits) + 3 * bytesPerLine + 2;
}

// Formats one dump line of exactly HexLineCells(bytesPerLine, offsetDigits)
// cells, one char per cell: the offset in offsetDigits hex digits and two blanks, then "%02X " per byte (three blanks past the data), two
// blanks, one cell per byte (the byte itself from 0x20 up, '.' below, a blank
// past the data), one blank. `bytes` holds the line's bytes that exist
// (at most bytesPerLine; fewer on the last line). The character cells hold the
// raw byte values; the painter maps them to glyphs.
std::string FormatHexLine(std::int64_t offset, std::span<const std::uint8_t> bytes, int bytesPerLine,
                          int offsetDigits = 8);
// The same into `line`, so that one string serves a whole screen of lines
// without allocating for each.
void FormatHexLine(std::string& line, std::int64_t offset, std::span<const std::uint8_t> bytes, int bytesPerLine,
                   int offsetDigits = 8);

// A line of HexLineCells(bytesPerLine, offsetDigits) blanks, drawn below the data.
std::string BlankHexLine(int bytesPerLine, int offsetDigits = 8);
