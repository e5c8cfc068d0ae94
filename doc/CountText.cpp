// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/CountText.h"

#include "platform/DecimalNumber.h"

// Forwards the text to ParseInt32 and returns its result unchanged.
std::optional<std::int32_t> ParseCount(std::string_view text) { return ParseInt32(text); }
