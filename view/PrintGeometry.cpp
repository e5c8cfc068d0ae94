// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/PrintGeometry.h"

#include <algorithm>
#include <limits>

// Turns a page's pixel size into data lines and bytes per page, then into page spans and print
// runs. PrintGeometryFor comes first, since the rest divide by its results; a pageBytes of 0 marks
// a page without data, which PageSpanFor and both run functions test before dividing. A height of
// 1000 with 20-pixel lines gives 46 data lines.
PrintGeometry PrintGeometryFor(int width, int height, int lineHeight, int charWidth, std::int64_t dataSize,
                               LineRule rule)
{
    PrintGeometry g;
    g.bytesPerLine = BytesPerLineFor(width, charWidth, rule);
    g.lines = lineHeight > 0 ? height / lineHeight - 4 : 0;
    if (g.lines <= 0 || g.bytesPerLine <= 0)
        return g;
    g.pageBytes = std::int64_t{g.lines} * g.bytesPerLine;
    g.lastPage = static_cast<std::uint16_t>(std::max<std::int64_t>(dataSize, 0) / g.pageBytes + 1);
    return g;
}

PageRows PageRowsFor(const PrintGeometry& geometry, int lineHeight)
{
    const int lh = lineHeight;
    // The clamp keeps the footer from rising above the first line's place when lines is negative.
    // With 46 lines of 20 pixels the rule stands at 970 and the footer at 980.
    const int footer = (std::max(geometry.lines, 0) + 2) * lh;
    return {0, lh + lh / 2, 2 * lh, footer + lh / 2, footer + lh};
}

int FooterX(int drawWidth, int cells, int charWidth) { return drawWidth / 2 - cells * charWidth / 2; }

PageSpan PageSpanFor(const PrintGeometry& geometry, std::int64_t page, std::int64_t end, std::int64_t origin)
{
    if (geometry.pageBytes <= 0 || page < 1)
        return {};
    const std::int64_t start = origin + (page - 1) * geometry.pageBytes;
    if (start >= end)
        return {start, 0};
    const std::int64_t rest = end - start;
    // Rounds up so a partly filled line counts: 33 bytes at 16 a line make 3.
    const std::int64_t lines = (rest + geometry.bytesPerLine - 1) / geometry.bytesPerLine;
    return {start, static_cast<int>(std::min<std::int64_t>(lines, geometry.lines))};
}

PrintRun WholePrintRun(const PrintGeometry& geometry, std::int64_t dataSize)
{
    if (geometry.pageBytes <= 0)
        return {0, dataSize, 1};
    return {0, dataSize, std::max<std::int64_t>(dataSize, 0) / geometry.pageBytes + 1};
}

PrintRun SelectionPrintRun(const PrintGeometry& geometry, std::int64_t selStart, std::int64_t selEnd)
{
    if (geometry.pageBytes <= 0)
        return {selStart, selEnd, 1};
    const std::int64_t origin = selStart / geometry.bytesPerLine * geometry.bytesPerLine;
    // Counted from origin, as the line's bytes before selStart take room too.
    const std::int64_t pages = (selEnd - origin + geometry.pageBytes - 1) / geometry.pageBytes;
    return {origin, selEnd, std::max<std::int64_t>(pages, 1)};
}
