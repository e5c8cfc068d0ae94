// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

enum class Utf8Status { Ok, Invalid, Truncated };

// The character at the start of `b`, which must not be empty: Ok with the
// character in `c`, Invalid for anything but well-formed UTF-8 (overlong
// forms, surrogates, values past U+10FFFF), Truncated when `b` ends inside
// an otherwise valid sequence.
Utf8Status DecodeUtf8(std::span<const std::uint8_t> b, char32_t& c);
