// SPDX-License-Identifier: GPL-3.0-or-later
#include "copyas/HexText.h"
#include "copyas/TextForms.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

// Checks the text forms that bytes can be copied as, and the parser that turns hex text back into
// bytes. MakeTextForm is compared with fixed texts, and TextFormSize must give the same length as
// the text it makes. ParseHexText is tried on the layouts of several tools and on faulty input,
// where it has to name the place of the fault. The last test joins both directions by parsing what
// was made.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
// Counts up from 0 and wraps after 255, so 300 elements end with 43.
std::vector<std::uint8_t> Iota(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), std::uint8_t{0});
    return v;
}

// Expected texts written down from Python's base64.encodebytes, binascii.hexlify
// and bytes.decode("cp1252"), not from this code.
TEST(CopyAs, EachFormGivesTheTextAnotherToolGives)
{
    const auto four = Bytes("\xDE\xAD\xBE\xEF");
    // The length is passed because the text starts with a zero byte and would otherwise be empty.
    // The bytes sit on the borders that matter: 0x1F becomes a dot, 0x20 stays a blank, and 0x81,
    // which has no character in the code page, comes out as U+0081.
    const auto chars = Bytes(std::string_view("\x00\x1F\x20\x41\x7E\x7F\x80\x81\x9F\xA0\xE9\xFF", 12));
    const struct {
        const char* name;
        TextForm form;
        std::vector<std::uint8_t> bytes;
        DumpPlace place;
        std::string text;
    } cases[] = {
        {"hex", TextForm::HexText, four, {}, "DE AD BE EF"},
        {"hex, 16 a line", TextForm::HexText, Iota(20), {},
         "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n10 11 12 13"},
        {"characters", TextForm::Characters, chars, {}, ".. A~\x7F€\u0081Ÿ\u00A0éÿ"},
        {"C, one line", TextForm::CArray, four, {}, "const unsigned char data[4] = { 0xDE, 0xAD, 0xBE, 0xEF };"},
        {"C, 12 a line", TextForm::CArray, Iota(13), {},
         "const unsigned char data[13] = {\n"
         "    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,\n"
         "    0x0C\n"
         "};"},
        {"base64", TextForm::Base64, four, {}, "3q2+7w=="},
        {"base64, no padding", TextForm::Base64, Iota(57), {},
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4"},
        {"base64, lines of 76", TextForm::Base64, Iota(58), {},
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\nOQ=="},
        {"escaped", TextForm::Escaped, four, {}, "\\xDE\\xAD\\xBE\\xEF"},
        {"dump, one line", TextForm::HexDump, four, {0, 8}, "00000000  DE AD BE EF               Þ\u00AD¾ï"},
        {"dump, across lines", TextForm::HexDump, Bytes(std::string_view("ABCDEFGHIJ\x00\x80", 12)), {0x1E, 16},
         "00000010                                            41 42                 AB\n"
         "00000020  43 44 45 46 47 48 49 4A 00 80                     CDEFGHIJ.€"},
        {"dump, inside a line", TextForm::HexDump, Bytes("xyz"), {5, 4}, "00000004     78 79 7A    xyz"},
        {"dump past 4 GiB, offsets of 9 digits", TextForm::HexDump, Bytes("xyz"), {0x300000005, 4, 9},
         "300000004     78 79 7A    xyz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeTextForm(c.form, c.bytes, c.place), c.text) << c.name;
        // The size counts UTF-8 bytes, not characters, so a euro sign adds three.
        EXPECT_EQ(TextFormSize(c.form, c.bytes, c.place), c.text.size()) << c.name;
    }
}

TEST(CopyAs, SizeIsKnownWithoutMakingTheText)
{
    // The sizes lie on both sides of the line breaks: 12 and 24 for the C array, 57 and 114 for
    // base64. A size that forgets or adds one line break shows up there.
    for (const std::size_t n : {1u, 2u, 3u, 11u, 12u, 13u, 24u, 25u, 56u, 57u, 58u, 114u, 115u, 300u}) {
        const auto bytes = Iota(n);
        // The offsets cover a dump that starts at the beginning of a line, as 15 does with 3 bytes
        // a line, and one that starts inside it, as 7 does with 16.
        for (const TextForm form : {TextForm::HexText, TextForm::Characters, TextForm::CArray, TextForm::Base64,
                                    TextForm::Escaped, TextForm::HexDump})
            for (const DumpPlace place : {DumpPlace{0, 16}, DumpPlace{7, 16}, DumpPlace{15, 3}})
                EXPECT_EQ(TextFormSize(form, bytes, place), MakeTextForm(form, bytes, place).size())
                    << n << " bytes, form " << static_cast<int>(form) << ", offset " << place.offset;
    }
}

// The dumps as xxd and hexdump -C print a 22-byte file.
constexpr const char* kElf = "\x7F" "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00>|AB";

TEST(HexText, AcceptsPairsEscapesAndTheDumpsOfOtherTools)
{
    // The data contains zeros, so its length has to be given. Its literal is split after \x7F
    // because the E of ELF would be read as another hex digit.
    const std::string elf(kElf, 22);
    // The parser has to tell offsets and character columns from data. Eight digits alone are four
    // bytes, but before a row of pairs they are an offset, and the closing offset of hexdump adds
    // nothing. The hardest row is the dump whose character column reads 00 00 and a bar: these
    // must not be added to its eight bytes.
    const struct {
        const char* name;
        const char* text;
        std::string bytes;
    } cases[] = {
        {"blanks", "DE AD BE EF", "\xDE\xAD\xBE\xEF"},
        {"run together, lower case", "deadbeef", "\xDE\xAD\xBE\xEF"},
        {"commas, tabs, line breaks", "DE,AD\tBE\r\nEF\n", "\xDE\xAD\xBE\xEF"},
        {"0x prefixes", "0xDE, 0xad,0XBE , 0xEF", "\xDE\xAD\xBE\xEF"},
        {"escapes", "\\xDE\\xAD\\xbe\\xef", "\xDE\xAD\xBE\xEF"},
        {"a lone run of eight digits is bytes", "DEADBEEF", "\xDE\xAD\xBE\xEF"},
        {"xxd -p", "7f454c4602010100000000000000000003003e7c4142", elf},
        {"xxd",
         "00000000: 7f45 4c46 0201 0100 0000 0000 0000 0000  .ELF............\n"
         "00000010: 0300 3e7c 4142                           ..>|AB\n",
         elf},
        {"hexdump -C",
         "00000000  7f 45 4c 46 02 01 01 00  00 00 00 00 00 00 00 00  |.ELF............|\n"
         "00000010  03 00 3e 7c 41 42                                 |..>|AB|\n"
         "00000016\n",
         elf},
        {"this program's dump, hex-looking characters skipped",
         "00000010                                            41 42                 AB\n"
         "00000020  43 44 45 46 47 48 49 4A 00 80 DE AD BE EF         CDEFGHIJ.€Þ\u00AD¾ï",
         std::string("ABCDEFGHIJ\x00\x80\xDE\xAD\xBE\xEF", 16)},
        {"this program's dump, characters that look like hexdump's",
         "00000000  30 30 20 30 30 20 20 7C   00 00  |", "00 00  |"},
        {"xxd -i's values", "  0x7f, 0x45, 0x4c,\n  0x46", "\x7F" "ELF"},
    };
    for (const auto& c : cases) {
        const HexTextBytes got = ParseHexText(c.text);
        EXPECT_FALSE(got.error) << c.name;
        EXPECT_EQ(std::string(got.bytes.begin(), got.bytes.end()), c.bytes) << c.name;
    }
}

TEST(HexText, RefusesNamingTheFirstOffendingCharacter)
{
    using Kind = HexTextError::Kind;
    // Lines and columns count from 1, and columns count characters, not bytes. An odd run is
    // reported at its last digit: in DE ADB EF that is the B in column 6. When there is nothing to
    // read, no character is at fault, so the character and the position are all zero.
    const struct {
        const char* name;
        const char* text;
        Kind kind;
        char32_t character;
        int line, column;
    } cases[] = {
        {"another letter", "DE AD BG EF", Kind::Character, U'G', 1, 8},
        {"odd run", "DE ADB EF", Kind::OddDigits, U'B', 1, 6},
        {"odd at the end", "DE\nA", Kind::OddDigits, U'A', 2, 1},
        {"odd before an escape", "\\xA\\xBC", Kind::OddDigits, U'A', 1, 3},
        {"column counts characters", "\u00E9\u00E9 DE \u20AC", Kind::Character, U'\u00E9', 1, 1},
        {"after wide characters", "DE  \u00A0", Kind::Character, U'\u00A0', 1, 5},
        {"a brace", "{ 0xDE }", Kind::Character, U'{', 1, 1},
        {"a repeat mark of hexdump", "00000000  00 00  |..|\n*\n", Kind::Character, U'*', 2, 1},
        {"0x inside a run", "DE0xAD", Kind::Character, U'x', 1, 4},
        {"empty", "", Kind::NoBytes, 0, 0, 0},
        {"separators only", " ,\n\t", Kind::NoBytes, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const HexTextBytes got = ParseHexText(c.text);
        // The error is dereferenced below, so the test must stop here if there is none.
        ASSERT_TRUE(got.error) << c.name;
        // A refusal hands back no partial result: DE and AD before the wrong G are dropped as
        // well.
        EXPECT_TRUE(got.bytes.empty()) << c.name;
        EXPECT_EQ(got.error->kind, c.kind) << c.name;
        EXPECT_EQ(got.error->character, c.character) << c.name;
        EXPECT_EQ(got.error->line, c.line) << c.name;
        EXPECT_EQ(got.error->column, c.column) << c.name;
    }
}

TEST(HexText, ReadsBackWhatHexTextAndTheDumpGive)
{
    // All 256 values are used, so the character column of the dump holds digits, letters, blanks
    // and bars that the parser must not take for data.
    const auto bytes = Iota(256);
    for (const TextForm form : {TextForm::HexText, TextForm::Escaped, TextForm::HexDump}) {
        // Two of the places start inside a line: offset 13 leaves room for three bytes on the
        // first line of 16, offset 3 for two on a line of 5.
        for (const DumpPlace place : {DumpPlace{0, 16}, DumpPlace{13, 16}, DumpPlace{3, 5}}) {
            const HexTextBytes got = ParseHexText(MakeTextForm(form, bytes, place));
            EXPECT_FALSE(got.error) << static_cast<int>(form);
            EXPECT_EQ(got.bytes, bytes) << static_cast<int>(form) << " at " << place.offset;
        }
    }
}

} // namespace
