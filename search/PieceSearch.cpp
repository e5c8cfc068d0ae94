// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/PieceSearch.h"

#include "search/FindPattern.h"

#include <algorithm>
#include <vector>

namespace {

// The first (Down) or last (Up) match that starts in [from, to), all of
// whose bytes lie in [from, end). The pieces are searched in order, each with
// the pattern's length less one of the piece before it, so that a match
// across two pieces is found where it starts.
std::int64_t SearchWindow(const std::uint8_t* pattern, std::int64_t n, int direction, int ignoreCase,
                          std::int64_t from, std::int64_t to, std::int64_t end, const PieceReader& read)
{
    std::int64_t found = -1;
    // Searches data, whose first byte is at base, for matches starting before `before`.
    const auto look = [&](const std::uint8_t* data, std::int64_t length, std::int64_t base, std::int64_t before) {
        const std::int64_t last = std::min({length - n, to - 1 - base, before - 1 - base});
        if (last < 0)
            return;
        const std::int64_t q = FindPattern(pattern, n, data, last + n, direction, ignoreCase, direction == 0 ? 0 : last);
        if (q >= 0)
            found = base + q;
    };
    std::int64_t at = from;  // where the next piece starts
    std::vector<std::uint8_t> seam;  // the last n - 1 bytes (or fewer) before `at`
    read(from, end - from, [&](std::span<const std::uint8_t> piece) {
        const auto size = static_cast<std::int64_t>(piece.size());
        if (!seam.empty()) {
            const auto old = static_cast<std::int64_t>(seam.size());
            seam.insert(seam.end(), piece.begin(), piece.begin() + std::min(size, n - 1));
            look(seam.data(), static_cast<std::int64_t>(seam.size()), at - old, at);
            seam.resize(static_cast<std::size_t>(old));
            if (direction == 0 && found >= 0)
                return false;
        }
        look(piece.data(), size, at, end);
        if (direction == 0 && found >= 0)
            return false;
        seam.insert(seam.end(), piece.end() - std::min(size, n - 1), piece.end());
        if (static_cast<std::int64_t>(seam.size()) > n - 1)
            seam.erase(seam.begin(), seam.end() - (n - 1));
        at += size;
        return true;
    });
    return found;
}

} // namespace

std::int64_t FindInPieces(const std::uint8_t* pattern, std::int64_t n, std::int64_t size, int direction,
                          int ignoreCase, std::int64_t start, std::int64_t window, const PieceReader& read,
                          const SearchProgress& progress)
{
    if (n <= 0 || size < n)
        return -1;
    const std::int64_t lastStart = size - n;
    window = std::max<std::int64_t>(window, 1);
    if (direction == 0) {
        if (start > lastStart)
            return -1;
        for (std::int64_t from = std::max<std::int64_t>(start, 0); from <= lastStart; from += window) {
            if (progress && !progress(from - start, lastStart + 1 - start))
                return kSearchStopped;
            const std::int64_t to = std::min(lastStart + 1, from + window);
            if (const std::int64_t q = SearchWindow(pattern, n, 0, ignoreCase, from, to, to - 1 + n, read); q >= 0)
                return q;
        }
        return -1;
    }
    if (start < 0)
        return -1;
    const std::int64_t first = std::min(start, lastStart);
    for (std::int64_t to = first + 1; to > 0; to -= window) {
        if (progress && !progress(first + 1 - to, first + 1))
            return kSearchStopped;
        const std::int64_t from = std::max<std::int64_t>(to - window, 0);
        if (const std::int64_t q = SearchWindow(pattern, n, 1, ignoreCase, from, to, to - 1 + n, read); q >= 0)
            return q;
    }
    return -1;
}
