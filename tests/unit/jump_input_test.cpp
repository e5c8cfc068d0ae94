// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/JumpInput.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Tables of typed text check the two steps of the jump field: AcceptedJumpLength tells how much of
// the text from its start may stay, and ParseJumpOffset turns that part into an offset. Nothing
// after the first character refused is kept, so "0x1G2" gives "0x1", and only a small x marks hex.
TEST(JumpInput, FieldKeepsOnlyWhatCanBelongToANumber)
{
    struct Row {
        const char* typed;
        const char* kept;
    };
    const Row rows[] = {
        {"", ""},
        {"14266", "14266"},
        {"0x37BA", "0x37BA"},
        {"0x37ba", "0x37ba"},
        {"0xABCDEFabcdef0189", "0xABCDEFabcdef0189"},
        {"0x", "0x"},
        {"12a", "12"},
        {"0X", "0"},
        {"0X1F", "0"},
        {"0x1G", "0x1"},
        {"0x1G2", "0x1"},
        {"x10", ""},
        {"0xx", "0x"},
        {"00x1", "00"},
        {"12x", "12"},
        {"-5", ""},
        {"+5", ""},
        {" 12", ""},
        {"1 2", "1"},
        {"12\xC2\xB2", "12"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(std::string(row.typed).substr(0, AcceptedJumpLength(row.typed)), row.kept) << row.typed;
}

// An empty field and a bare "0x" read as 0, so a half typed number is no error. Leading zeros do
// not count towards the size: only the value decides, and the largest signed 64-bit one is the
// last that fits.
TEST(JumpInput, ReadsDecimalAndHexOffsetsAndRefusesWhatDoesNotFit)
{
    struct Row {
        const char* text;
        std::optional<std::int64_t> offset;
    };
    const Row rows[] = {
        {"0x37BA", 14266},
        {"0x37ba", 14266},
        {"14266", 14266},
        {"", 0},
        {"0x", 0},
        {"0", 0},
        {"007", 7},
        {"0x0000000000037BA", 14266},
        {"2147483647", 2147483647},
        {"0x7FFFFFFF", 2147483647},
        {"2147483648", 2147483648},
        {"0x80000000", 2147483648},
        {"0xFFFFFFFF", 4294967295},
        {"4294967300", 4294967300},
        {"0x300000010", 0x300000010},
        {"9223372036854775807", 9223372036854775807},
        {"0x7FFFFFFFFFFFFFFF", 9223372036854775807},
        {"9223372036854775808", std::nullopt},  // would wrap onto a negative offset
        {"0x8000000000000000", std::nullopt},
        {"99999999999999999999999999", std::nullopt},
        {"12a", 12},  // only the part the field keeps counts
    };
    for (const Row& row : rows)
        EXPECT_EQ(ParseJumpOffset(row.text), row.offset) << row.text;
}

} // namespace
