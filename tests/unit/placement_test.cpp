// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ostream>
#include <vector>

// Googletest finds PrintTo through the namespace of its argument, so this stays outside the
// unnamed namespace; moved inside, failures would no longer print the rectangle this way.
void PrintTo(const ScreenRect& r, std::ostream* out)
{
    *out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

namespace {

TEST(PlaceWindow, KeepsWhatShowsAndBringsBackWhatDoesNot)
{
    // A primary screen and a second one to its right.
    const std::vector<ScreenRect> screens = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    const ScreenRect fallback{0, 0, 1024, 720};
    struct Row {
        const char* name;
        // Edges here, but position and size in the next field: {40, 30, 840, 630} is the same
        // window as {40, 30, 800, 600}.
        WindowRect stored;  // left, top, right, bottom
        ScreenRect placed;
        ScreenRect minimum{};  // the least the window can shrink to
    };
    // A window off every screen goes to the nearest fitting place on the primary: 800 by 600 at
    // 5000,5000 lands at 1280 - 800 = 480 and 1024 - 600 = 424. The row from INT_MIN to INT_MAX
    // needs a width beyond 32 bits. Without a least size, 48 by 48 is the floor.
    const Row rows[] = {
        {"on the primary", {40, 30, 840, 630}, {40, 30, 800, 600}},
        {"on the second screen", {2000, 100, 2800, 700}, {2000, 100, 800, 600}},
        {"mostly off the left edge, still reachable", {-700, 10, 100, 610}, {-700, 10, 800, 600}},
        {"a sliver on screen", {-790, 10, 10, 610}, {0, 10, 800, 600}},
        {"far below every screen", {5000, 5000, 5800, 5600}, {480, 424, 800, 600}},
        {"left of every screen", {-50000, 0, -49200, 600}, {0, 0, 800, 600}},
        {"wider than the screen it is on", {-50000, 0, 800, 600}, {0, 0, 1280, 600}},
        {"only Left stored", {-50000, 0, 0, 0}, {0, 0, 1024, 720}},
        {"all four at the lowest value", {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {0, 0, 1024, 720}},
        {"from the lowest to the highest value", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 1280, 1024}},
        {"at the highest value", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {256, 304, 1024, 720}},
        {"right before left", {900, 100, 100, 700}, {900, 100, 1024, 720}},
        {"right before left, off screen", {-5000, 100, -6000, 700}, {0, 100, 1024, 720}},
        {"caption above the screen", {100, -500, 900, 500}, {100, 0, 800, 1000}},
        {"caption at the foot of the screen", {100, 1000, 900, 1600}, {100, 424, 800, 600}},
        {"caption on the second screen, below the primary's foot", {1300, 1000, 1400, 1100}, {1300, 1000, 100, 100}},
        {"small and on screen", {10, 10, 30, 20}, {10, 10, 48, 48}},
        {"smaller than the window can be", {10, 10, 30, 20}, {10, 10, 300, 200}, {0, 0, 300, 200}},
        {"small and far away", {100000, 100000, 100010, 100010}, {980, 824, 300, 200}, {0, 0, 300, 200}},
        {"small and far away, no least size", {100000, 100000, 100010, 100010}, {1232, 976, 48, 48}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PlaceWindow(row.stored, screens, fallback, row.minimum), row.placed) << row.name;
}

TEST(PlaceWindow, TheFirstWindowFitsAScaledScreenInDevicePixels)
{
    // A 1600x1000 screen as the window system gives it at each scale: the
    // logical area is its device size divided and rounded to the nearest.
    const auto nearest = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
    for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0}) {
        const ScreenRect logical{0, 0, nearest(1600 / scale), nearest(1000 / scale)};
        const ScreenRect area = DeviceSafeArea(logical, scale);
        const ScreenRect placed = PlaceWindow({}, std::vector<ScreenRect>{area}, {0, 0, 1024, 720}, {0, 0, 300, 200});
        // Placed the way the window system turns logical values into device ones.
        EXPECT_GE(nearest(placed.x * scale), 0) << "scale " << scale;
        EXPECT_LE(nearest(placed.x * scale) + nearest(placed.width * scale), 1600) << "scale " << scale;
        EXPECT_LE(nearest(placed.y * scale) + nearest(placed.height * scale), 1000) << "scale " << scale;
        // No more than a device pixel or two is given away at each edge.
        EXPECT_GE(nearest(placed.width * scale), std::min(1024 * scale, 1600.0) - 2 * scale - 1) << "scale " << scale;
        EXPECT_GE(nearest(placed.height * scale), std::min(720 * scale, 1000.0) - 2 * scale - 1) << "scale " << scale;
    }
}

TEST(DeviceSafeArea, ExactAtWholeScalesOfEvenSizesAndShrinksWhereRoundingCouldOverflow)
{
    struct Row {
        ScreenRect logical;
        double scale;
        ScreenRect safe;
    };
    const Row rows[] = {
        {{0, 0, 1600, 1000}, 1.0, {0, 0, 1600, 1000}},
        {{1280, 24, 1920, 1056}, 1.0, {1280, 24, 1920, 1056}},
        // 1067 logical pixels may come from 1600 device ones, and 1067 * 1.5 rounds to 1601.
        {{0, 0, 1067, 667}, 1.5, {0, 0, 1066, 666}},
        // 800 may come from 1599 at twice the scale.
        {{0, 0, 800, 500}, 2.0, {0, 0, 799, 499}},
        {{0, 0, 0, 0}, 2.0, {0, 0, 0, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DeviceSafeArea(row.logical, row.scale), row.safe)
            << row.logical.width << "x" << row.logical.height << " at " << row.scale;
}

} // namespace
