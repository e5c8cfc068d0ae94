// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/BytePattern.h"

#include "codec/Cp1252.h"
#include "codec/HexDigitValue.h"

#include <cstddef>

namespace {

// Converts a search pattern between its bytes, its text and its hex form, whichever of the two
// fields was edited. Both conversions reset length and refill bytes from index 0; the text path
// then derives its hex from the stored bytes, while the hex path builds the normalised digits as
// it reads.
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

bool IsHexDigit(std::u16string_view s, std::size_t i) { return i < s.size() && HexDigitValue(s[i]) != -1; }

// REQUIRES: c is a hex digit, as HexDigitValue's -1 would index before the table.
char16_t Upper(char16_t c) { return kHexDigits[HexDigitValue(c)]; }

} // namespace

std::u16string PatternToHex(const BYTEPATTERN& pattern)
{
    std::u16string hex;
    for (std::int32_t i = 0; i < pattern.length; ++i) {
        if (i > 0)
            hex += u' ';
        hex += kHexDigits[pattern.bytes[i] >> 4];
        hex += kHexDigits[pattern.bytes[i] & 0xF];
    }
    return hex;
}

std::u16string TextToPattern(std::u16string& text, BYTEPATTERN& pattern)
{
    std::u16string kept;
    pattern.length = 0;
    for (const char16_t c : text) {
        if (pattern.length == kMaxPatternBytes)
            break;
        if (const auto byte = UnicodeToCp1252(c)) {
            pattern.bytes[pattern.length++] = *byte;
            kept += c;
        }
    }
    text = std::move(kept);
    return PatternToHex(pattern);
}

HexFields HexToPattern(std::u16string_view s, BYTEPATTERN& pattern)
{
    HexFields out;
    pattern.length = 0;
    std::size_t i = 0;
    // Bytes and the normalised text follow the same shape: pair, optional space.
    while (IsHexDigit(s, i)) {
        out.hex += Upper(s[i]);
        // A lone last digit stays in the hex text but adds no byte: "4A 5" stores just 0x4A.
        if (!IsHexDigit(s, i + 1))
            break;
        out.hex += Upper(s[i + 1]);
        pattern.bytes[pattern.length++] =
            static_cast<std::uint8_t>(HexDigitValue(s[i]) * 16 + HexDigitValue(s[i + 1]));
        i += 2;
        if (i < s.size() && s[i] == u' ')
            ++i;
        if (i >= s.size() || pattern.length == kMaxPatternBytes)
            break;
        // Added whether or not a space was typed, so "4A4B" becomes "4A 4B".
        out.hex += u' ';
    }
    for (std::int32_t k = 0; k < pattern.length; ++k)
        out.text += pattern.bytes[k] == 0 ? u'.' : Cp1252ToUnicode(pattern.bytes[k]);
    return out;
}
