// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// The selected run [start, end): [anchor, caret) when the anchor lies before
// the caret, else [caret, anchor + 1]. nullopt when anchor is -1.
struct ByteRange {
    std::int32_t start = 0;
    std::int32_t end = 0;
};
std::optional<ByteRange> SelectedRange(std::int32_t anchor, std::int32_t caret);

// Whether the line starting at lineStart meets the selection (generous at
// both ends): lineStart <= end and lineStart + bytesPerLine >= start.
bool IsLineInSelection(std::int32_t lineStart, int bytesPerLine, std::int32_t anchor, std::int32_t caret);
