// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// Layout arithmetic of the dump. Nothing here divides by a zero bytes-per-line
// or line height: such a layout shows nothing and hits nothing.

// Bytes per line for a client width in pixels and a character cell width:
// n = width / charWidth - 12, then n / 4 when n > 0, else 0. 0 when charWidth <= 0.
// With offsetDigits past 8 the offset field takes that many cells more.
int BytesPerLineFor(int clientWidth, int charWidth, int offsetDigits = 8);

// How a view's bytes per line follow its width. Fit is the rule above; the
// others lower what fits to a multiple of 8 or 16, or to 16, and fall back to
// Fit when fewer than that fit, so a line never passes the width.
enum class LineRule : int { Fit = 0, Multiple8 = 1, Multiple16 = 2, Sixteen = 3 };
int BytesPerLineFor(int clientWidth, int charWidth, LineRule rule, int offsetDigits = 8);

struct HexLayout {
    std::int64_t top = 0;      // first offset of the top line
    int bytesPerLine = 0;
    int lineHeight = 0;
    int charWidth = 0;
    int clientHeight = 0;
    int offsetDigits = 8;      // of the line offsets; the cells below move with it

    // Whole lines that fit the client height.
    int WholeLines() const;
    // The last offset shown (one partial line included):
    // top + (WholeLines() + 1) * bytesPerLine - 1.
    std::int64_t LastShown() const;
    // top <= offset <= LastShown().
    bool InView(std::int64_t offset) const;
    // Bytes in a page: WholeLines() * bytesPerLine.
    std::int64_t PageBytes() const;
};

// Where the caret's block is drawn: the low digit of the byte in the hex
// column (cell 11 + 3i), the byte's cell in the character column. With
// byteStart the hex column gives the byte's first digit (cell 10 + 3i): where
// an insertion goes in.
struct CaretCell {
    int x = 0;
    int y = 0;
};
// nullopt when the caret lies before the top, bytes per line is 0, or the row's
// y is greater than the client height.
std::optional<CaretCell> CaretCellFor(const HexLayout& layout, std::int64_t caret, bool asciiColumn,
                                      bool byteStart = false);

// The y of the shown line that holds offset and that line's first offset;
// nullopt when no shown line holds it (rows walked while y < clientHeight).
struct LineHit {
    int y = 0;
    std::int64_t lineStart = 0;
};
std::optional<LineHit> LineYFor(const HexLayout& layout, std::int64_t offset);

enum class HitArea { OffsetField, HexColumn, Separator, AsciiColumn };
struct HitResult {
    HitArea area = HitArea::OffsetField;
    bool asciiColumn = false;
    std::int64_t offset = 0;   // limited to [0, dataSize - 1], 0 when empty
};
// The hit-test table: row = y / lineHeight, cell = x / charWidth;
// cell <= 10 offset field (hex, row's first byte); < 3b+10 hex column;
// < 3b+12 separator (ascii, row's first byte); else character column,
// row start + (cell - 3b - 12), not limited to the line.
// nullopt when bytesPerLine, lineHeight or charWidth is 0.
// A point above or left of the view (negative coordinates, as while dragging)
// counts as row 0 / cell 0.
std::optional<HitResult> HitTest(const HexLayout& layout, int x, int y, std::int64_t dataSize);
