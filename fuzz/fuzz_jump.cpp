// SPDX-License-Identifier: GPL-3.0-or-later
// The Jump dialog's offset field: its input filter and its number parser.
#include "FuzzCheck.h"

#include "codec/HexDigitValue.h"
#include "dialogs/JumpInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Wide = unsigned __int128;

// The number by the slowest route: saturating far above the 64-bit range.
std::optional<std::int64_t> PlainValue(std::string_view digits, int base)
{
    Wide value = 0;
    for (const char c : digits) {
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(HexDigitValue(static_cast<unsigned char>(c)));
        if (value > (Wide{1} << 70))
            return std::nullopt;
    }
    if (value > static_cast<Wide>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t n = AcceptedJumpLength(text);
    FUZZ_CHECK(n <= text.size());
    const std::string_view kept = text.substr(0, n);
    const bool hex = IsHexJumpText(kept);
    FUZZ_CHECK(hex == IsHexJumpText(text) || n < 2);

    // The field keeps a well-formed number, and all of it; and stops just where it stops.
    for (std::size_t i = 0; i < n; ++i) {
        const char c = kept[i];
        FUZZ_CHECK((c >= '0' && c <= '9') || (hex && (HexDigitValue(static_cast<unsigned char>(c)) != -1 ||
                                                      (i == 1 && c == 'x'))));
    }
    FUZZ_CHECK(AcceptedJumpLength(kept) == n);
    if (n < text.size())
        FUZZ_CHECK(AcceptedJumpLength(text.substr(0, n + 1)) == n);

    const std::optional<std::int64_t> offset = ParseJumpOffset(text);
    FUZZ_CHECK(offset == ParseJumpOffset(kept));
    FUZZ_CHECK(offset == PlainValue(hex ? kept.substr(2) : kept, hex ? 16 : 10));
    if (offset) {
        FUZZ_CHECK(*offset >= 0);
        // Both spellings of the value read back as it.
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(*offset));
        FUZZ_CHECK(ParseJumpOffset(buffer) == offset);
        std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(*offset));
        FUZZ_CHECK(ParseJumpOffset(buffer) == offset);
    }
    return 0;
}
