// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DdeCommand.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Runs command strings through ParseDdeCommand and compares the optional result with a table. A
// command must start with lowercase open( or print( at its first character; the path then runs to
// the first closing paren, and whatever follows is dropped. So "open(a)b)" gives "a", while
// "open(a(b)" gives "a(b". The path comes back untouched, quotes included, and may be empty.
TEST(DdeCommandParse, RecognisesOpenAndPrint)
{
    struct Row {
        const char* name;
        std::string command;
        std::optional<std::string> path;  // nullopt: not a command
        bool print;
    };
    const Row rows[] = {
        {"open", "open(/d/a.bin)", "/d/a.bin", false},
        {"print", "print(/d/a.bin)", "/d/a.bin", true},
        {"stops at first paren", "open(a)b)", "a", false},
        {"tail ignored", "print(x) junk", "x", true},
        {"quotes kept", "open(\"/d/my file\")", "\"/d/my file\"", false},
        {"inner open paren kept", "open(a(b)", "a(b", false},
        {"empty path", "open()", "", false},
        {"leading space", " open(x)", std::nullopt, false},
        {"bracketed", "[open(x)]", std::nullopt, false},
        {"upper case", "OPEN(x)", std::nullopt, false},
        {"no close paren", "open(x", std::nullopt, false},
        {"no open paren", "open x)", std::nullopt, false},
        {"prefix only", "print(", std::nullopt, false},
        {"empty", "", std::nullopt, false},
        {"other verb", "close(x)", std::nullopt, false},
    };
    for (const Row& row : rows) {
        const std::optional<DdeCommand> parsed = ParseDdeCommand(row.command);
        // Presence is asserted first: once both sides agree, a parsed result means row.path also
        // holds a value, so dereferencing it below is valid.
        ASSERT_EQ(parsed.has_value(), row.path.has_value()) << row.name;
        if (parsed) {
            EXPECT_EQ(parsed->path, *row.path) << row.name;
            EXPECT_EQ(parsed->print, row.print) << row.name;
        }
    }
}

} // namespace
