// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/Selection.h"

std::optional<ByteRange> SelectedRange(std::int64_t anchor, std::int64_t caret)
{
    if (anchor == -1)
        return std::nullopt;
    if (anchor < caret)
        return ByteRange{anchor, caret};
    return ByteRange{caret, anchor + 1};
}

bool IsLineInSelection(std::int64_t lineStart, int bytesPerLine, std::int64_t anchor, std::int64_t caret)
{
    const auto range = SelectedRange(anchor, caret);
    if (!range)
        return false;
    // 64-bit so a line near the top of the offset range cannot wrap.
    const std::int64_t lineEnd = std::int64_t{lineStart} + bytesPerLine;
    return lineStart <= range->end && lineEnd >= range->start;
}
