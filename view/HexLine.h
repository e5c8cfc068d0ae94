// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Cells a line of `bytesPerLine` bytes takes: offset field (10), three per byte,
// the separator (2), one per byte and a trailing blank.
constexpr int HexLineCells(int bytesPerLine) { return 4 * bytesPerLine + 13; }
// First cell of the character column.
constexpr int AsciiColumnCell(int bytesPerLine) { return 3 * bytesPerLine + 12; }

// Formats one dump line of exactly HexLineCells(bytesPerLine) cells, one char
// per cell: "%08X  ", then "%02X " per byte (three blanks past the data), two
// blanks, one cell per byte (the byte itself from 0x20 up, '.' below, a blank
// past the data), one blank. `bytes` holds the line's bytes that exist
// (at most bytesPerLine; fewer on the last line). The character cells hold the
// raw byte values; the painter maps them to glyphs.
std::string FormatHexLine(std::int32_t offset, std::span<const std::uint8_t> bytes, int bytesPerLine);
// The same into `line`, so that one string serves a whole screen of lines
// without allocating for each.
void FormatHexLine(std::string& line, std::int32_t offset, std::span<const std::uint8_t> bytes, int bytesPerLine);

// A line of HexLineCells(bytesPerLine) blanks, drawn below the data.
std::string BlankHexLine(int bytesPerLine);
