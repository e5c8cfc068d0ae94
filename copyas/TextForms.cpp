// SPDX-License-Identifier: GPL-3.0-or-later
#include "copyas/TextForms.h"

#include "codec/Cp1252.h"
#include "view/HexLine.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Renders a run of bytes as one of several text forms and computes the length of that text
// beforehand. MakeTextForm reserves its string from TextFormSize, and the Base64 branch writes
// through a raw pointer into a buffer of that size plus one, so a change to a form's output needs
// the same change in its size formula. One glyph table serves the characters form and the dump,
// for both text and size, and LinesOf gives the dump and its size the same line layout.
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kHexTextPerLine = 16;
constexpr std::size_t kCArrayPerLine = 12;
constexpr std::size_t kBase64Line = 76;
// 76 characters are 19 groups of four, so 57 bytes. A multiple of three keeps padding out of every
// line but the last.
constexpr std::size_t kBase64LineBytes = kBase64Line / 4 * 3;

// Per byte value: its cell of the character column in UTF-8.
struct Glyph {
    std::array<char, 3> utf8;
    std::uint8_t size;
};
const std::array<Glyph, 256> kGlyphs = [] {
    std::array<Glyph, 256> t{};
    for (int b = 0; b < 256; ++b) {
        // From 0x20 up the code page decides, so 0x7F and undefined bytes such as 0x81 stay
        // control characters instead of becoming dots.
        const char32_t c = b < 0x20 ? U'.' : Cp1252ToUnicode(static_cast<std::uint8_t>(b));
        Glyph& g = t[static_cast<std::size_t>(b)];
        if (c < 0x80) {
            g = {{static_cast<char>(c)}, 1};
        } else if (c < 0x800) {
            g = {{static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))}, 2};
        } else {
            // Three bytes are enough, since the code page has nothing above U+FFFF: byte 0x80 is
            // U+20AC and becomes E2 82 AC.
            g = {{static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                  static_cast<char>(0x80 | (c & 0x3F))},
                 3};
        }
    }
    return t;
}();

void AppendCharacters(std::string& out, std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t b : bytes)
        out.append(kGlyphs[b].utf8.data(), kGlyphs[b].size);
}

// Counts UTF-8 bytes, not characters: "A" adds 1, byte 0xE9 adds 2 and byte 0x80 adds 3.
std::uint64_t CharactersSize(std::span<const std::uint8_t> bytes)
{
    std::uint64_t size = 0;
    for (const std::uint8_t b : bytes)
        size += kGlyphs[b].size;
    return size;
}

void AppendHex(std::string& out, std::uint8_t b)
{
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
}

std::string CArrayStart(std::size_t n, bool oneLine)
{
    return "const unsigned char data[" + std::to_string(n) + (oneLine ? "] = { " : "] = {\n");
}

// The lines of the dump that hold the bytes: the first one's start, how many,
// and how far into the first one the bytes begin.
struct DumpLines {
    std::int64_t first;
    std::uint64_t count;
    std::size_t lead;
};
// Rounds the offset down to a line start and the line count up. For 15 bytes at offset 20 with 16
// a line, first is 16, count is (35 - 16 + 15) / 16 = 2 and lead is 4.
DumpLines LinesOf(std::size_t n, DumpPlace place)
{
    // A line length of zero or less counts as 1, which keeps the divisions below defined. HexDump
    // and TextFormSize clamp it the same way.
    const std::int64_t perLine = std::max(place.bytesPerLine, 1);
    const std::int64_t first = place.offset - place.offset % perLine;
    const auto end = place.offset + static_cast<std::int64_t>(n);
    return {first, static_cast<std::uint64_t>((end - first + perLine - 1) / perLine),
            static_cast<std::size_t>(place.offset - first)};
}

std::string HexDump(std::span<const std::uint8_t> bytes, DumpPlace place)
{
    const int perLine = std::max(place.bytesPerLine, 1);
    const auto chars = static_cast<std::size_t>(AsciiColumnCell(perLine, place.offsetDigits));
    const DumpLines lines = LinesOf(bytes.size(), place);
    std::string out;
    std::string line;
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(perLine));
    std::size_t lead = lines.lead;
    std::size_t at = 0;
    // Only the first line can begin in mid-line, so lead drops to 0 after it.
    for (std::uint64_t i = 0; i < lines.count; ++i, lead = 0) {
        // The first line has room for perLine - lead bytes and the last takes what is left: 15
        // bytes with a lead of 4 split into 12 and 3.
        const std::size_t take = std::min(bytes.size() - at, static_cast<std::size_t>(perLine) - lead);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), take, cells.begin() + static_cast<std::ptrdiff_t>(lead));
        const auto lineStart = lines.first + static_cast<std::int64_t>(i) * perLine;
        FormatHexLine(line, lineStart, std::span(cells).first(lead + take), perLine, place.offsetDigits);
        // Cells before the run show nothing, as past the end of the data.
        std::fill_n(line.begin() + OffsetFieldCells(place.offsetDigits), 3 * lead, ' ');
        if (i != 0)
            out += '\n';
        // Keeps the offset and hex cells only. The character column is written anew from the glyph
        // table, where one cell may take several bytes.
        out.append(line, 0, chars);
        out.append(lead, ' ');
        AppendCharacters(out, bytes.subspan(at, take));
        at += take;
    }
    return out;
}

} // namespace

std::string MakeTextForm(TextForm form, std::span<const std::uint8_t> bytes, DumpPlace place)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(TextFormSize(form, bytes, place)));
    const std::size_t n = bytes.size();
    switch (form) {
    case TextForm::HexText:
        for (std::size_t i = 0; i < n; ++i) {
            // The separator goes before each byte but the first, so no line ends in a blank and
            // the text has no trailing newline.
            if (i != 0)
                out += i % kHexTextPerLine == 0 ? '\n' : ' ';
            AppendHex(out, bytes[i]);
        }
        break;
    case TextForm::Characters:
        AppendCharacters(out, bytes);
        break;
    case TextForm::CArray: {
        const bool oneLine = n <= kCArrayPerLine;
        out += CArrayStart(n, oneLine);
        for (std::size_t i = 0; i < n; ++i) {
            if (!oneLine && i % kCArrayPerLine == 0)
                out += i == 0 ? "    " : ",\n    ";
            else if (i != 0)
                out += ", ";
            out += "0x";
            AppendHex(out, bytes[i]);
        }
        out += oneLine ? " };" : "\n};";
        break;
    }
    case TextForm::Base64: {
        // Room for the terminating zero EVP_EncodeBlock writes after each line.
        out.resize(static_cast<std::size_t>(TextFormSize(form, bytes, place)) + 1);
        auto* to = reinterpret_cast<unsigned char*>(out.data());
        for (std::size_t at = 0; at < n; at += kBase64LineBytes) {
            if (at != 0)
                *to++ = '\n';
            // The returned count leaves out the terminating zero, so the next line's '\n'
            // overwrites it. Each call but the last gets 57 bytes.
            to += EVP_EncodeBlock(to, bytes.data() + at, static_cast<int>(std::min(kBase64LineBytes, n - at)));
        }
        // Drops the extra byte that held the last terminating zero; for empty input it leaves an
        // empty string.
        out.pop_back();
        break;
    }
    case TextForm::Escaped:
        for (const std::uint8_t b : bytes) {
            out += "\\x";
            AppendHex(out, b);
        }
        break;
    case TextForm::HexDump:
        out = HexDump(bytes, place);
        break;
    }
    return out;
}

std::uint64_t TextFormSize(TextForm form, std::span<const std::uint8_t> bytes, DumpPlace place)
{
    const std::uint64_t n = bytes.size();
    // Handled first because 3 * n - 1 and chars - 1 would wrap around at zero. An empty array
    // still has its declaration and the three characters " };".
    if (n == 0)
        return form == TextForm::CArray ? CArrayStart(0, true).size() + 3 : 0;
    switch (form) {
    case TextForm::HexText:
        // Two digits a byte and n - 1 separators; a line break costs as much as a blank.
        return 3 * n - 1;
    case TextForm::Characters:
        return CharactersSize(bytes);
    case TextForm::CArray: {
        // "0xDE" a value; ", " between values, "    " before each line and ",\n" after all but the last.
        const bool oneLine = n <= kCArrayPerLine;
        const std::uint64_t lines = (n + kCArrayPerLine - 1) / kCArrayPerLine;
        // For 13 values on 2 lines: 6 * 13 + 4 * 2 - 2 = 84. The ",\n" between lines is as long as
        // ", ", so only the indents add to the one-line formula.
        const std::uint64_t values = oneLine ? 6 * n - 2 : 6 * n + 4 * lines - 2;
        // Both endings, " };" and "\n};", are three characters long.
        return CArrayStart(n, oneLine).size() + values + 3;
    }
    case TextForm::Base64: {
        const std::uint64_t chars = (n + 2) / 3 * 4;
        // The - 1 avoids counting a break after a full last line: 57 bytes give 76 characters and
        // no break, 58 give 80 and one.
        return chars + (chars - 1) / kBase64Line;
    }
    case TextForm::Escaped:
        return 4 * n;
    case TextForm::HexDump: {
        const DumpLines lines = LinesOf(bytes.size(), place);
        const auto chars =
            static_cast<std::uint64_t>(AsciiColumnCell(std::max(place.bytesPerLine, 1), place.offsetDigits));
        // Offset and hex cells of each line, the blanks before the first glyph, the glyphs, and a
        // line break between lines.
        return lines.count * chars + lines.lead + CharactersSize(bytes) + lines.count - 1;
    }
    }
    return 0;
}
