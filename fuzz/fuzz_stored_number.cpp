// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers read back from the settings file through the one checked conversion.
#include "FuzzCheck.h"

#include "platform/DecimalNumber.h"
#include "platform/IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Blanks, an optional sign and at least one digit, and blanks: the only shape that is a number.
std::optional<std::int32_t> PlainInt32(std::string_view text)
{
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return std::nullopt;
    text = text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
    const bool negative = text.front() == '-';
    if (text.front() == '-' || text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    __int128 value = 0;
    for (const char c : text)
        value = std::min<__int128>(value * 10 + (c - '0'), __int128{1} << 40);
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    int lo = in.ConsumeIntegral<int>();
    int hi = in.ConsumeIntegral<int>();
    if (lo > hi)
        std::swap(lo, hi);
    const NumberRange range{lo, hi};
    const int def = in.ConsumeIntegral<int>();
    const std::string text = in.ConsumeRemainingBytesAsString();

    const std::optional<std::int32_t> value = ParseInt32(text);
    FUZZ_CHECK(value == PlainInt32(text));
    const int stored = ParseStoredNumber(text, range, def);
    FUZZ_CHECK(stored == (value && *value >= lo && *value <= hi ? *value : def));
    if (value) {
        // The program's own spelling of the value reads back as it.
        FUZZ_CHECK(ParseInt32(std::to_string(*value)) == value);
        IniFile ini;
        ini.SetInt("Options", "Fontheight", *value);
        FUZZ_CHECK(IniFile::Parse(ini.Serialize()).GetNumber("Options", "Fontheight", range, def) == stored);
    }
    // As a stored value: what the file holds for the key, or the default when it holds nothing.
    const IniFile file = IniFile::Parse("[Options]\nFontheight=" + text + "\n");
    const std::optional<std::string> held = file.Value("Options", "Fontheight");
    FUZZ_CHECK(file.GetNumber("Options", "Fontheight", range, def) == (held ? ParseStoredNumber(*held, range, def) : def));
    FUZZ_CHECK(file.GetNumber("Options", "Missing", range, def) == def);
    return 0;
}
