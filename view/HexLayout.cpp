// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/HexLayout.h"

#include "view/HexLine.h"

#include <algorithm>
#include <limits>

// Converts between pixels, character cells and byte offsets of the dump, using nothing but the
// values passed in. CaretCellFor and LineYFor lead from an offset to a place in the view, and
// HitTest leads from a point back to an offset. Caret and hit test take the width of the offset
// field from the helpers that also lay out the text line, so the columns agree.
int BytesPerLineFor(int clientWidth, int charWidth, int offsetDigits)
{
    if (charWidth <= 0)
        return 0;
    // With 8 digits, 800 pixels at 8 each give 100 - 12 = 88 cells, so 22 bytes. The line's
    // trailing blank isn't counted and may pass the edge.
    const int n = clientWidth / charWidth - AsciiColumnCell(0, offsetDigits);
    return n > 0 ? n / 4 : 0;
}

int HexLayout::WholeLines() const
{
    if (lineHeight <= 0 || clientHeight <= 0)
        return 0;
    return clientHeight / lineHeight;
}

std::int64_t HexLayout::LastShown() const
{
    // With 0 bytes per line this is top - 1, so InView holds for no offset.
    return top + (std::int64_t{WholeLines()} + 1) * bytesPerLine - 1;
}

bool HexLayout::InView(std::int64_t offset) const
{
    return top <= offset && offset <= LastShown();
}

std::int64_t HexLayout::PageBytes() const
{
    return std::int64_t{WholeLines()} * bytesPerLine;
}

int BytesPerLineFor(int clientWidth, int charWidth, LineRule rule, int offsetDigits)
{
    const int fits = BytesPerLineFor(clientWidth, charWidth, offsetDigits);
    switch (rule) {
    // 30 bytes that fit become 24, while 5 stay 5.
    case LineRule::Multiple8: return fits >= 8 ? fits / 8 * 8 : fits;
    case LineRule::Multiple16: return fits >= 16 ? fits / 16 * 16 : fits;
    case LineRule::Sixteen: return std::min(fits, 16);
    case LineRule::Fit: break;
    }
    return fits;
}

std::optional<CaretCell> CaretCellFor(const HexLayout& layout, std::int64_t caret, bool asciiColumn, bool byteStart)
{
    const int b = layout.bytesPerLine;
    if (caret < layout.top || b <= 0)
        return std::nullopt;
    const std::int64_t d = std::int64_t{caret} - layout.top;
    const std::int64_t row = d / b;
    const std::int64_t i = d % b;
    const std::int64_t y = row * layout.lineHeight;
    // A row starting exactly at the bottom edge still counts as shown.
    if (y > layout.clientHeight)
        return std::nullopt;
    const std::int64_t field = OffsetFieldCells(layout.offsetDigits);
    const std::int64_t cell = asciiColumn ? AsciiColumnCell(b, layout.offsetDigits) + i : field + 3 * i + (byteStart ? 0 : 1);
    // x is capped because a long line may pass the int range; y was checked against clientHeight
    // above.
    return CaretCell{static_cast<int>(std::min<std::int64_t>(cell * layout.charWidth, std::numeric_limits<int>::max())),
                     static_cast<int>(y)};
}

std::optional<LineHit> LineYFor(const HexLayout& layout, std::int64_t offset)
{
    const int b = layout.bytesPerLine;
    if (b <= 0 || layout.lineHeight <= 0 || offset < layout.top)
        return std::nullopt;
    // Shown lines are contiguous from the top, so the row follows directly.
    const std::int64_t row = (std::int64_t{offset} - layout.top) / b;
    const std::int64_t y = row * layout.lineHeight;
    // Stricter than CaretCellFor: a row starting exactly at the bottom edge has no line here.
    if (y >= layout.clientHeight)
        return std::nullopt;
    return LineHit{static_cast<int>(y), layout.top + row * b};
}

std::optional<HitResult> HitTest(const HexLayout& layout, int x, int y, std::int64_t dataSize)
{
    const std::int64_t b = layout.bytesPerLine;
    if (b <= 0 || layout.lineHeight <= 0 || layout.charWidth <= 0)
        return std::nullopt;
    const std::int64_t row = std::max(y, 0) / layout.lineHeight;
    const std::int64_t c = std::max(x, 0) / layout.charWidth;
    const std::int64_t rowStart = layout.top + row * b;

    HitResult hit;
    const std::int64_t field = OffsetFieldCells(layout.offsetDigits);
    std::int64_t offset = rowStart;
    if (c <= field) {
        hit.area = HitArea::OffsetField;
    } else if (c < 3 * b + field) {
        hit.area = HitArea::HexColumn;
        // With 8 digits, cell 27 gives (27 - 10) / 3 = byte 5; the blank after a byte belongs to
        // it.
        offset = rowStart + (c - field) / 3;
    } else if (c < 3 * b + field + 2) {
        hit.area = HitArea::Separator;
        hit.asciiColumn = true;
    } else {
        hit.area = HitArea::AsciiColumn;
        hit.asciiColumn = true;
        offset = rowStart + (c - 3 * b - field - 2);
    }
    if (offset >= dataSize)
        offset = dataSize - 1;
    // Must follow the upper limit, which yields -1 for empty data.
    hit.offset = std::max<std::int64_t>(offset, 0);
    return hit;
}
