// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MovableBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

TEST(MovableBlock, ResizeKeepsTheBytesAndZeroFillsWhatItAdds)
{
    // Sizes cross page and huge-page boundaries both ways; a shrink within a
    // page followed by a grow must not bring cut-off bytes back.
    const std::int32_t sizes[] = {0, 100, 50, 5000, 4097, 3 << 20, 10, 4096, 9000};
    auto block = MovableBlock::Alloc(0);
    ASSERT_TRUE(block);
    std::vector<std::uint8_t> model;
    for (std::int32_t size : sizes) {
        ASSERT_TRUE(block->Resize(size)) << size;
        model.resize(static_cast<std::size_t>(size), 0);
        MovableBlock::Lock lock(*block);
        ASSERT_EQ(lock.Bytes().size(), model.size());
        ASSERT_TRUE(std::equal(model.begin(), model.end(), lock.Bytes().begin())) << size;
        // Fill with non-zero bytes for the next step to cut and regrow.
        std::iota(lock.Bytes().begin(), lock.Bytes().end(), std::uint8_t{1});
        std::iota(model.begin(), model.end(), std::uint8_t{1});
        std::replace(lock.Bytes().begin(), lock.Bytes().end(), std::uint8_t{0}, std::uint8_t{7});
        std::replace(model.begin(), model.end(), std::uint8_t{0}, std::uint8_t{7});
    }
}

TEST(MovableBlock, LockedBlocksAndTheLimitRefuseToResize)
{
    auto block = MovableBlock::Alloc(10);
    ASSERT_TRUE(block);
    {
        MovableBlock::Lock lock(*block);
        EXPECT_TRUE(block->Locked());
        EXPECT_FALSE(block->Resize(20));
    }
    EXPECT_FALSE(block->Locked());
    MovableBlock::SetAllocationLimit(15);
    EXPECT_FALSE(block->Resize(20));
    EXPECT_EQ(block->Size(), 10);
    EXPECT_FALSE(MovableBlock::Alloc(6));
    EXPECT_TRUE(block->Resize(15));
    EXPECT_FALSE(block->Resize(-1));
    MovableBlock::SetAllocationLimit(std::nullopt);
    auto moved = std::move(*block);
    EXPECT_EQ(moved.Size(), 15);
}
