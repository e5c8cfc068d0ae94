// SPDX-License-Identifier: GPL-3.0-or-later
#include "values/ValueRows.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks both directions between the bytes at a caret and the text of each value row: integers,
// floats, a time, characters, bit patterns and the selection. Bytes and Decode turn spaced hex
// into the row texts, which are compared with kDecodeCases. ParseRow goes the other way and is
// compared with kParseCases, where a null entry means that the text must be refused. The last test
// joins the two: it decodes random bytes, types each shown value back in and expects the bytes it
// came from.
std::vector<std::uint8_t> Bytes(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    std::istringstream in(hex);
    // Must be a wider integer than a byte: extracting into a std::uint8_t would read the single
    // character '4' from "41" instead of the number 0x41.
    unsigned b = 0;
    // Each token becomes one byte, so the bytes have to be separated by blanks: "41 00" gives two
    // bytes, while "4100" would be read as one number and cut down to 00. An empty string ends the
    // loop at once and gives an empty vector.
    while (in >> std::hex >> b)
        bytes.push_back(static_cast<std::uint8_t>(b));
    return bytes;
}

// Writes bytes in the spelling the case tables use: two upper-case digits each, one blank between
// them, none at the ends. The tests compare these texts as strings, so a change of case or spacing
// here would break every match with kParseCases.
std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    // Room for the longest piece, a blank and two digits such as " FF", plus the terminating zero.
    char buf[4];
    for (std::uint8_t b : bytes) {
        // The text is empty only before the first byte, which therefore gets no leading blank.
        std::snprintf(buf, sizeof buf, text.empty() ? "%02X" : " %02X", b);
        text += buf;
    }
    return text;
}

// Takes all bytes from the caret to the end of the document and passes on no more than
// kValueBytesNeeded of them. Shorter input stays short: a single byte reaches DecodeRows as a span
// of length 1, which is how the rows can tell that a wider value runs past the end. Without a
// third argument nothing is selected.
ValueTexts Decode(const std::vector<std::uint8_t>& bytes, ByteOrder order,
                  std::optional<SelectionSpan> selection = std::nullopt)
{
    ValueTexts texts;
    DecodeRows({bytes.data(), std::min(bytes.size(), kValueBytesNeeded)}, order, selection, texts);
    return texts;
}

// The enumerator's number is the index into the texts. The result refers into texts, so the
// ValueTexts must be kept in a variable for as long as the string is used.
const std::string& Text(const ValueTexts& texts, ValueRow row) { return texts[static_cast<std::size_t>(row)]; }

// One row's expected text for one run of bytes. The eight-byte runs appear in both byte orders, so
// a wrong swap shows up: 01 00 00 00 is 1 in little endian, but 256 as a big-endian Int16 and
// 16777216 as a big-endian Int32. Each row reads from the first byte and ignores what it does not
// need.
struct DecodeCase {
    const char* bytes;  // from the caret to the end of the document
    // The Binary, Octal, Int8, UInt8 and Utf8 cases are listed with Little only, since byte order
    // does not change how single bytes or UTF-8 are read.
    ByteOrder order;
    ValueRow row;
    // For characters this is the code followed by the character, though U+000A stands alone. A
    // dash differs from "invalid": E2 82 is the start of a three-byte sequence cut off by the end
    // of the document, while C0 80 can never become a character. In the same way 3D D8 in little
    // endian is the first half of a surrogate pair with nothing after it, but 00 D8 followed by 41
    // 00 is a lone surrogate.
    const char* text;
};

// Expected texts written down with Python: struct.unpack for the numbers,
// datetime for the times, bytes.decode for the characters; a float's text is
// the fewest significant digits (of those, the nearest to the value, by
// decimal.Decimal) that struct.pack turns back into the same bits, in the
// shorter of fixed and exponent form (an integer's exact digits when they
// are as short).
const DecodeCase kDecodeCases[] = {
    {"FE FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::Int16, "-2"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::UInt16, "65534"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::Int32, "-2"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::UInt32, "4294967294"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::Int64, "-2"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::UInt64, "18446744073709551614"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::Float32, "NaN"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::Float64, "NaN"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::UnixTime, "1969-12-31T23:59:58Z"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::Int16, "-257"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::UInt16, "65279"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::Int32, "-16777217"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::UInt32, "4278190079"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::Int64, "-72057594037927937"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::UInt64, "18374686479671623679"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::Float32, "-1.7014117e+38"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::Float64, "-5.486124068793688e+303"},
    {"FE FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::UnixTime, "1969-06-20T19:39:43Z"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Little, ValueRow::Int16, "0"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Little, ValueRow::UInt16, "0"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Little, ValueRow::Int32, "2139095040"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Little, ValueRow::UInt32, "2139095040"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Little, ValueRow::Int64, "9218868439366500352"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Little, ValueRow::UInt64, "9218868439366500352"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Little, ValueRow::Float32, "Infinity"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Little, ValueRow::Float64, "NaN"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Little, ValueRow::UnixTime, "2037-10-14T01:04:00Z"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Big, ValueRow::Int16, "0"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Big, ValueRow::UInt16, "0"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Big, ValueRow::Int32, "32895"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Big, ValueRow::UInt32, "32895"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Big, ValueRow::Int64, "141282949263487"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Big, ValueRow::UInt64, "141282949263487"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Big, ValueRow::Float32, "4.6096e-41"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Big, ValueRow::Float64, "6.9803051574221e-310"},
    {"00 00 80 7F 00 00 F0 7F", ByteOrder::Big, ValueRow::UnixTime, "1970-01-01T09:08:15Z"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Little, ValueRow::Int16, "0"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Little, ValueRow::UInt16, "0"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Little, ValueRow::Int32, "2143289344"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Little, ValueRow::UInt32, "2143289344"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Little, ValueRow::Int64, "2143289344"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Little, ValueRow::UInt64, "2143289344"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Little, ValueRow::Float32, "NaN"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Little, ValueRow::Float64, "1.058925634e-314"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Little, ValueRow::UnixTime, "2037-12-01T14:09:04Z"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Big, ValueRow::Int16, "0"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Big, ValueRow::UInt16, "0"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Big, ValueRow::Int32, "49279"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Big, ValueRow::UInt32, "49279"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Big, ValueRow::Int64, "211651693379584"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Big, ValueRow::UInt64, "211651693379584"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Big, ValueRow::Float32, "6.9055e-41"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Big, ValueRow::Float64, "1.045698305829777e-309"},
    {"00 00 C0 7F 00 00 00 00", ByteOrder::Big, ValueRow::UnixTime, "1970-01-01T13:41:19Z"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Little, ValueRow::Int16, "0"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Little, ValueRow::UInt16, "0"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Little, ValueRow::Int32, "-2147483648"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Little, ValueRow::UInt32, "2147483648"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Little, ValueRow::Int64, "-9223372034707292160"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Little, ValueRow::UInt64, "9223372039002259456"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Little, ValueRow::Float32, "-0"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Little, ValueRow::Float64, "-1.0609978955e-314"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Little, ValueRow::UnixTime, "1901-12-13T20:45:52Z"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Big, ValueRow::Int16, "0"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Big, ValueRow::UInt16, "0"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Big, ValueRow::Int32, "128"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Big, ValueRow::UInt32, "128"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Big, ValueRow::Int64, "549755814016"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Big, ValueRow::UInt64, "549755814016"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Big, ValueRow::Float32, "1.8e-43"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Big, ValueRow::Float64, "2.71615461307e-312"},
    {"00 00 00 80 00 00 00 80", ByteOrder::Big, ValueRow::UnixTime, "1970-01-01T00:02:08Z"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Int16, "1"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::UInt16, "1"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Int32, "1"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::UInt32, "1"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Int64, "1"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::UInt64, "1"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Float32, "1e-45"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Float64, "5e-324"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::UnixTime, "1970-01-01T00:00:01Z"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Int16, "256"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::UInt16, "256"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Int32, "16777216"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::UInt32, "16777216"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Int64, "72057594037927936"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::UInt64, "72057594037927936"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Float32, "2.3509887e-38"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Float64, "7.291122019556398e-304"},
    {"01 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::UnixTime, "1970-07-14T04:20:16Z"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Int16, "128"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::UInt16, "128"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Int32, "128"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::UInt32, "128"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Int64, "128"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::UInt64, "128"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Float32, "1.8e-43"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Float64, "6.3e-322"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Little, ValueRow::UnixTime, "1970-01-01T00:02:08Z"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Int16, "-32768"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::UInt16, "32768"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Int32, "-2147483648"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::UInt32, "2147483648"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Int64, "-9223372036854775808"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::UInt64, "9223372036854775808"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Float32, "-0"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Float64, "-0"},
    {"80 00 00 00 00 00 00 00", ByteOrder::Big, ValueRow::UnixTime, "1901-12-13T20:45:52Z"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::Int16, "-129"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::UInt16, "65407"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::Int32, "-129"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::UInt32, "4294967167"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::Int64, "-129"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::UInt64, "18446744073709551487"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::Float32, "NaN"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::Float64, "NaN"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Little, ValueRow::UnixTime, "1969-12-31T23:57:51Z"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::Int16, "32767"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::UInt16, "32767"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::Int32, "2147483647"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::UInt32, "2147483647"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::Int64, "9223372036854775807"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::UInt64, "9223372036854775807"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::Float32, "NaN"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::Float64, "NaN"},
    {"7F FF FF FF FF FF FF FF", ByteOrder::Big, ValueRow::UnixTime, "2038-01-19T03:14:07Z"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Int16, "-4033"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Little, ValueRow::UInt16, "61503"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Int32, "61503"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Little, ValueRow::UInt32, "61503"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Int64, "61503"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Little, ValueRow::UInt64, "61503"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Float32, "8.6184e-41"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Little, ValueRow::Float64, "3.03865e-319"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Little, ValueRow::UnixTime, "1970-01-01T17:05:03Z"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Int16, "16368"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Big, ValueRow::UInt16, "16368"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Int32, "1072693248"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Big, ValueRow::UInt32, "1072693248"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Int64, "4607182418800017408"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Big, ValueRow::UInt64, "4607182418800017408"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Float32, "1.875"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Big, ValueRow::Float64, "1"},
    {"3F F0 00 00 00 00 00 00", ByteOrder::Big, ValueRow::UnixTime, "2003-12-29T10:20:48Z"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Little, ValueRow::Int16, "-13107"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Little, ValueRow::UInt16, "52429"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Little, ValueRow::Int32, "1036831949"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Little, ValueRow::UInt32, "1036831949"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Little, ValueRow::Int64, "-7378697626729001779"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Little, ValueRow::UInt64, "11068046446980549837"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Little, ValueRow::Float32, "0.1"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Little, ValueRow::Float64, "-2.353438268002273e-185"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Little, ValueRow::UnixTime, "2002-11-09T08:52:29Z"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Big, ValueRow::Int16, "-12852"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Big, ValueRow::UInt16, "52684"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Big, ValueRow::Int32, "-842216387"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Big, ValueRow::UInt32, "3452750909"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Big, ValueRow::Int64, "-3617291835726521959"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Big, ValueRow::UInt64, "14829452237983029657"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Big, ValueRow::Float32, "-429492128"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Big, ValueRow::Float64, "-6.065527785607221e+66"},
    {"CD CC CC 3D 9A 99 99 99", ByteOrder::Big, ValueRow::UnixTime, "1943-04-25T03:00:13Z"},
    {"41", ByteOrder::Little, ValueRow::Utf8, "U+0041 A"},
    {"0A", ByteOrder::Little, ValueRow::Utf8, "U+000A"},
    {"C3 A9", ByteOrder::Little, ValueRow::Utf8, "U+00E9 é"},
    {"E2 82 AC", ByteOrder::Little, ValueRow::Utf8, "U+20AC €"},
    {"F0 9F 98 80", ByteOrder::Little, ValueRow::Utf8, "U+1F600 😀"},
    {"C0 80", ByteOrder::Little, ValueRow::Utf8, "invalid"},
    {"ED A0 80", ByteOrder::Little, ValueRow::Utf8, "invalid"},
    {"80 41", ByteOrder::Little, ValueRow::Utf8, "invalid"},
    {"FF", ByteOrder::Little, ValueRow::Utf8, "invalid"},
    {"E2 82", ByteOrder::Little, ValueRow::Utf8, "\u2014"},
    {"F4 90 80 80", ByteOrder::Little, ValueRow::Utf8, "invalid"},
    {"3D D8 00 DE", ByteOrder::Little, ValueRow::Utf16, "U+1F600 😀"},
    {"3D D8 00 DE", ByteOrder::Big, ValueRow::Utf16, "U+3DD8 㷘"},
    {"00 D8 41 00", ByteOrder::Little, ValueRow::Utf16, "U+D800 (lone surrogate)"},
    {"00 D8 41 00", ByteOrder::Big, ValueRow::Utf16, "U+00D8 Ø"},
    {"00 DC", ByteOrder::Little, ValueRow::Utf16, "U+DC00 (lone surrogate)"},
    {"00 DC", ByteOrder::Big, ValueRow::Utf16, "U+00DC Ü"},
    {"3D D8", ByteOrder::Little, ValueRow::Utf16, "\u2014"},
    {"3D D8", ByteOrder::Big, ValueRow::Utf16, "U+3DD8 㷘"},
    {"41 00", ByteOrder::Little, ValueRow::Utf16, "U+0041 A"},
    {"41 00", ByteOrder::Big, ValueRow::Utf16, "U+4100 䄀"},
    {"4F", ByteOrder::Little, ValueRow::Binary, "01001111"},
    {"4F", ByteOrder::Little, ValueRow::Octal, "117"},
    {"4F", ByteOrder::Little, ValueRow::Int8, "79"},
    {"4F", ByteOrder::Little, ValueRow::UInt8, "79"},
    {"80", ByteOrder::Little, ValueRow::Binary, "10000000"},
    {"80", ByteOrder::Little, ValueRow::Octal, "200"},
    {"80", ByteOrder::Little, ValueRow::Int8, "-128"},
    {"80", ByteOrder::Little, ValueRow::UInt8, "128"},
    {"FF", ByteOrder::Little, ValueRow::Binary, "11111111"},
    {"FF", ByteOrder::Little, ValueRow::Octal, "377"},
    {"FF", ByteOrder::Little, ValueRow::Int8, "-1"},
    {"FF", ByteOrder::Little, ValueRow::UInt8, "255"},
};

// Float rows take the bits as IEEE 754 numbers: 3F F0 00 00 in big endian has the exponent of 1
// and a fraction of 0.875, hence 1.875, while all eight bytes as a Float64 give exactly 1. The
// UnixTime row counts signed 32-bit seconds from 1970: FE FF FF FF in little endian is -2, which
// is 23:59:58 on the last day of 1969.
TEST(DecodeRows, ShowsEachRowAsAnIndependentDecoderReadsIt)
{
    for (const DecodeCase& c : kDecodeCases) {
        // Each case decodes all rows but looks at one, so a failure names the single row, bytes
        // and order that went wrong.
        const ValueTexts texts = Decode(Bytes(c.bytes), c.order);
        EXPECT_EQ(Text(texts, c.row), c.text)
            << RowName(c.row) << " of " << c.bytes << (c.order == ByteOrder::Big ? " big" : " little") << " endian";
    }
}

// Walks the boundary at the end of the document: a value whose last byte is the document's last
// byte is still shown, and one that needs a single byte more gives kPastEnd instead of a number
// made from missing bytes.
TEST(DecodeRows, RowsPastTheEndShowADash)
{
    const ValueTexts last = Decode(Bytes("41"), ByteOrder::Little);
    EXPECT_EQ(Text(last, ValueRow::UInt8), "65") << "a value at the last byte";
    // Utf8 is not in this list because 41 is a whole character on its own, whereas UTF-16 needs at
    // least two bytes.
    for (ValueRow row : {ValueRow::Int16, ValueRow::UInt32, ValueRow::Float32, ValueRow::Int64, ValueRow::Float64,
                         ValueRow::Utf16, ValueRow::UnixTime})
        EXPECT_EQ(Text(last, row), kPastEnd) << RowName(row);
    // Seven bytes are one short of a 64-bit value but enough for a 32-bit one: 01 02 03 04 in big
    // endian is 16777216 + 131072 + 768 + 4 = 16909060.
    const ValueTexts seven = Decode(Bytes("01 02 03 04 05 06 07"), ByteOrder::Big);
    EXPECT_EQ(Text(seven, ValueRow::UInt32), "16909060");
    EXPECT_EQ(Text(seven, ValueRow::UInt64), kPastEnd);

    // The caret at the very end of the document leaves no bytes at all, so even the one-byte rows
    // show the dash. The selection does not come from the bytes and says "none" instead.
    const ValueTexts empty = Decode({}, ByteOrder::Little);
    // Going by number up to kValueRowCount, and not by a written list, also covers a row added
    // later, as long as the enumerators run from 0 without gaps.
    for (int i = 0; i < kValueRowCount; ++i) {
        const auto row = static_cast<ValueRow>(i);
        EXPECT_EQ(Text(empty, row), row == ValueRow::Selection ? "none" : kPastEnd) << RowName(row);
    }
}

TEST(DecodeRows, SelectionGivesStartAndLengthInDecimalAndHex)
{
    // The row prints the span as it is given and does not check it against the bytes: one byte is
    // passed while the length is the largest signed 32-bit number. Adding 16 to that length would
    // not fit in 32 signed bits.
    const ValueTexts texts = Decode(Bytes("00"), ByteOrder::Little, SelectionSpan{16, 2147483647});
    EXPECT_EQ(Text(texts, ValueRow::Selection), "start 16 (0x10), length 2147483647 (0x7FFFFFFF)");
}

// One typed text and the bytes it must give. A hex number is a value with a sign, not a bit
// pattern: as an Int16 "-0x8000" is -32768 and gives 80 00, while "+0x8000" is 32768 and is
// refused. Blanks around a number are dropped, as in " 12 ", but in a character row a lone blank
// is itself the character and gives 20.
struct ParseCase {
    ValueRow row;
    ByteOrder order;
    // In the float rows "0x10" is refused, although integer rows take such a prefix, and a number
    // too large for the type is refused instead of becoming infinity: 1e39 for Float32, 1e309 for
    // Float64. The smallest denormals, 1e-45 and 5e-324, are accepted and give a lone 1 bit.
    const char* text;
    const char* bytes;  // nullptr: refused
};

// Expected bytes from Python's struct.pack and str.encode.
const ParseCase kParseCases[] = {
    {ValueRow::Int32, ByteOrder::Little, "-2", "FE FF FF FF"},
    {ValueRow::Int32, ByteOrder::Big, "-2", "FF FF FF FE"},
    {ValueRow::Int16, ByteOrder::Little, " 12 ", "0C 00"},
    {ValueRow::Int16, ByteOrder::Big, "0x7fff", "7F FF"},
    {ValueRow::Int16, ByteOrder::Big, "+0x8000", nullptr},
    {ValueRow::Int16, ByteOrder::Big, "-0x8000", "80 00"},
    {ValueRow::Int8, ByteOrder::Little, "-128", "80"},
    {ValueRow::Int8, ByteOrder::Little, "128", nullptr},
    {ValueRow::Int8, ByteOrder::Little, "-129", nullptr},
    {ValueRow::UInt8, ByteOrder::Little, "0xFF", "FF"},
    {ValueRow::UInt8, ByteOrder::Little, "-1", nullptr},
    {ValueRow::UInt16, ByteOrder::Little, "65536", nullptr},
    {ValueRow::Int64, ByteOrder::Big, "-9223372036854775808", "80 00 00 00 00 00 00 00"},
    {ValueRow::Int64, ByteOrder::Big, "9223372036854775808", nullptr},
    {ValueRow::UInt64, ByteOrder::Little, "18446744073709551615", "FF FF FF FF FF FF FF FF"},
    {ValueRow::UInt64, ByteOrder::Little, "18446744073709551616", nullptr},
    {ValueRow::UInt32, ByteOrder::Little, "1.5", nullptr},
    {ValueRow::UInt32, ByteOrder::Little, "", nullptr},
    {ValueRow::UInt32, ByteOrder::Little, "12abc", nullptr},
    {ValueRow::UInt32, ByteOrder::Little, "0x", nullptr},
    {ValueRow::Float32, ByteOrder::Little, "0.1", "CD CC CC 3D"},
    {ValueRow::Float32, ByteOrder::Little, "-0", "00 00 00 80"},
    {ValueRow::Float32, ByteOrder::Little, "nan", "00 00 C0 7F"},
    {ValueRow::Float32, ByteOrder::Little, "-NaN", "00 00 C0 FF"},
    {ValueRow::Float32, ByteOrder::Little, "nan(123)", "7B 00 C0 7F"},
    {ValueRow::Float32, ByteOrder::Little, "nan(0x3fffff)", "FF FF FF 7F"},
    {ValueRow::Float32, ByteOrder::Little, "nan(4194304)", nullptr},
    {ValueRow::Float32, ByteOrder::Little, "nan(abc)", nullptr},
    {ValueRow::Float32, ByteOrder::Little, "nan()", nullptr},
    {ValueRow::Float32, ByteOrder::Little, "nanx", nullptr},
    {ValueRow::Float32, ByteOrder::Little, "-1.5", "00 00 C0 BF"},
    {ValueRow::Float32, ByteOrder::Little, "--1", nullptr},
    {ValueRow::Float32, ByteOrder::Little, "+-1", nullptr},
    {ValueRow::Float64, ByteOrder::Big, "nan(1)", "7F F8 00 00 00 00 00 01"},
    {ValueRow::Float64, ByteOrder::Big, "-nan(0x7ffffffffffff)", "FF FF FF FF FF FF FF FF"},
    {ValueRow::Float64, ByteOrder::Big, "nan(0x8000000000000)", nullptr},
    {ValueRow::Float32, ByteOrder::Big, "-Infinity", "FF 80 00 00"},
    {ValueRow::Float32, ByteOrder::Little, "1e-45", "01 00 00 00"},
    {ValueRow::Float32, ByteOrder::Little, "1e39", nullptr},
    {ValueRow::Float32, ByteOrder::Little, "0x10", nullptr},
    {ValueRow::Float64, ByteOrder::Big, "+1", "3F F0 00 00 00 00 00 00"},
    {ValueRow::Float64, ByteOrder::Little, "5e-324", "01 00 00 00 00 00 00 00"},
    {ValueRow::Float64, ByteOrder::Little, "1e309", nullptr},
    {ValueRow::Binary, ByteOrder::Little, "101", "05"},
    {ValueRow::Binary, ByteOrder::Little, "11111111", "FF"},
    {ValueRow::Binary, ByteOrder::Little, "111111111", nullptr},
    {ValueRow::Binary, ByteOrder::Little, "102", nullptr},
    {ValueRow::Octal, ByteOrder::Little, "377", "FF"},
    {ValueRow::Octal, ByteOrder::Little, "400", nullptr},
    {ValueRow::Octal, ByteOrder::Little, "8", nullptr},
    {ValueRow::Utf8, ByteOrder::Little, "\u00e9", "C3 A9"},
    {ValueRow::Utf8, ByteOrder::Little, " ", "20"},
    {ValueRow::Utf8, ByteOrder::Little, "U+20AC \u20ac", "E2 82 AC"},
    {ValueRow::Utf8, ByteOrder::Little, "u+1f600", "F0 9F 98 80"},
    {ValueRow::Utf8, ByteOrder::Little, "U+0041 A", "41"},
    {ValueRow::Utf8, ByteOrder::Little, "U+0041", "41"},
    {ValueRow::Utf8, ByteOrder::Little, "U+0041 x", nullptr},
    {ValueRow::Utf8, ByteOrder::Little, "U+0041 ", nullptr},
    {ValueRow::Utf8, ByteOrder::Little, "U+0041 AB", nullptr},
    {ValueRow::Utf8, ByteOrder::Little, "U+D800", nullptr},
    {ValueRow::Utf8, ByteOrder::Little, "U+110000", nullptr},
    {ValueRow::Utf8, ByteOrder::Little, "ab", nullptr},
    {ValueRow::Utf8, ByteOrder::Little, "", nullptr},
    {ValueRow::Utf8, ByteOrder::Little, "\xff", nullptr},
    {ValueRow::Utf16, ByteOrder::Little, "\U0001F600", "3D D8 00 DE"},
    {ValueRow::Utf16, ByteOrder::Big, "U+1F600", "D8 3D DE 00"},
    {ValueRow::Utf16, ByteOrder::Big, "A", "00 41"},
    {ValueRow::Utf16, ByteOrder::Big, "U+1F600 \U0001F600", "D8 3D DE 00"},
    {ValueRow::Utf16, ByteOrder::Little, "U+0041 x", nullptr},
    {ValueRow::Utf16, ByteOrder::Little, "U+DC00 (lone surrogate)", nullptr},
};

// A typed NaN may carry a payload, which goes into the bits below the quiet bit. For Float32 that
// is 7FC00000 plus the number: 123 is 7B and gives 7FC0007B, 0x3fffff fills all 22 bits and gives
// 7FFFFFFF, and 4194304 would need the quiet bit itself, so it is refused. A minus sign sets the
// top bit, as in 00 00 C0 FF.
TEST(ParseRow, GivesTheBytesOfAValueOrRefusesIt)
{
    for (const ParseCase& c : kParseCases) {
        // Character rows accept the form they show, a code with its character after it, as well as
        // either part alone. When both are typed they have to agree: "U+0041 A" gives 41, while
        // "U+0041 x", "U+0041 AB" and a trailing blank are refused. A surrogate code or one above
        // U+10FFFF is refused too.
        const ParsedValue v = ParseRow(c.row, c.text, c.order);
        const std::string where = std::string(RowName(c.row)) + " \"" + c.text + "\"";
        if (c.bytes) {
            // An empty error is the sign of success, so it is checked before the bytes are
            // compared.
            EXPECT_EQ(v.error, "") << where;
            EXPECT_EQ(Hex(v.bytes), c.bytes) << where;
        } else {
            // Any message will do here; the wording of some of them is pinned down by the next
            // test.
            EXPECT_NE(v.error, "") << where;
            // A refused text must leave no bytes behind, so that a half-parsed value can never be
            // taken for a result.
            EXPECT_TRUE(v.bytes.empty()) << where;
        }
    }
}

// The limits in the message belong to the row and not to the parser: 200 would fit a UInt8 but is
// out of range for an Int8.
TEST(ParseRow, RangeMessageNamesTheRowsLimits)
{
    EXPECT_EQ(ParseRow(ValueRow::Int8, "200", ByteOrder::Little).error, "Out of range: -128 to 127");
    // One below the smallest 64-bit number. The parser has to notice that it cannot hold the value
    // and still report a range error, not a wrapped number.
    EXPECT_EQ(ParseRow(ValueRow::Int64, "-9223372036854775809", ByteOrder::Little).error,
              "Out of range: -9223372036854775808 to 9223372036854775807");
    // A minus sign in an unsigned row counts as a number out of range, not as text that cannot be
    // read.
    EXPECT_EQ(ParseRow(ValueRow::UInt16, "-1", ByteOrder::Little).error, "Out of range: 0 to 65535");
    // 4194303 is 2 to the power 22, minus 1: the largest payload that fits below a Float32's quiet
    // bit.
    EXPECT_EQ(ParseRow(ValueRow::Float32, "nan(4194304)", ByteOrder::Little).error,
              "NaN payload out of range: 0 to 4194303");
    // Here both parts are readable and only disagree, so the message speaks of the mismatch and
    // not of a range.
    EXPECT_EQ(ParseRow(ValueRow::Utf16, "U+0041 x", ByteOrder::Little).error,
              "The character after the code is not that code's");
}

// What a row shows, typed back, writes the bytes it was read from: floats
// keep every bit (NaNs aside, which show as one text), characters their code.
TEST(ParseRow, ShownTextReadsBackToTheSameBytes)
{
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937_64 random(29);
    // UnixTime and Selection are not in this list, so the test makes no statement about typing
    // those back.
    const ValueRow rows[] = {ValueRow::Binary, ValueRow::Octal, ValueRow::Int8, ValueRow::UInt8, ValueRow::Int16,
                             ValueRow::UInt16, ValueRow::Int32, ValueRow::UInt32, ValueRow::Int64, ValueRow::UInt64,
                             ValueRow::Float32, ValueRow::Float64, ValueRow::Utf8, ValueRow::Utf16};
    // Runs parallel to rows: entry r is the number of bytes row r reads, so both lists must be
    // changed together. 0 marks the character rows, whose length depends on the character: one to
    // four bytes in UTF-8, two or four in UTF-16.
    const std::size_t widths[] = {1, 1, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 0, 0};
    for (int round = 0; round < 20000; ++round) {
        std::vector<std::uint8_t> bytes(8);
        const std::uint64_t word = random();
        // Splits the word by shifting, lowest byte first, so the bytes do not depend on the byte
        // order of the machine that runs the test.
        for (std::size_t i = 0; i < 8; ++i)
            bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
        // Small numbers and denormals too, not only wide random ones.
        if (round % 3 == 1)
            std::fill(bytes.begin() + 2, bytes.end(), std::uint8_t{0});
        // Leaves only the last three bytes random. Read as big endian they make 64-bit integers
        // below 2 to the power 24 and denormal Float64 values; the filling before this one does
        // the like for little endian, where only the first two bytes stay random.
        if (round % 3 == 2)
            std::fill(bytes.begin(), bytes.begin() + 5, std::uint8_t{0});
        // The order changes every round and the filling every third, and 2 and 3 share no factor,
        // so within six rounds each of the three fillings is read in both orders.
        const ByteOrder order = round % 2 ? ByteOrder::Big : ByteOrder::Little;
        const ValueTexts texts = Decode(bytes, order);
        for (std::size_t r = 0; r < std::size(rows); ++r) {
            const std::string& text = Text(texts, rows[r]);
            // These texts do not lead back to one set of bytes. "NaN" is shown for many bit
            // patterns, while typing it gives just one of them, and "invalid" or a lone surrogate
            // names no character to write. The dash needs no check here, because eight bytes are
            // enough for each row in the list.
            if (text == "NaN" || text == "invalid" || text.find("surrogate") != std::string::npos)
                continue;
            const ParsedValue v = ParseRow(rows[r], text, order);
            // Stops the whole test at the first refused text, and prints the source bytes so that
            // the case can be rebuilt by hand.
            ASSERT_EQ(v.error, "") << RowName(rows[r]) << " \"" << text << "\" of " << Hex(bytes);
            // For a character the parsed length decides how much is compared: E2 82 AC at the
            // front shows as U+20AC, parses to three bytes and is held against the first three of
            // the eight.
            const std::size_t width = widths[r] ? widths[r] : v.bytes.size();
            // Rows read from the front, so only the first width bytes count; the rest had no part
            // in the shown text.
            EXPECT_EQ(Hex(v.bytes), Hex({bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(width)}))
                << RowName(rows[r]) << " \"" << text << "\"";
        }
    }
}

} // namespace
