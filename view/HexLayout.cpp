// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/HexLayout.h"

#include <algorithm>
#include <limits>

namespace {

std::int32_t SaturateToInt32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

int BytesPerLineFor(int clientWidth, int charWidth)
{
    if (charWidth <= 0)
        return 0;
    const int n = clientWidth / charWidth - 12;
    return n > 0 ? n / 4 : 0;
}

int HexLayout::WholeLines() const
{
    if (lineHeight <= 0 || clientHeight <= 0)
        return 0;
    return clientHeight / lineHeight;
}

std::int32_t HexLayout::LastShown() const
{
    // Saturated: a top near the end of the offset range must not wrap to a
    // small value and make everything look in view.
    return SaturateToInt32(std::int64_t{top} + (std::int64_t{WholeLines()} + 1) * bytesPerLine - 1);
}

bool HexLayout::InView(std::int32_t offset) const
{
    return top <= offset && offset <= LastShown();
}

std::int32_t HexLayout::PageBytes() const
{
    return SaturateToInt32(std::int64_t{WholeLines()} * bytesPerLine);
}

int BytesPerLineFor(int clientWidth, int charWidth, LineRule rule)
{
    const int fits = BytesPerLineFor(clientWidth, charWidth);
    switch (rule) {
    case LineRule::Multiple8: return fits >= 8 ? fits / 8 * 8 : fits;
    case LineRule::Multiple16: return fits >= 16 ? fits / 16 * 16 : fits;
    case LineRule::Sixteen: return std::min(fits, 16);
    case LineRule::Fit: break;
    }
    return fits;
}

std::optional<CaretCell> CaretCellFor(const HexLayout& layout, std::int32_t caret, bool asciiColumn, bool byteStart)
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
    const std::int64_t cell = asciiColumn ? 3 * std::int64_t{b} + 12 + i : 3 * i + (byteStart ? 10 : 11);
    return CaretCell{SaturateToInt32(cell * layout.charWidth), static_cast<int>(y)};
}

std::optional<LineHit> LineYFor(const HexLayout& layout, std::int32_t offset)
{
    const int b = layout.bytesPerLine;
    if (b <= 0 || layout.lineHeight <= 0 || offset < layout.top)
        return std::nullopt;
    // Shown lines are contiguous from the top, so the row follows directly.
    const std::int64_t row = (std::int64_t{offset} - layout.top) / b;
    const std::int64_t y = row * layout.lineHeight;
    if (y >= layout.clientHeight)
        return std::nullopt;
    return LineHit{static_cast<int>(y), static_cast<std::int32_t>(layout.top + row * b)};
}

std::optional<HitResult> HitTest(const HexLayout& layout, int x, int y, std::int32_t dataSize)
{
    const std::int64_t b = layout.bytesPerLine;
    if (b <= 0 || layout.lineHeight <= 0 || layout.charWidth <= 0)
        return std::nullopt;
    const std::int64_t row = std::max(y, 0) / layout.lineHeight;
    const std::int64_t c = std::max(x, 0) / layout.charWidth;
    const std::int64_t rowStart = layout.top + row * b;

    HitResult hit;
    std::int64_t offset = rowStart;
    if (c <= 10) {
        hit.area = HitArea::OffsetField;
    } else if (c < 3 * b + 10) {
        hit.area = HitArea::HexColumn;
        offset = rowStart + (c - 10) / 3;
    } else if (c < 3 * b + 12) {
        hit.area = HitArea::Separator;
        hit.asciiColumn = true;
    } else {
        hit.area = HitArea::AsciiColumn;
        hit.asciiColumn = true;
        offset = rowStart + (c - 3 * b - 12);
    }
    if (offset >= dataSize)
        offset = std::int64_t{dataSize} - 1;
    hit.offset = static_cast<std::int32_t>(std::max<std::int64_t>(offset, 0));
    return hit;
}
