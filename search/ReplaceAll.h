// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "doc/UndoHistory.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

struct ReplaceAllRequest {
    std::span<const std::uint8_t> find;
    std::span<const std::uint8_t> replace;
    int direction = 0;   // 0 Down, 1 Up
    int ignoreCase = 0;
};

struct ReplaceAllOutcome {
    std::int64_t replacements = 0;  // 0 when not even the first could be made
    std::int64_t last = 0;          // where the last replacement starts
    std::int64_t stoppedAt = -1;    // the match left unreplaced because its replacement
                                    // would pass the largest size, in the new bytes; else -1
    std::int64_t recordsMade = 0;   // history records of all the replacements
    std::vector<UNDOREC> records;   // the last kHistorySize of them, oldest first
};

// Replace all in one pass over the bytes, with the outcome of replacing one
// match at a time: the first replacement at `caret`, whatever bytes are
// there (none when fewer than the find pattern's length remain), then one at
// each match the search finds next, Down from just past the replacement, Up
// from the byte before it (so a match may run into earlier replacements).
// Each replacement of another length makes an UNDO_DELETE record of the
// bytes it removed and an UNDO_INSERT one; a same-length one an UNDO_BLOCK.
// `step` is told where each replacement starts, in order, in the bytes as
// they were when it was made.
// Replacing stops before the first replacement that would make the size
// pass the largest, as replacing one at a time would, and names that match.
// nullopt, with the bytes unchanged, when memory for the pass or for the
// records' copies cannot be had; replacing one at a time then shows where
// that leads.
// REQUIRES: 0 <= caret; find and replace at most 256 bytes.
std::optional<ReplaceAllOutcome> ReplaceAllAtOnce(ByteBuffer buffer, const ReplaceAllRequest& request,
                                                  std::int64_t caret,
                                                  const std::function<void(std::int64_t)>& step);
