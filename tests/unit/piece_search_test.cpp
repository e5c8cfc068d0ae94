// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/FindPattern.h"
#include "search/PieceSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes in pieces of `pieceSize`, as a large store gives them.
PieceReader PiecesOf(const Bytes& data, std::int64_t pieceSize, int* reads = nullptr)
{
    // The reader keeps a reference to the data and the raw counter pointer, so both must outlive
    // it.
    return [&data, pieceSize, reads](std::int64_t offset, std::int64_t length,
                                     const std::function<bool(std::span<const std::uint8_t>)>& visit) {
        // Pieces are counted from the asked offset, not from multiples of pieceSize, and the last
        // is cut short: offset 10, length 10 and pieces of 4 give 4, 4 and 2 bytes.
        for (std::int64_t at = offset; at < offset + length; at += pieceSize) {
            if (reads)
                ++*reads;
            const std::int64_t n = std::min(pieceSize, offset + length - at);
            if (!visit(std::span(data).subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(n))))
                return;
        }
    };
}

// FindPattern over the whole buffer is the reference, so any difference comes from how pieces and
// windows cut the data.
TEST(FindInPieces, FindsWhatTheWholeSearchFindsWhereverThePiecesAndWindowsSplitIt)
{
    // The fixed seed gives the same data on every run, so a failing combination can be repeated.
    std::mt19937 random(5);
    Bytes data(3000);
    for (auto& b : data)
        b = static_cast<std::uint8_t>("abAB"[random() % 4]);
    const auto size = static_cast<std::int64_t>(data.size());
    // Some windows and pieces are shorter than the patterns, so a match must be put together
    // across several of them; others hold the whole buffer at once.
    const struct {
        std::int64_t piece;
        std::int64_t window;
    } splits[] = {{1, 7}, {2, 2}, {3, 1000}, {64, 50}, {100, 3000}, {3000, 3000}, {7, 1}};
    // The run of six b's makes candidates that overlap, where a search that skips too far after a
    // partial match would miss one.
    const Bytes patterns[] = {{'a'}, {'a', 'b'}, {'A', 'b', 'a'}, {'a', 'b', 'A', 'B', 'a'}, {'b', 'b', 'b', 'b', 'b', 'b'}};
    for (const auto& split : splits)
        for (const Bytes& pattern : patterns)
            for (int direction : {0, 1})
                for (int ignoreCase : {0, 1})
                    for (const std::int64_t start : {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1},
                                                     std::int64_t{999}, size - 6, size - 1, size + 4}) {
                        // The starts include -1 and size + 4, which lie outside the data, and size
                        // - 6, the last place where the six-byte pattern still fits.
                        const auto n = static_cast<std::int64_t>(pattern.size());
                        const std::int64_t want =
                            FindPattern(pattern.data(), n, data.data(), size, direction, ignoreCase, start);
                        const std::int64_t got = FindInPieces(pattern.data(), n, size, direction, ignoreCase,
                                                              start, split.window, PiecesOf(data, split.piece));
                        ASSERT_EQ(got, want) << "piece " << split.piece << " window " << split.window << " n " << n
                                             << " direction " << direction << " case " << ignoreCase << " start "
                                             << start;
                    }
}

TEST(FindInPieces, ReadsNoFurtherThanTheMatchAndStopsWhenTold)
{
    Bytes data(1000, 0);
    data[10] = 'x';
    int reads = 0;
    const std::uint8_t x = 'x';
    EXPECT_EQ(FindInPieces(&x, 1, 1000, 0, 0, 0, 100, PiecesOf(data, 4, &reads)), 10);
    // Pieces of 4 cover 0-3, 4-7 and 8-11, so the match at 10 is in the third and no fourth is
    // read.
    EXPECT_EQ(reads, 3);
    int told = 0;
    // Starting at 11 leaves 1000 - 11 = 989 bytes. Progress is told at 0, 100 and 200, and the
    // third call returns false, which ends the search with kSearchStopped.
    EXPECT_EQ(FindInPieces(&x, 1, 1000, 0, 0, 11, 100, PiecesOf(data, 4),
                           [&](std::int64_t done, std::int64_t total) {
                               EXPECT_EQ(total, 989);
                               EXPECT_EQ(done, 100 * told);
                               return ++told < 3;
                           }),
              kSearchStopped);
    EXPECT_EQ(told, 3);
}

} // namespace
