// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/ClipboardData.h"

#include "codec/Cp1252.h"

#include <algorithm>

// Frames bytes behind a little-endian count, reads such a frame back as a view of the caller's
// block, and turns pasted text into zero-ended bytes.
bool WriteBinaryDataCount(std::span<std::uint8_t> block)
{
    const auto n = static_cast<std::int64_t>(block.size()) - kBinaryDataHeader;
    if (n < 0 || n > INT32_MAX)
        return false;
    for (int i = 0; i < kBinaryDataHeader; ++i)
        block[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(n) >> (8 * i));
    return true;
}

std::optional<std::span<const std::uint8_t>> BinaryDataBytes(std::span<const std::uint8_t> block)
{
    if (block.size() < static_cast<std::size_t>(kBinaryDataHeader))
        return std::nullopt;
    std::uint32_t count = 0;
    for (int i = 0; i < kBinaryDataHeader; ++i)
        count |= std::uint32_t{block[static_cast<std::size_t>(i)]} << (8 * i);
    const auto n = static_cast<std::int32_t>(count);
    // A block may be longer than its count: 10 bytes with a count of 3 give 3 bytes, and the rest
    // is ignored.
    if (n < 0 || static_cast<std::size_t>(n) > block.size() - kBinaryDataHeader)
        return std::nullopt;
    return block.subspan(kBinaryDataHeader, static_cast<std::size_t>(n));
}

std::vector<std::uint8_t> TextPasteBytes(std::u32string_view text)
{
    std::vector<std::uint8_t> bytes;
    for (const char32_t c : text) {
        const std::uint8_t b = UnicodeToCp1252(c).value_or('?');
        // Stopping before the zero is stored leaves the one appended below as the only zero; empty
        // text gives just that byte.
        if (b == 0)
            break;
        bytes.push_back(b);
    }
    bytes.push_back(0);
    return bytes;
}
