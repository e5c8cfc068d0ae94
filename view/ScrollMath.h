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

// What a unit of the scroll bar (an int) stands for. A document of up to
// 2147483647 bytes keeps the byte rule: `scale` bytes a unit. A larger one maps
// lines, as its bytes in units of a power of ten would move the view by
// megabytes a unit: up to 2147483647 lines one unit a line, past that unit u is
// line u * lastLine / units, so both ends of the bar reach the first and the
// last line and no two units are more than one line further apart than others.
struct ScrollMap {
    int scale = 1;              // bytes a unit, under the byte rule
    int bytesPerLine = 0;       // 0 under the byte rule
    std::int64_t lastLine = 0;  // lines: the number of the last line that holds data
    int units = 0;              // the bar's maximum
};
ScrollMap ScrollMapFor(std::int64_t dataSize, int bytesPerLine);
// The unit that shows `top`: the first unit whose line is at or past top's line.
int ScrollUnitFor(const ScrollMap& map, std::int64_t top);
// The offset that unit `unit` stands for (line starts only when mapping lines).
std::int64_t ScrollOffsetFor(const ScrollMap& map, int unit);
// The thumb's length in units for a page of `pageBytes`, at least 1.
int ScrollPageStepFor(const ScrollMap& map, std::int64_t pageBytes);

struct ScrollInput {
    std::int64_t top = 0;
    int bytesPerLine = 0;
    int wholeLines = 0;        // client height / line height
    std::int64_t docSize = 0;  // the document's current size
    std::int64_t dataSize = 0; // the view's copy of the size
    ScrollMap scroll;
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
