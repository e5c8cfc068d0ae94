// SPDX-License-Identifier: GPL-3.0-or-later
// The two pattern fields: whatever is typed in either, both describe the same bytes.
#include "FuzzCheck.h"

#include "codec/Cp1252.h"
#include "codec/HexDigitValue.h"
#include "search/BytePattern.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool SameBytes(const BYTEPATTERN& a, const BYTEPATTERN& b)
{
    if (a.length != b.length)
        return false;
    for (std::int32_t i = 0; i < a.length; ++i)
        if (a.bytes[i] != b.bytes[i])
            return false;
    return true;
}

// The hex text HexToPattern shows gives the same pattern again; only the space
// kept after the last pair goes, as it does when typed.
void CheckHexReread(const HexFields& fields, const BYTEPATTERN& pattern)
{
    BYTEPATTERN again;
    again.length = 77;  // stale bytes and length from an earlier pattern must not matter
    const HexFields reread = HexToPattern(fields.hex, again);
    FUZZ_CHECK(SameBytes(again, pattern));
    FUZZ_CHECK(reread.text == fields.text);
    FUZZ_CHECK(reread.hex == fields.hex || reread.hex + u' ' == fields.hex);
}

void CheckTyped(const std::u16string& typed)
{
    // Typed into the text field.
    std::u16string text = typed;
    BYTEPATTERN fromText;
    const std::u16string hex = TextToPattern(text, fromText);
    FUZZ_CHECK(fromText.length >= 0 && fromText.length <= kMaxPatternBytes);
    FUZZ_CHECK(text.size() == static_cast<std::size_t>(fromText.length));
    FUZZ_CHECK(hex == PatternToHex(fromText));
    // The kept text is what was typed, less the characters the code page lacks.
    std::size_t k = 0;
    for (const char16_t c : typed) {
        if (k == text.size())
            break;
        if (!UnicodeToCp1252(c))
            continue;
        FUZZ_CHECK(text[k] == c && fromText.bytes[k] == *UnicodeToCp1252(c));
        ++k;
    }
    FUZZ_CHECK(k == text.size());
    BYTEPATTERN fromHex;
    const HexFields shown = HexToPattern(hex, fromHex);
    FUZZ_CHECK(SameBytes(fromHex, fromText));
    FUZZ_CHECK(shown.hex == hex);
    CheckHexReread(shown, fromHex);

    // Typed into the hex field.
    BYTEPATTERN typedHex;
    const HexFields fields = HexToPattern(typed, typedHex);
    FUZZ_CHECK(typedHex.length >= 0 && typedHex.length <= kMaxPatternBytes);
    FUZZ_CHECK(fields.text.size() == static_cast<std::size_t>(typedHex.length));
    const std::u16string pairs = PatternToHex(typedHex);
    FUZZ_CHECK(fields.hex.compare(0, pairs.size(), pairs) == 0);
    // Beyond the pairs only the one space after a pair and a lone last digit remain.
    const std::u16string tail = fields.hex.substr(pairs.size());
    FUZZ_CHECK(tail.empty() || tail == u" " || (tail.size() <= 2 && HexDigitValue(tail.back()) != -1 &&
                                                (tail.size() == 1 || tail[0] == u' ')));
    CheckHexReread(fields, typedHex);
    // The digits kept are the digits typed first, in upper case.
    std::u16string digits;
    for (const char16_t c : typed)
        if (c != u' ')
            digits += c;
    std::size_t d = 0;
    for (const char16_t c : fields.hex) {
        if (c == u' ')
            continue;
        FUZZ_CHECK(d < digits.size() && HexDigitValue(digits[d]) == HexDigitValue(c));
        ++d;
    }
    // The text field shows the same bytes: back through TextToPattern they come
    // out again, except a zero byte, shown as ".".
    std::u16string shownText = fields.text;
    BYTEPATTERN back;
    TextToPattern(shownText, back);
    FUZZ_CHECK(shownText == fields.text && back.length == typedHex.length);
    for (std::int32_t i = 0; i < back.length; ++i)
        FUZZ_CHECK(back.bytes[i] == (typedHex.bytes[i] == 0 ? '.' : typedHex.bytes[i]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Mostly single bytes, so hex digits and spaces are common; a 0xFF byte
    // introduces a whole UTF-16 code unit from the next two bytes.
    std::u16string typed;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && i + 2 < size) {
            typed += static_cast<char16_t>(data[i + 1] | data[i + 2] << 8);
            i += 2;
        } else {
            typed += static_cast<char16_t>(data[i]);
        }
    }
    CheckTyped(typed);
    return 0;
}
