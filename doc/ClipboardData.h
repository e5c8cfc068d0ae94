// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The "Binary Data" clipboard block: a 32-bit little-endian count n, then the
// n bytes. Other programs using the same format name read and write it too.
constexpr std::int32_t kBinaryDataHeader = 4;

// Writes the count of a block whose bytes follow it, block.size() - kBinaryDataHeader;
// false when the block is too short or too long for a count.
bool WriteBinaryDataCount(std::span<std::uint8_t> block);

// The bytes a block carries. nullopt when its count is negative or more than
// the block holds after the count (a block from elsewhere may lie).
std::optional<std::span<const std::uint8_t>> BinaryDataBytes(std::span<const std::uint8_t> block);

// What pasting text inserts: its characters in Windows-1252 ("?" for those the
// code page lacks) up to the first zero character, and then a zero byte.
std::vector<std::uint8_t> TextPasteBytes(std::u32string_view text);
