// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

// The selected run [start, end): [anchor, caret) when the anchor lies before
// the caret, else [caret, anchor + 1]. nullopt when anchor is -1.
struct ByteRange {
    std::int64_t start = 0;
    std::int64_t end = 0;
};
std::optional<ByteRange> SelectedRange(std::int64_t anchor, std::int64_t caret);

// Whether the line starting at lineStart meets the selection (generous at
// both ends): lineStart <= end and lineStart + bytesPerLine >= start.
bool IsLineInSelection(std::int64_t lineStart, int bytesPerLine, std::int64_t anchor, std::int64_t caret);
