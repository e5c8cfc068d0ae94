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

// Where the main window goes for a stored rectangle. A rectangle that shows
// on a screen keeps its place; one that shows on none, or barely, is brought
// onto the primary screen. Its size is kept where it fits on that screen and
// cut to the screen where it does not; a rectangle without area gets
// `fallbackSize`. All of it holds for any four 32-bit values.
// REQUIRES: screens is not empty; screens[0] is the primary screen.
ScreenRect PlaceWindow(const WindowRect& stored, std::span<const ScreenRect> screens, ScreenRect fallbackSize);
