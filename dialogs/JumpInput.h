// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The offset field of the Jump dialog holds either decimal digits or "0x"
// (lower-case x only) followed by hex digits of either case.

// Whether the text is in hex form: it starts with "0x".
bool IsHexJumpText(std::string_view text);

// How many leading characters of the text the field keeps: everything up to
// the first character that cannot belong to such a number.
std::size_t AcceptedJumpLength(std::string_view text);

// The offset the text names, read from its accepted part. Empty text and "0x"
// alone give 0. nullopt when the number does not fit in a signed 64-bit
// offset: such a number is out of range, never wrapped onto another offset.
std::optional<std::int64_t> ParseJumpOffset(std::string_view text);
