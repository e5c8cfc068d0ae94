// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/JumpInput.h"

#include "codec/HexDigitValue.h"

#include <limits>

// Turns the text of the Jump field into an offset: IsHexJumpText picks the base,
// AcceptedJumpLength cuts the text at the first character that base does not allow, and
// ParseJumpOffset reads what is left.
bool IsHexJumpText(std::string_view text)
{
    return text.size() >= 2 && text[0] == '0' && text[1] == 'x';
}

std::size_t AcceptedJumpLength(std::string_view text)
{
    const bool hex = IsHexJumpText(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool digit = c >= '0' && c <= '9';
        // The x is let through by its position, as it is no hex digit: "0x1x2" keeps 3 characters.
        const bool accepted = digit || (hex && (HexDigitValue(c) != -1 || i == 1));
        if (!accepted)
            return i;
    }
    return text.size();
}

std::optional<std::int64_t> ParseJumpOffset(std::string_view text)
{
    text = text.substr(0, AcceptedJumpLength(text));
    const bool hex = IsHexJumpText(text);
    const std::int64_t base = hex ? 16 : 10;
    if (hex)
        text.remove_prefix(2);
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    // In decimal, a value of 922337203685477580 may still take the digit 7, which gives kMax, but
    // not 8.
    for (const char c : text) {
        const int digit = HexDigitValue(static_cast<unsigned char>(c));
        // Judged before the step, so nothing overflows.
        if (value > (kMax - digit) / base)
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}
