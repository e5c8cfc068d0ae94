// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/MovableBlock.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The "Binary Data" clipboard block: a 32-bit little-endian count n, then the
// n bytes. Other programs using the same format name read and write it too.
constexpr std::int32_t kBinaryDataHeader = 4;

// The block for bytes; nullopt when there is no memory for it.
std::optional<MovableBlock> MakeBinaryData(std::span<const std::uint8_t> bytes);

// The bytes a block carries. nullopt when its count is negative or more than
// the block holds after the count (a block from elsewhere may lie).
std::optional<std::span<const std::uint8_t>> BinaryDataBytes(std::span<const std::uint8_t> block);

// What pasting text inserts: its characters in Windows-1252 ("?" for those the
// code page lacks) up to the first zero character, and then a zero byte.
std::vector<std::uint8_t> TextPasteBytes(std::u32string_view text);
