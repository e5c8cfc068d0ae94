// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TileGrid.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// How many windows each column holds, left to right (or each row, top to bottom).
std::vector<int> GroupSizes(const std::vector<TileRect>& tiles, bool sideBySide)
{
    // The map sorts by start position, so the sizes come out in screen order whatever order the
    // tiles were returned in.
    std::map<int, int> groups;
    for (const TileRect& t : tiles)
        ++groups[sideBySide ? t.x : t.y];
    std::vector<int> sizes;
    for (const auto& [start, n] : groups)
        sizes.push_back(n);
    return sizes;
}

// From four windows on, the number of groups is the whole part of the square root, and spare
// windows go to the last groups: 7 gives 3 and 4, 10 gives 3, 3 and 4.
TEST(TileRects, StripsUpToThreeWindowsThenANearSquareGrid)
{
    const struct Row {
        int count;
        std::vector<int> groups;
    } rows[] = {
        {1, {1}}, {2, {1, 1}}, {3, {1, 1, 1}}, {4, {2, 2}}, {5, {2, 3}},
        {6, {3, 3}}, {7, {3, 4}}, {8, {4, 4}}, {9, {3, 3, 3}}, {10, {3, 3, 4}},
    };
    // 1001 divides by neither 2 nor 3, so equal columns would leave pixels over that some tile has
    // to take.
    constexpr int kWidth = 1001;
    constexpr int kHeight = 700;
    for (const Row& row : rows) {
        for (const bool sideBySide : {true, false}) {
            const auto tiles = TileRects(row.count, kWidth, kHeight, sideBySide);
            ASSERT_EQ(tiles.size(), static_cast<std::size_t>(row.count)) << row.count;
            EXPECT_EQ(GroupSizes(tiles, sideBySide), row.groups) << row.count << " side by side " << sideBySide;
            // The tiles cover the area exactly: inside it, no overlap, no gap.
            long long covered = 0;
            // Visits each pair once. With all tiles inside and none overlapping, an area sum equal
            // to the whole proves there is no gap.
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                const TileRect& a = tiles[i];
                EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= kWidth && a.y + a.height <= kHeight);
                covered += static_cast<long long>(a.width) * a.height;
                for (std::size_t j = i + 1; j < tiles.size(); ++j) {
                    const TileRect& b = tiles[j];
                    // Right and bottom edges are exclusive, so tiles that touch count as apart.
                    const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                                       b.y + b.height <= a.y;
                    EXPECT_TRUE(apart) << row.count << ": tiles " << i << " and " << j;
                }
            }
            EXPECT_EQ(covered, static_cast<long long>(kWidth) * kHeight) << row.count;
        }
    }
    EXPECT_TRUE(TileRects(0, kWidth, kHeight, true).empty());
}

} // namespace
