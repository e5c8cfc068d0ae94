// SPDX-License-Identifier: GPL-3.0-or-later
// The values panel's fields: a typed value into bytes, and any bytes into the rows' texts.
#include "FuzzCheck.h"

#include "values/ValueRows.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the row and the byte order; the rest is the typed text.
    const auto row = static_cast<ValueRow>(data[0] % static_cast<unsigned>(ValueRow::UnixTime));
    const ByteOrder order = data[0] & 0x80 ? ByteOrder::Big : ByteOrder::Little;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    ValueTexts texts;
    DecodeRows({data + 1, std::min(size - 1, kValueBytesNeeded)}, order, SelectionSpan{0, 1}, texts);

    const ParsedValue value = ParseRow(row, text, order);
    FUZZ_CHECK(value.error.empty() != value.bytes.empty());
    if (!value.error.empty())
        return 0;
    FUZZ_CHECK(value.bytes.size() <= kValueBytesNeeded);
    // What was written shows as a text that writes the same bytes again.
    DecodeRows(value.bytes, order, std::nullopt, texts);
    const std::string& shown = texts[static_cast<std::size_t>(row)];
    if (shown == "NaN")
        return 0;
    const ParsedValue again = ParseRow(row, shown, order);
    FUZZ_CHECK(again.error.empty());
    FUZZ_CHECK(again.bytes == value.bytes);
    return 0;
}
