// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/ScrollMath.h"

#include <algorithm>
#include <limits>

namespace {

// The top that shows the line before the last one, (S / b - 1) * b, or 0.
std::int64_t LastPageTop(std::int64_t docSize, std::int64_t b)
{
    // Counts full lines only: at 16 bytes a line, 100 bytes are 6 lines and give 80, while 10
    // bytes are 0 lines and the max lifts -16 to 0.
    const std::int64_t lines = static_cast<std::uint64_t>(docSize) / static_cast<std::uint64_t>(b);
    return std::max<std::int64_t>((lines - 1) * b, 0);
}

// Moving up a line at a time while top >= dataSize && top > 0, for a top that
// is a non-negative multiple of b, ends on the last line start below dataSize
// (or 0). Computed directly so a far-out top costs no long loop.
std::int64_t PullIntoData(std::int64_t top, std::int64_t b, std::int64_t dataSize)
{
    if (dataSize == -1 || top <= 0 || top < dataSize)
        return top;
    // The last byte's line, not the size's: 32 bytes at 16 a line give 16, where dividing 32
    // itself would give a line without data.
    return dataSize > 0 ? (dataSize - 1) / b * b : 0;
}

} // namespace

int ScrollScaleFor(std::int64_t size)
{
    const std::uint64_t bytes = static_cast<std::uint64_t>(size);
    std::uint64_t scale = 1;
    // For 70000 bytes, scale 1 leaves too many units and scale 10 leaves 7000, so it stops there.
    while (bytes / scale > 32767)
        scale *= 10;
    return static_cast<int>(scale);
}

ScrollMap ScrollMapFor(std::int64_t dataSize, int bytesPerLine)
{
    constexpr std::int64_t kMaxUnits = std::numeric_limits<int>::max();
    ScrollMap map;
    // Leaving map.bytesPerLine at 0 is how the other functions know the byte rule applies. A large
    // size without a usable line width comes here too, as its lines cannot be counted.
    if (dataSize <= kMaxUnits || bytesPerLine <= 0) {
        map.scale = ScrollScaleFor(std::max<std::int64_t>(dataSize, 0));
        map.units = dataSize > 0 ? static_cast<int>(dataSize / map.scale) : 0;
        return map;
    }
    map.bytesPerLine = bytesPerLine;
    map.lastLine = (dataSize - 1) / bytesPerLine;
    map.units = static_cast<int>(std::min(map.lastLine, kMaxUnits));
    return map;
}

int ScrollUnitFor(const ScrollMap& map, std::int64_t top)
{
    if (map.bytesPerLine == 0)
        return static_cast<int>(top / map.scale);
    if (map.lastLine <= 0)
        return 0;
    // The line times the units outgrows 64 bits near the largest file.
    const auto line = static_cast<unsigned __int128>(std::clamp<std::int64_t>(top / map.bytesPerLine, 0, map.lastLine));
    const auto last = static_cast<unsigned __int128>(map.lastLine);
    return static_cast<int>((line * static_cast<unsigned>(map.units) + last - 1) / last);
}

std::int64_t ScrollOffsetFor(const ScrollMap& map, int unit)
{
    if (map.bytesPerLine == 0)
        return std::max<std::int64_t>(std::int64_t{map.scale} * unit, 0);
    if (map.units <= 0)
        return 0;
    // A unit outside the bar counts as its nearest end, and 128 bits hold the product of two large
    // counts.
    const auto u = static_cast<unsigned __int128>(std::clamp(unit, 0, map.units));
    const auto line = static_cast<std::int64_t>(u * static_cast<std::uint64_t>(map.lastLine) / static_cast<unsigned>(map.units));
    return line * map.bytesPerLine;
}

int ScrollPageStepFor(const ScrollMap& map, std::int64_t pageBytes)
{
    if (map.bytesPerLine == 0)
        return static_cast<int>(std::max<std::int64_t>(1, pageBytes / map.scale));
    if (map.lastLine <= 0)
        return 1;
    const std::int64_t lines = pageBytes / map.bytesPerLine;
    const auto units = static_cast<unsigned __int128>(lines) * static_cast<unsigned>(map.units) / static_cast<std::uint64_t>(map.lastLine);
    // A page smaller than a unit still moves the bar by 1. Here lastLine is above 0, so units is
    // at least 1 and the clamp's bounds are in order.
    return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(units), 1, map.units));
}

std::int64_t ScrolledTop(const ScrollInput& in, ScrollCode code, int thumbPos)
{
    const std::int64_t b = in.bytesPerLine;
    if (b <= 0)
        return in.top;
    const std::int64_t top = in.top;
    const std::int64_t page = std::int64_t{in.wholeLines} * b;
    const std::int64_t size = in.docSize;

    std::int64_t next = top;
    switch (code) {
    case ScrollCode::LineUp:
        if (top - b >= 0)
            next = top - b;
        break;
    case ScrollCode::LineDown:
        // The new top must lie before the end, so the view does not step onto a line without
        // bytes.
        if (top + b < size)
            next = top + b;
        break;
    case ScrollCode::PageUp:
        // Near the top the view stays put rather than stopping at 0.
        if (top - page >= 0)
            next = top - page;
        break;
    case ScrollCode::PageDown:
        next = top + page < size ? top + page : LastPageTop(in.docSize, b);
        break;
    case ScrollCode::ThumbTrack: {
        // Under the byte rule a unit can fall inside a line, so the offset is cut back to a line
        // start: scale 10 and thumb 7 give 70, which becomes 64 at 16 bytes a line.
        next = ScrollOffsetFor(in.scroll, thumbPos) / b * b;
        if (next >= in.dataSize)
            next = LastPageTop(in.docSize, b);
        break;
    }
    case ScrollCode::Top:
        next = 0;
        break;
    case ScrollCode::Bottom:
        next = LastPageTop(in.docSize, b);
        break;
    // ThumbPosition and EndScroll leave the top where it is.
    default:
        break;
    }
    return next;
}

std::int64_t ResizedTop(std::int64_t top, int oldBytesPerLine, int newBytesPerLine, std::int64_t dataSize)
{
    if (newBytesPerLine <= 0)
        return top;
    const std::int64_t line = oldBytesPerLine > 0 ? top / oldBytesPerLine : 0;
    const std::int64_t b = newBytesPerLine;
    return PullIntoData(line * b, b, dataSize);
}

std::int64_t TopForOffset(std::int64_t offset, int bytesPerLine, std::int64_t dataSize)
{
    if (bytesPerLine <= 0)
        return 0;
    const std::int64_t b = bytesPerLine;
    const std::int64_t lineStart = std::max<std::int64_t>(offset, 0) / b * b;
    return PullIntoData(lineStart, b, dataSize);
}
