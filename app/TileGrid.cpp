// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TileGrid.h"

// Cuts the area into groups along one axis and each group into windows along the other; sideBySide
// swaps the axes.
std::vector<TileRect> TileRects(int count, int width, int height, bool sideBySide)
{
    std::vector<TileRect> tiles;
    if (count <= 0)
        return tiles;
    int groups = 1;
    if (count <= 3) {
        // The square root rule would put two or three windows into one group, tiled the wrong way.
        groups = count;
    } else {
        while ((groups + 1) * (groups + 1) <= count)
            ++groups;
    }
    // Groups run across the direction of tiling, their windows along the other.
    const int across = sideBySide ? width : height;
    const int along = sideBySide ? height : width;
    for (int g = 0; g < groups; ++g) {
        // 11 windows in 3 groups make 3, 4 and 4.
        const int inGroup = count / groups + (g >= groups - count % groups ? 1 : 0);
        // Multiplying before dividing leaves no gaps: 100 pixels in three groups split at 0, 33,
        // 66 and 100.
        const int from = across * g / groups;
        const int to = across * (g + 1) / groups;
        for (int k = 0; k < inGroup; ++k) {
            const int start = along * k / inGroup;
            const int end = along * (k + 1) / inGroup;
            tiles.push_back(sideBySide ? TileRect{from, start, to - from, end - start}
                                       : TileRect{start, from, end - start, to - from});
        }
    }
    return tiles;
}
