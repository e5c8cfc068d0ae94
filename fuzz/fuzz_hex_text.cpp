// SPDX-License-Identifier: GPL-3.0-or-later
// Text pasted as hex bytes from anywhere, and the text forms of any bytes.
#include "FuzzCheck.h"

#include "copyas/HexText.h"
#include "copyas/TextForms.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const HexTextBytes parsed = ParseHexText(text);
    // Bytes or a reason, never both; a named character lies inside the text.
    FUZZ_CHECK(parsed.error.has_value() == parsed.bytes.empty());
    if (parsed.error && parsed.error->kind != HexTextError::Kind::NoBytes)
        FUZZ_CHECK(parsed.error->line >= 1 && parsed.error->column >= 1 &&
                   static_cast<std::size_t>(parsed.error->column) <= size);
    FUZZ_CHECK(parsed.bytes.size() <= size / 2);

    // Whatever the bytes, the forms this program pastes back read as them, and
    // every form is as long as said beforehand.
    const std::span<const std::uint8_t> bytes(data, size);
    const DumpPlace place{size > 0 ? data[0] : 0, size > 1 ? data[1] % 40 + 1 : 16};
    for (const TextForm form : {TextForm::HexText, TextForm::Characters, TextForm::CArray, TextForm::Base64,
                                TextForm::Escaped, TextForm::HexDump}) {
        const std::string made = MakeTextForm(form, bytes, place);
        FUZZ_CHECK(made.size() == TextFormSize(form, bytes, place));
        if (size == 0 || (form != TextForm::HexText && form != TextForm::Escaped && form != TextForm::HexDump))
            continue;
        const HexTextBytes again = ParseHexText(made);
        FUZZ_CHECK(!again.error && std::equal(again.bytes.begin(), again.bytes.end(), bytes.begin(), bytes.end()));
    }
    return 0;
}
