// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Settings.h"

#include <span>

// A rectangle by its top-left corner and size, in screen coordinates.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const ScreenRect&) const = default;
};

// Where the main window goes for a stored rectangle. A rectangle keeps its
// place while its caption shows on a screen: its top edge with at least
// kMinVisible pixels below it, and as many of its width. Otherwise it is
// brought wholly onto the primary screen. A rectangle without area gets
// `fallbackSize`; a smaller one than `minimumSize`, or than kMinVisible, grows
// to it. That size is kept where it fits on the screen and cut to the screen
// where it does not. All of it holds for any four 32-bit values.
// REQUIRES: screens is not empty; screens[0] is the primary screen.
ScreenRect PlaceWindow(const WindowRect& stored, std::span<const ScreenRect> screens, ScreenRect fallbackSize,
                       ScreenRect minimumSize);

// The part of a screen's area, given in the window system's logical pixels at
// `scale` device pixels each, that a window can take without its device
// pixels passing the area's edge, whichever device area the logical one was
// rounded from. The whole logical area can be a device pixel too large.
// REQUIRES: scale > 0.
ScreenRect DeviceSafeArea(const ScreenRect& logical, double scale);

// Enough of a window to take hold of it with the mouse.
constexpr int kMinVisible = 48;
