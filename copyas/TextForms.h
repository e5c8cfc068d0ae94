// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The texts a run of bytes is copied as, for programs that take no "Binary Data".
enum class TextForm {
    HexText,     // "DE AD BE EF": upper-case pairs, 16 to a line
    Characters,  // the character column's glyphs: Windows-1252 from 0x20 up, "." below
    CArray,      // const unsigned char data[4] = { 0xDE, 0xAD, 0xBE, 0xEF };  12 values a line
    Base64,      // RFC 4648 with padding, lines of 76
    Escaped,     // \xDE\xAD\xBE\xEF
    HexDump,     // the dump's lines, offset and characters included
};

// Where the bytes sit in the document: the hex dump form needs their offset
// and the view's line length; the other forms ignore both.
struct DumpPlace {
    std::int64_t offset = 0;
    int bytesPerLine = 16;
    int offsetDigits = 8;  // of the line offsets, as the window shows them
};

// The form as UTF-8, lines separated by "\n" with none after the last.
// Each hex dump line ends after the character of its last byte; bytes of the
// first and last line outside the run show as blanks.
std::string MakeTextForm(TextForm form, std::span<const std::uint8_t> bytes, DumpPlace place = {});

// The length in bytes MakeTextForm gives, without making it.
std::uint64_t TextFormSize(TextForm form, std::span<const std::uint8_t> bytes, DumpPlace place = {});
