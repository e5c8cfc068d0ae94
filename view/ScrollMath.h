// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Scroll codes of the vertical scroll bar.
enum class ScrollCode : int {
    LineUp = 0,
    LineDown = 1,
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    Top = 6,
    Bottom = 7,
    EndScroll = 8,
};

// Bytes per scroll-bar unit: the smallest power of ten with size / scale <= 32767.
int ScrollScaleFor(std::int64_t size);

struct ScrollInput {
    std::int64_t top = 0;
    int bytesPerLine = 0;
    int wholeLines = 0;        // client height / line height
    std::int64_t docSize = 0;  // the document's current size
    std::int64_t dataSize = 0; // the view's copy of the size
    int scrollScale = 1;
};
// The new top offset for a scroll code and thumb position. Unchanged when
// bytesPerLine is 0. Sizes are divided as unsigned values.
std::int64_t ScrolledTop(const ScrollInput& in, ScrollCode code, int thumbPos);

// The top after a resize: keeps the top line's number under the new bytes per
// line; then, unless dataSize is -1, moves up a line while top >= dataSize and
// top > 0. With a new bytesPerLine of 0 the top is unchanged.
std::int64_t ResizedTop(std::int64_t top, int oldBytesPerLine, int newBytesPerLine, std::int64_t dataSize);

// The top that brings `offset` onto the top line (the caret-moving routine):
// its line start, moved up while >= dataSize and > 0 (unless dataSize is -1).
std::int64_t TopForOffset(std::int64_t offset, int bytesPerLine, std::int64_t dataSize);
