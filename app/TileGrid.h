// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

struct TileRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Tiles for `count` windows covering a width x height area, in window order.
// Up to three windows lie in strips: side by side when `sideBySide`, else one
// above the other. More make a near-square grid of floor(sqrt(count)) groups:
// columns of windows stacked one above the other when `sideBySide`, else rows
// of windows side by side; when the count does not divide evenly the last
// groups take one window more.
std::vector<TileRect> TileRects(int count, int width, int height, bool sideBySide);
