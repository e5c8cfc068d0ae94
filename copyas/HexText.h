// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Why a text is not hex bytes, and where: the first offending character.
struct HexTextError {
    enum class Kind {
        Character,  // a character that is neither a digit nor a separator
        OddDigits,  // `character` is the last digit of a run of odd length
        NoBytes,    // blanks and separators only; no position
    };
    Kind kind = Kind::NoBytes;
    char32_t character = 0;
    int line = 0;    // from 1
    int column = 0;  // from 1, in characters
};

struct HexTextBytes {
    std::vector<std::uint8_t> bytes;
    std::optional<HexTextError> error;  // set: `bytes` is empty
};

// Reads UTF-8 text as hex bytes. Accepted: digit pairs, run together or
// separated by blanks, tabs, commas and line breaks; "0x" before a run and
// "\x" anywhere; and whole lines of a hex dump as this program, `xxd` and
// `hexdump -C` print them (eight or more offset digits, then ":" or two
// blanks), whose offset and character column are skipped and whose digit
// groups are read as pairs. A lone offset line after dump lines (the length
// `hexdump` ends with) is skipped too.
HexTextBytes ParseHexText(std::string_view text);
