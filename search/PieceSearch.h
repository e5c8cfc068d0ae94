// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <span>

// Calls visit for the bytes [offset, offset + length) as consecutive pieces,
// in order, until visit returns false.
using PieceReader = std::function<void(std::int64_t offset, std::int64_t length,
                                       const std::function<bool(std::span<const std::uint8_t>)>& visit)>;
// Told how many of the bytes to search are done; false stops the search.
using SearchProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

constexpr std::int64_t kSearchStopped = -2;

// FindPattern over `size` bytes that `read` yields piece by piece (a match
// may span pieces), with the same rules for start and direction. The bytes
// are read `window` at a time, from start in the search's direction, and
// `progress` hears of each window before it is read: kSearchStopped when it
// says stop. A window as large as the bytes reads them in one go.
std::int64_t FindInPieces(const std::uint8_t* pattern, std::int64_t n, std::int64_t size, int direction,
                          int ignoreCase, std::int64_t start, std::int64_t window, const PieceReader& read,
                          const SearchProgress& progress = {});
