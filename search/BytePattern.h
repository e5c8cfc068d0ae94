// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kMaxPatternBytes = 256;

// A search pattern or a replacement: the first `length` bytes of `bytes`.
// Bytes beyond `length` are left from earlier patterns and mean nothing.
struct BYTEPATTERN {
    std::uint8_t bytes[kMaxPatternBytes] = {};
    std::int32_t length = 0;
};

// The text field changed. Its characters become the pattern's bytes in the
// Windows-1252 code page; characters the code page lacks are removed from
// `text` first, and anything past kMaxPatternBytes is cut off, so the field
// and the pattern always describe the same bytes. Returns the matching hex
// text: "%02X" bytes separated by one space.
std::u16string TextToPattern(std::u16string& text, BYTEPATTERN& pattern);

struct HexFields {
    std::u16string text;  // the pattern's bytes as characters, byte 0 as "."
    std::u16string hex;   // what was typed, normalised
};

// The hex field changed. The pattern is the run of complete digit pairs from
// the start of `typed`, adjacent or separated by one space; everything from
// the first character that breaks that shape is dropped from the hex text,
// which keeps a lone last digit and the one space after a pair. At most
// kMaxPatternBytes pairs are taken.
HexFields HexToPattern(std::u16string_view typed, BYTEPATTERN& pattern);

// The pattern's bytes as "%02X" separated by single spaces.
std::u16string PatternToHex(const BYTEPATTERN& pattern);
