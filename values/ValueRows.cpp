// SPDX-License-Identifier: GPL-3.0-or-later
#include "values/ValueRows.h"

#include "codec/Utf8.h"

#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Turns the bytes at the caret into one text per row, and a typed text back into the bytes of one
// row. DecodeRows reads each number once per width as an unsigned value and reinterprets it for
// the signed, float and time rows. ParseRow goes the other way and picks a parser by row, which
// returns either bytes or, through Refused, an error text and no bytes. Nothing is kept between
// calls.
struct RowInfo {
    const char* name;
    bool editable;
};

// Indexed by the numeric value of ValueRow, so the entries must stand in the enum's order. A
// missing last entry would still compile and leave a null name for RowName to hand out.
constexpr RowInfo kRows[kValueRowCount] = {
    {"Binary", true}, {"Octal", true}, {"Int8", true}, {"UInt8", true}, {"Int16", true}, {"UInt16", true},
    {"Int32", true}, {"UInt32", true}, {"Int64", true}, {"UInt64", true}, {"Float32", true}, {"Float64", true},
    {"UTF-8", true}, {"UTF-16", true}, {"Unix time", false}, {"Selection", false},
};

// Needs width to be at most bytes.size() and at most 8; neither is checked here. The most
// significant byte is taken first and pushed up by each later one: 34 12 with width 2 gives 0x1234
// as Little and 0x3412 as Big.
std::uint64_t ReadUnsigned(std::span<const std::uint8_t> bytes, std::size_t width, ByteOrder order)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t at = order == ByteOrder::Little ? width - 1 - i : i;
        v = v << 8 | bytes[at];
    }
    return v;
}

// The inverse of ReadUnsigned. It sets out to exactly width bytes, so what out held before is
// lost, and bits of v above the width are dropped. A negative number can therefore come in as a
// 64-bit two's complement: all ones with width 1 writes the single byte FF.
void WriteUnsigned(std::uint64_t v, std::size_t width, ByteOrder order, std::vector<std::uint8_t>& out)
{
    out.resize(width);
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t at = order == ByteOrder::Little ? i : width - 1 - i;
        out[at] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

template <class T>
void SetNumber(std::string& text, T value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    text.assign(buf, r.ptr);
}

template <class F>
void SetFloat(std::string& text, F value)
{
    if (std::isnan(value)) {
        text = "NaN";
    } else if (std::isinf(value)) {
        text = value < 0 ? "-Infinity" : "Infinity";
    } else {
        // The shortest text that reads back to the same bits.
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, value);
        text.assign(buf, r.ptr);
    }
}

// Encodes by range into one to four bytes and checks nothing, so callers must keep surrogates and
// values above 0x10FFFF out. For U+00E9, 0xE9 >> 6 is 3, giving C3, and the low six bits 0x29 give
// A9.
void AppendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | c >> 18);
        text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// "U+00E9 é"; controls go without their glyph, which a field cannot show.
void SetCodePoint(std::string& text, char32_t c, const char* note = nullptr)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    text = buf;
    // A note takes the glyph's place. SetUtf16 relies on this: its lone surrogates come with a
    // note and so never reach AppendUtf8.
    if (note) {
        text += note;
    } else if (c >= 0x20 && !(c >= 0x7F && c <= 0x9F)) {
        text += ' ';
        AppendUtf8(text, c);
    }
}

// Reads one unit, or two when the first is a high surrogate. The pair D83D DE00 gives 0x10000 +
// (0x3D << 10) + 0x200, which is U+1F600. A high surrogate with fewer than four bytes at hand
// shows kPastEnd, because its partner cannot be judged.
void SetUtf16(std::string& text, std::span<const std::uint8_t> b, ByteOrder order)
{
    if (b.size() < 2) {
        text = kPastEnd;
        return;
    }
    const auto unit = static_cast<char32_t>(ReadUnsigned(b, 2, order));
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        SetCodePoint(text, unit, " (lone surrogate)");
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (b.size() < 4) {
            text = kPastEnd;
            return;
        }
        const auto next = static_cast<char32_t>(ReadUnsigned(b.subspan(2), 2, order));
        if (next >= 0xDC00 && next <= 0xDFFF)
            SetCodePoint(text, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        else
            SetCodePoint(text, unit, " (lone surrogate)");
    } else {
        SetCodePoint(text, unit);
    }
}

void SetUnixTime(std::string& text, std::int32_t seconds)
{
    using namespace std::chrono;
    const sys_seconds t{std::chrono::seconds(seconds)};
    // floor, not a cast toward zero, keeps the time of day from going negative before 1970: -1
    // second falls on day -1 with 86399 seconds left and prints as 1969-12-31T23:59:59Z.
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    text = buf;
}

void SetSelection(std::string& text, std::optional<SelectionSpan> selection)
{
    if (!selection) {
        text = "none";
        return;
    }
    // Two non-negative 64-bit numbers at their longest need 95 characters and the closing zero,
    // which fills this buffer exactly.
    char buf[96];
    std::snprintf(buf, sizeof buf, "start %lld (0x%llX), length %lld (0x%llX)",
                  static_cast<long long>(selection->start), static_cast<unsigned long long>(selection->start),
                  static_cast<long long>(selection->length), static_cast<unsigned long long>(selection->length));
    text = buf;
}

// DecodeRows uses the width to see whether a row has bytes enough, ParseInteger to know how many
// to write.
std::size_t RowWidth(ValueRow row)
{
    switch (row) {
    case ValueRow::Int16: case ValueRow::UInt16: return 2;
    case ValueRow::Int32: case ValueRow::UInt32: case ValueRow::Float32: case ValueRow::UnixTime: return 4;
    case ValueRow::Int64: case ValueRow::UInt64: case ValueRow::Float64: return 8;
    default: return 1;
    }
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

ParsedValue Refused(std::string error) { return {{}, std::move(error)}; }

// Reads the sign, an optional 0x and then the digits as an unsigned magnitude, and holds that
// against the row's limits before making the two's complement. The sign comes before 0x, so -0x80
// is a valid Int8 and writes 80.
ParsedValue ParseInteger(ValueRow row, std::string_view text, ByteOrder order)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // On overflow from_chars still moves past all the digits, so an over-long number passes this
    // test and gets the range message below. Anything left after the digits is refused here, and
    // so is a second sign, which an unsigned read does not take.
    if (text.empty() || r.ptr != text.data() + text.size() || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        return Refused("Not a number");
    const std::size_t width = RowWidth(row);
    const int bits = static_cast<int>(width * 8);
    const bool isSigned = row == ValueRow::Int8 || row == ValueRow::Int16 || row == ValueRow::Int32 ||
                          row == ValueRow::Int64;
    // Shifting a 64-bit one by 64 would be undefined, hence the separate case.
    const std::uint64_t unsignedMax = bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    const std::uint64_t positiveMax = isSigned ? unsignedMax >> 1 : unsignedMax;
    // For Int8 the three limits are 255, 127 and 128. For UInt8 they are 255, 255 and 0, so -0 is
    // taken and -1 is not.
    const std::uint64_t negativeMax = isSigned ? positiveMax + 1 : 0;
    const bool fits = r.ec == std::errc() && (negative ? magnitude <= negativeMax : magnitude <= positiveMax);
    if (!fits) {
        // The lower limit is printed as -(negativeMax - 1) - 1 because 2^63 does not fit a long
        // long: for Int64 this negates 2^63 - 1 and then takes one more off.
        char buf[96];
        if (isSigned)
            std::snprintf(buf, sizeof buf, "Out of range: %lld to %llu", -static_cast<long long>(negativeMax - 1) - 1,
                          static_cast<unsigned long long>(positiveMax));
        else
            std::snprintf(buf, sizeof buf, "Out of range: 0 to %llu", static_cast<unsigned long long>(positiveMax));
        return Refused(buf);
    }
    ParsedValue out;
    // ~magnitude + 1 is the 64-bit two's complement, of which WriteUnsigned keeps the low bytes:
    // -2 as Int16 is written FE FF for Little.
    WriteUnsigned(negative ? ~magnitude + 1 : magnitude, width, order, out.bytes);
    return out;
}

// Writes one byte, so it takes no byte order. The length limit counts leading zeros too: as octal,
// 0017 is refused while 017 gives 0F.
ParsedValue ParseDigits(std::string_view text, int base, std::size_t maxDigits)
{
    text = Trim(text);
    unsigned value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || text.size() > maxDigits || r.ec != std::errc() || r.ptr != text.data() + text.size())
        return Refused(base == 2 ? "Not binary digits (at most 8)" : "Not octal digits");
    // Three octal digits reach 777, which is 511, so their number alone does not keep the value in
    // a byte. Eight binary digits cannot pass 255, so the message can give its limit in octal.
    if (value > 0xFF)
        return Refused("Out of range: 0 to 377");
    return {{static_cast<std::uint8_t>(value)}, {}};
}

// The prefix must be lower-case letters, since only the text is lowered before comparing.
bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if ((text[i] | 0x20) != prefix[i])
            return false;
    return true;
}

// "nan", or "nan(" and a payload in decimal or after 0x, then ")"; the sign
// already taken off. The payload goes in the fraction below the quiet bit.
template <class Bits>
ParsedValue ParseNaN(std::string_view text, bool negative, int fractionBits, ByteOrder order)
{
    text.remove_prefix(3);
    Bits payload = 0;
    // The fraction's top bit is the quiet bit, which leaves fractionBits - 1 bits to the payload:
    // 22 for a float, so at most 4194303.
    const Bits payloadMax = (Bits{1} << (fractionBits - 1)) - 1;
    if (!text.empty()) {
        if (text.size() < 3 || text.front() != '(' || text.back() != ')')
            return Refused("Not a number");
        std::string_view digits = text.substr(1, text.size() - 2);
        int base = 10;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            base = 16;
            digits.remove_prefix(2);
        }
        const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), payload, base);
        if (digits.empty() || r.ptr != digits.data() + digits.size() ||
            (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
            return Refused("Not a NaN payload");
        if (r.ec != std::errc() || payload > payloadMax) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "NaN payload out of range: 0 to %llu",
                          static_cast<unsigned long long>(payloadMax));
            return Refused(buf);
        }
    }
    const int width = static_cast<int>(sizeof(Bits)) * 8;
    const Bits sign = negative ? Bits{1} << (width - 1) : 0;
    // For a float this is eight ones above 23 fraction bits, 0x7F800000. With the quiet bit
    // 0x400000 and a payload of 5 the value is 0x7FC00005, written 05 00 C0 7F for Little. The
    // parts do not overlap, so or-ing them is enough.
    const Bits exponent = ((Bits{1} << (width - 1 - fractionBits)) - 1) << fractionBits;
    const Bits quiet = Bits{1} << (fractionBits - 1);
    ParsedValue out;
    WriteUnsigned(sign | exponent | quiet | payload, sizeof(Bits), order, out.bytes);
    return out;
}

template <class F>
ParsedValue ParseFloat(std::string_view text, ByteOrder order)
{
    using Bits = std::conditional_t<sizeof(F) == 4, std::uint32_t, std::uint64_t>;
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
        // from_chars would accept a minus here, and --5 would come out as 5.
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return Refused("Not a number");
    }
    // What C++ reads takes a payload but writes the default NaN for it.
    if (StartsWithNoCase(text, "nan"))
        return ParseNaN<Bits>(text, negative, std::numeric_limits<F>::digits - 1, order);
    F value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || r.ptr != text.data() + text.size() ||
        (r.ec != std::errc() && r.ec != std::errc::result_out_of_range))
        return Refused("Not a number");
    if (r.ec == std::errc::result_out_of_range)
        return Refused(sizeof(F) == 4 ? "Out of range for Float32" : "Out of range for Float64");
    ParsedValue out;
    // The sign goes on last, by negation, which also holds for zero: -0 writes the sign bit and no
    // other.
    WriteUnsigned(std::bit_cast<Bits>(negative ? -value : value), sizeof(F), order, out.bytes);
    return out;
}

// One character, or "U+" and its hex code (what the row shows reads back).
ParsedValue ParseCharacter(ValueRow row, std::string_view text, ByteOrder order)
{
    char32_t c = 0;
    std::optional<std::string_view> shownGlyph;
    if (text.size() > 2 && (text[0] == 'U' || text[0] == 'u') && text[1] == '+') {
        std::string_view code = text.substr(2);
        const std::size_t blank = code.find(' ');
        // Only the first blank separates, so for U+0020 the glyph that remains is itself a blank
        // and matches.
        const std::string_view glyph = blank == std::string_view::npos ? std::string_view{} : code.substr(blank + 1);
        code = code.substr(0, blank);
        std::uint32_t value = 0;
        const auto r = std::from_chars(code.data(), code.data() + code.size(), value, 16);
        if (code.empty() || code.size() > 6 || r.ec != std::errc() || r.ptr != code.data() + code.size())
            return Refused("Not a character code");
        c = value;
        if (blank != std::string_view::npos)
            shownGlyph = glyph;
    } else {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        if (text.empty() || DecodeUtf8({bytes, text.size()}, c) != Utf8Status::Ok)
            return Refused("Not one character");
        // Encoding the decoded character again and comparing lengths shows whether anything
        // followed it. For ab the first character takes one byte of two, and the text is refused.
        std::string again;
        AppendUtf8(again, c);
        if (again.size() != text.size())
            return Refused("Not one character");
    }
    // This has to come before the glyph test and the encoding below, since AppendUtf8 and the
    // split into UTF-16 units take only real code points.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return Refused("Not a character");
    // The glyph after the code, as the row shows it, must be that code's.
    if (shownGlyph) {
        std::string expected;
        AppendUtf8(expected, c);
        if (*shownGlyph != expected)
            return Refused("The character after the code is not that code's");
    }
    ParsedValue out;
    if (row == ValueRow::Utf8) {
        std::string encoded;
        AppendUtf8(encoded, c);
        out.bytes.assign(encoded.begin(), encoded.end());
    } else if (c < 0x10000) {
        WriteUnsigned(c, 2, order, out.bytes);
    } else {
        // WriteUnsigned replaces what its vector holds, so the second unit needs a vector of its
        // own. U+1F600 leaves 0xF600 after the subtraction: the top ten bits give D83D and the low
        // ten DE00, written 3D D8 00 DE for Little.
        std::vector<std::uint8_t> low;
        WriteUnsigned(0xD800 + ((c - 0x10000) >> 10), 2, order, out.bytes);
        WriteUnsigned(0xDC00 + ((c - 0x10000) & 0x3FF), 2, order, low);
        out.bytes.insert(out.bytes.end(), low.begin(), low.end());
    }
    return out;
}

} // namespace

const char* RowName(ValueRow row) { return kRows[static_cast<int>(row)].name; }

bool RowEditable(ValueRow row) { return kRows[static_cast<int>(row)].editable; }

void DecodeRows(std::span<const std::uint8_t> b, ByteOrder order, std::optional<SelectionSpan> selection,
                ValueTexts& texts)
{
    auto text = [&texts](ValueRow row) -> std::string& { return texts[static_cast<std::size_t>(row)]; };
    // texts may still hold an earlier call's results, so each row is written anew: those with too
    // few bytes here, the others below. UTF-8 and UTF-16 are left out because their length depends
    // on the data.
    for (int i = 0; i < kValueRowCount; ++i) {
        const auto row = static_cast<ValueRow>(i);
        if (row != ValueRow::Selection && row != ValueRow::Utf8 && row != ValueRow::Utf16 &&
            b.size() < RowWidth(row))
            text(row) = kPastEnd;
    }
    SetSelection(text(ValueRow::Selection), selection);
    SetUtf16(text(ValueRow::Utf16), b, order);
    if (b.empty()) {
        text(ValueRow::Utf8) = kPastEnd;
        return;
    }

    std::string& binary = text(ValueRow::Binary);
    binary.assign(8, '0');
    for (int bit = 0; bit < 8; ++bit)
        if (b[0] >> (7 - bit) & 1)
            binary[static_cast<std::size_t>(bit)] = '1';
    char octal[4];
    std::snprintf(octal, sizeof octal, "%03o", b[0]);
    text(ValueRow::Octal) = octal;
    SetNumber(text(ValueRow::Int8), static_cast<std::int8_t>(b[0]));
    SetNumber(text(ValueRow::UInt8), b[0]);

    char32_t c = 0;
    switch (DecodeUtf8(b, c)) {
    case Utf8Status::Ok: SetCodePoint(text(ValueRow::Utf8), c); break;
    case Utf8Status::Invalid: text(ValueRow::Utf8) = "invalid"; break;
    case Utf8Status::Truncated: text(ValueRow::Utf8) = kPastEnd; break;
    }

    if (b.size() >= 2) {
        const auto v = static_cast<std::uint16_t>(ReadUnsigned(b, 2, order));
        SetNumber(text(ValueRow::Int16), static_cast<std::int16_t>(v));
        SetNumber(text(ValueRow::UInt16), v);
    }
    if (b.size() >= 4) {
        const auto v = static_cast<std::uint32_t>(ReadUnsigned(b, 4, order));
        SetNumber(text(ValueRow::Int32), static_cast<std::int32_t>(v));
        SetNumber(text(ValueRow::UInt32), v);
        SetFloat(text(ValueRow::Float32), std::bit_cast<float>(v));
        SetUnixTime(text(ValueRow::UnixTime), static_cast<std::int32_t>(v));
    }
    if (b.size() >= 8) {
        const std::uint64_t v = ReadUnsigned(b, 8, order);
        SetNumber(text(ValueRow::Int64), static_cast<std::int64_t>(v));
        SetNumber(text(ValueRow::UInt64), v);
        SetFloat(text(ValueRow::Float64), std::bit_cast<double>(v));
    }
}

// The default takes the eight integer rows, so a row added to the enum without a case of its own
// would be parsed as an unsigned one-byte integer.
ParsedValue ParseRow(ValueRow row, std::string_view text, ByteOrder order)
{
    switch (row) {
    case ValueRow::Binary: return ParseDigits(text, 2, 8);
    case ValueRow::Octal: return ParseDigits(text, 8, 3);
    case ValueRow::Float32: return ParseFloat<float>(text, order);
    case ValueRow::Float64: return ParseFloat<double>(text, order);
    case ValueRow::Utf8: case ValueRow::Utf16: return ParseCharacter(row, text, order);
    case ValueRow::UnixTime: case ValueRow::Selection: return Refused("This row cannot be written");
    default: return ParseInteger(row, text, order);
    }
}
