// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The overlap of [a, a + length) with [b, b + size).
std::int64_t Overlap(std::int64_t a, std::int64_t length, std::int64_t b, std::int64_t size)
{
    // Ranges that are apart give a negative difference, which becomes 0; otherwise two negative
    // sides would multiply to a positive area.
    return std::max<std::int64_t>(0, std::min(a + length, b + size) - std::max(a, b));
}

} // namespace

ScreenRect PlaceWindow(const WindowRect& stored, std::span<const ScreenRect> screens, ScreenRect fallbackSize,
                       ScreenRect minimumSize)
{
    // 64 bits: the difference of two 32-bit values does not fit in 32.
    std::int64_t x = stored.left;
    std::int64_t y = stored.top;
    std::int64_t width = std::int64_t{stored.right} - stored.left;
    std::int64_t height = std::int64_t{stored.bottom} - stored.top;
    // One bad side replaces both, so the fallback's proportions are kept; its position is not
    // used.
    if (width <= 0 || height <= 0)
        width = fallbackSize.width, height = fallbackSize.height;
    width = std::max<std::int64_t>({width, minimumSize.width, kMinVisible});
    height = std::max<std::int64_t>({height, minimumSize.height, kMinVisible});

    const ScreenRect* target = nullptr;
    // With the strict comparison below, equal areas keep the earlier screen.
    std::int64_t bestArea = 0;
    for (const ScreenRect& screen : screens) {
        const std::int64_t w = Overlap(x, width, screen.x, screen.width);
        const std::int64_t h = Overlap(y, height, screen.y, screen.height);
        // The top kMinVisible rows must lie fully on the screen and at least that much of the
        // width must show, so that the window can still be grasped.
        const bool captionShows =
            y >= screen.y && y + kMinVisible <= std::int64_t{screen.y} + screen.height && w >= kMinVisible;
        if (captionShows && w * h > bestArea) {
            bestArea = w * h;
            target = &screen;
        }
    }
    bool move = target == nullptr;
    // Needs at least one screen; the list must not be empty.
    if (move)
        target = &screens.front();
    // Comes after the minimum sizes, so a small screen overrides them. A window that fits and
    // hangs partly over an edge is left where it was.
    if (width > target->width || height > target->height) {
        width = std::min<std::int64_t>(width, target->width);
        height = std::min<std::int64_t>(height, target->height);
        move = true;
    }
    if (move) {
        // The shrinking above keeps the upper bound from falling below the lower, as clamp
        // requires. On a screen from 0 to 1920, a window 800 wide stored at 3000 moves to 1120.
        x = std::clamp<std::int64_t>(x, target->x, std::int64_t{target->x} + target->width - width);
        y = std::clamp<std::int64_t>(y, target->y, std::int64_t{target->y} + target->height - height);
    }
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height)};
}

ScreenRect DeviceSafeArea(const ScreenRect& logical, double scale)
{
    // The window system made each logical value from a device one, rounding
    // to the nearest: several device values give the same logical one, so
    // the area is taken as the smallest they allow.
    const auto nearest = [](double v) { return std::floor(v + 0.5); };
    // The largest whole device value that still rounds to the logical one: at scale 1.5, logical 1
    // covers values below 2.25, so 2.
    const double leftMost = std::ceil((logical.x + 0.5) * scale) - 1;
    const double topMost = std::ceil((logical.y + 0.5) * scale) - 1;
    // The opposite choice for the far edge, smallest start plus smallest size: x 1 and width 100
    // at scale 1.5 give 1 + 150 = 151.
    const double rightLeast = std::ceil((logical.x - 0.5) * scale) + std::ceil((logical.width - 0.5) * scale);
    const double bottomLeast = std::ceil((logical.y - 0.5) * scale) + std::ceil((logical.height - 0.5) * scale);
    const double x = std::ceil(leftMost / scale);
    const double y = std::ceil(topMost / scale);
    // Measured from where the rounded-up x lands on the device: x is 2, which lands on 3, and (151
    // - 3) / 1.5 rounds down to 98.
    const double width = std::floor((rightLeast - nearest(x * scale)) / scale);
    const double height = std::floor((bottomLeast - nearest(y * scale)) / scale);
    return {static_cast<int>(x), static_cast<int>(y), std::max(0, static_cast<int>(width)),
            std::max(0, static_cast<int>(height))};
}
