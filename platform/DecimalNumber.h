// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The signed 32-bit integer a text holds: an optional sign and decimal digits,
// with blanks around them. nullopt for anything else, or a value beyond 32 bits.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// The values a stored number may take and still be used.
struct NumberRange {
    int min;
    int max;
};

// A number as read back from the profile: the number ParseInt32 finds when it
// lies within `range`; `def` for anything else (junk, an empty text, a number
// out of the range or beyond 32 bits).
int ParseStoredNumber(std::string_view text, NumberRange range, int def);
