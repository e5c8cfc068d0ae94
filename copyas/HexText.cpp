// SPDX-License-Identifier: GPL-3.0-or-later
#include "copyas/HexText.h"

#include "codec/HexDigitValue.h"

#include <algorithm>

namespace {

constexpr std::size_t kOffsetDigits = 8;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsHex(char c) { return HexDigitValue(static_cast<unsigned char>(c)) >= 0; }

// The code point that starts at `at`; a broken sequence gives U+FFFD.
char32_t CodePointAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return lead;
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size())
        return U'\uFFFD';
    char32_t c = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return U'\uFFFD';
        c = c << 6 | (next & 0x3F);
    }
    return c;
}

// Characters before `at` in the line: bytes that do not continue a sequence.
int ColumnOf(std::string_view line, std::size_t at)
{
    return 1 + static_cast<int>(std::count_if(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(at),
                                              [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Where the digits of a dump line lie: [begin, end) of the line, or nullopt
// for a line that does not start with an offset.
struct Span {
    std::size_t begin, end;
};
std::optional<Span> DumpDigits(std::string_view line)
{
    std::size_t offset = 0;
    while (offset < line.size() && IsHex(line[offset]))
        ++offset;
    if (offset < kOffsetDigits)
        return std::nullopt;
    const std::string_view rest = line.substr(offset);
    if (rest.empty())
        return Span{offset, offset};
    if (rest[0] != ':' && !rest.starts_with("  "))
        return std::nullopt;
    const bool colon = rest[0] == ':';
    const std::size_t begin = offset + (colon ? 1 : 0);
    // Two blanks after the digits start the character column: three or more
    // in this program's lines, two in xxd's.
    std::size_t first = begin;
    while (first < line.size() && IsBlank(line[first]))
        ++first;
    const std::size_t gap = line.find("  ", first);
    if (gap == std::string_view::npos)
        return Span{begin, line.size()};
    // hexdump -C has exactly two inside its digits, and fences its characters.
    if (!colon && gap + 2 < line.size() && !IsBlank(line[gap + 2]) && line.back() == '|') {
        if (const std::size_t fence = line.find("  |", gap); fence != std::string_view::npos)
            return Span{begin, fence};
    }
    return Span{begin, gap};
}

class Reader {
public:
    explicit Reader(HexTextBytes& out) : m_out(out) {}

    // Reads [span) of one line; false after an error.
    bool Read(std::string_view line, int lineNumber, Span span)
    {
        m_digits = 0;
        for (std::size_t i = span.begin; i < span.end; ++i) {
            const char c = line[i];
            if (const int value = HexDigitValue(static_cast<unsigned char>(c)); value >= 0) {
                if (m_digits == 0 && c == '0' && i + 1 < span.end && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
                    ++i;
                    continue;
                }
                m_value = m_value << 4 | value;
                if (++m_digits % 2 == 0)
                    m_out.bytes.push_back(static_cast<std::uint8_t>(m_value));
                m_last = i;
                continue;
            }
            if (c == '\\' && i + 1 < span.end && line[i + 1] == 'x') {
                if (!EndRun(line, lineNumber))
                    return false;
                ++i;
                continue;
            }
            if (!IsBlank(c) && c != ',' && c != '\r')
                return Fail(HexTextError::Kind::Character, line, lineNumber, i);
            if (!EndRun(line, lineNumber))
                return false;
        }
        return EndRun(line, lineNumber);
    }

private:
    bool EndRun(std::string_view line, int lineNumber)
    {
        if (m_digits % 2 != 0)
            return Fail(HexTextError::Kind::OddDigits, line, lineNumber, m_last);
        m_digits = 0;
        return true;
    }
    bool Fail(HexTextError::Kind kind, std::string_view line, int lineNumber, std::size_t at)
    {
        m_out.bytes.clear();
        m_out.error = HexTextError{kind, CodePointAt(line, at), lineNumber, ColumnOf(line, at)};
        return false;
    }

    HexTextBytes& m_out;
    int m_digits = 0;
    unsigned m_value = 0;
    std::size_t m_last = 0;
};

} // namespace

HexTextBytes ParseHexText(std::string_view text)
{
    HexTextBytes out;
    Reader reader(out);
    bool afterDump = false;
    int lineNumber = 0;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        const std::optional<Span> dump = DumpDigits(line);
        // A lone run of eight digits is bytes, unless it ends a dump.
        const bool loneOffset = dump && dump->begin == line.size();
        if (dump && (!loneOffset || afterDump)) {
            afterDump = !loneOffset;
            if (!reader.Read(line, lineNumber, *dump))
                return out;
            continue;
        }
        afterDump = false;
        if (!reader.Read(line, lineNumber, {0, line.size()}))
            return out;
    }
    if (out.bytes.empty())
        out.error = HexTextError{};
    return out;
}
