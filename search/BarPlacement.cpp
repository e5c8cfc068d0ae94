// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/BarPlacement.h"

// Works out a bar's position from rectangles alone: an owner from 100 to 500 and w 200 give left
// 300 - 100 = 200.
BarPoint PlaceBar(const BarRect& owner, const BarRect& screen, int w, int h)
{
    BarPoint p;
    p.left = owner.left + (owner.right - owner.left) / 2 - w / 2;
    p.top = owner.top - h;
    if (p.top < 0)
        p.top = owner.bottom + h > screen.bottom ? screen.bottom - h : owner.bottom + 1;
    return p;
}
