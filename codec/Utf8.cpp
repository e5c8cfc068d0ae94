// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/Utf8.h"

// Decodes one UTF-8 sequence: the lead byte fixes its length and the range of the second byte, and
// each continuation byte then adds six bits.
Utf8Status DecodeUtf8(std::span<const std::uint8_t> b, char32_t& c)
{
    const std::uint8_t b0 = b[0];
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (b0 < 0x80) {
        c = b0;
        return Utf8Status::Ok;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, c = b0 & 0x0F;
        // Below 0xA0 the second byte would make an overlong form; after 0xED, above 0x9F, a
        // surrogate.
        if (b0 == 0xE0)
            low = 0xA0;
        if (b0 == 0xED)
            high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, c = b0 & 0x07;
        if (b0 == 0xF0)
            low = 0x90;
        if (b0 == 0xF4)
            high = 0x8F;
    } else {
        return Utf8Status::Invalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        // Checked byte by byte, so E2 28 is Invalid although short, while E2 82 is Truncated.
        if (i >= b.size())
            return Utf8Status::Truncated;
        const std::uint8_t lo = i == 1 ? low : 0x80;
        const std::uint8_t hi = i == 1 ? high : 0xBF;
        if (b[i] < lo || b[i] > hi)
            return Utf8Status::Invalid;
        c = c << 6 | (b[i] & 0x3F);
    }
    return Utf8Status::Ok;
}
