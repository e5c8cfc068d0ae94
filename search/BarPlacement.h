// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct BarRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct BarPoint {
    int left = 0;
    int top = 0;
};

// Where a Find or Replace bar of w by h goes: centred over its owner's window
// rectangle with its bottom on the owner's top edge; when that would leave the
// screen at the top, just below the owner, or on the bottom of the screen
// when the owner reaches down that far.
BarPoint PlaceBar(const BarRect& owner, const BarRect& screen, int w, int h);
