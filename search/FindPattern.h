// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Whether the n bytes at `data` equal the pattern: 1 or 0. With ignoreCase
// the ASCII letters a to z equal A to Z; no other byte values are folded.
int MatchAt(const std::uint8_t* data, const std::uint8_t* pattern, std::int64_t n, int ignoreCase);

// The first offset q, searching from `start` towards the end (direction 0)
// or the start (direction 1), at which the n pattern bytes match and lie
// wholly inside the data; -1 when there is none. Down from a start beyond
// size - n, or Up from a negative start, finds nothing; Up from a start past
// size - n begins at size - n. An empty pattern (n <= 0) finds nothing.
// There is no wrap-around, and matches may overlap.
std::int64_t FindPattern(const std::uint8_t* pattern, std::int64_t n, const std::uint8_t* data, std::int64_t size,
                         int direction, int ignoreCase, std::int64_t start);
