// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The signed 32-bit integer a count field holds: an optional sign and decimal
// digits, with blanks around them. nullopt for anything else, or a value
// beyond 32 bits.
std::optional<std::int32_t> ParseCount(std::string_view text);
