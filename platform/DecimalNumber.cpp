// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DecimalNumber.h"

std::optional<std::int32_t> ParseInt32(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Blanks alone or a lone sign end here.
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // One more than INT32_MAX passes so that "-2147483648" can be negated below; the same
        // digits without the minus are refused after the loop. Checking after each digit also
        // keeps the 64-bit value from overflowing, however long the text is.
        if (value > std::int64_t{INT32_MAX} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

int ParseStoredNumber(std::string_view text, NumberRange range, int def)
{
    const std::optional<std::int32_t> value = ParseInt32(text);
    // Both ends of the range count as inside; def is returned as given, without a range check.
    return value && *value >= range.min && *value <= range.max ? *value : def;
}
