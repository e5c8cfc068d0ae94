// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/ScrollMath.h"

#include <algorithm>
#include <limits>

namespace {

// The top that shows the line before the last one, (S / b - 1) * b, or 0.
std::int64_t LastPageTop(std::int64_t docSize, std::int64_t b)
{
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
    return dataSize > 0 ? (dataSize - 1) / b * b : 0;
}

} // namespace

int ScrollScaleFor(std::int64_t size)
{
    const std::uint64_t bytes = static_cast<std::uint64_t>(size);
    std::uint64_t scale = 1;
    while (bytes / scale > 32767)
        scale *= 10;
    return static_cast<int>(scale);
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
        // The box position is in scroll units; the product outgrows 32 bits.
        const std::int64_t offset = std::max<std::int64_t>(std::int64_t{in.scrollScale} * thumbPos, 0);
        next = offset / b * b;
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
