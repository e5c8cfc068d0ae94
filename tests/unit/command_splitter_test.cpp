// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks that a stream of bytes is cut into the same command lines however it arrives.
// SplitInPieces acts as the connection: it calls Feed for each piece and, if none was refused,
// Finish once for a last line without its end. A Split holds the commands found and whether the
// stream was accepted; commands completed before a fault are kept.
struct Split {
    std::vector<std::string> commands;
    bool ok;
};

// Feeds the stream in pieces of `piece` bytes, then ends the connection.
Split SplitInPieces(const std::string& stream, std::size_t piece, std::size_t max = CommandSplitter::kMaxCommand)
{
    CommandSplitter splitter(max);
    Split out{{}, true};
    // The last piece may be shorter, as substr clips it: 8 bytes in pieces of 3 go in as 3, 3 and
    // 2.
    for (std::size_t at = 0; at < stream.size() && out.ok; at += piece)
        out.ok = splitter.Feed(std::string_view(stream).substr(at, piece), out.commands);
    if (out.ok)
        out.ok = splitter.Finish(out.commands);
    return out;
}

TEST(CommandSplitter, CutsLinesTheSameWhateverThePieces)
{
    using namespace std::string_literals;
    using V = std::vector<std::string>;
    struct Row {
        const char* name;
        std::string stream;
        V commands;
        bool ok;
    };
    // The s suffix keeps the text after an embedded zero, which a plain literal would lose on
    // conversion.
    const Row rows[] = {
        {"one line", "open(a)\n", {"open(a)"}, true},
        {"crlf", "open(a)\r\nprint(b)\r\n", {"open(a)", "print(b)"}, true},
        {"rest at the end", "open(a)\nopen(b)", {"open(a)", "open(b)"}, true},
        {"rest with cr", "open(a)\r", {"open(a)"}, true},
        {"empty lines skipped", "\n\r\n\nopen(a)\n\n", {"open(a)"}, true},
        {"only a lone cr is cut", "a\r\r\n", {"a\r"}, true},
        {"nul faults, earlier kept", "open(a)\nop\0en(b)\nopen(c)\n"s, {"open(a)"}, false},
        {"nul in the rest", "x\n\0"s, {"x"}, false},
        {"nothing", "", {}, true},
    };
    for (const Row& row : rows) {
        // Single bytes part each \r from its \n, and the last size sends the whole stream at once.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, row.stream.size() + 1}) {
            const Split split = SplitInPieces(row.stream, piece);
            EXPECT_EQ(split.commands, row.commands) << row.name << ", pieces of " << piece;
            EXPECT_EQ(split.ok, row.ok) << row.name << ", pieces of " << piece;
        }
    }
}

TEST(CommandSplitter, ALineOverTheLimitFaultsBeforeItsEnd)
{
    const std::string limit(8, 'x');
    // The line end does not count towards the limit: eight letters and \r\n pass with a limit of
    // 8.
    EXPECT_EQ(SplitInPieces(limit + "\r\n" + limit, 1, 8).commands, (std::vector<std::string>{limit, limit}));
    const Split longer = SplitInPieces("a\n" + limit + "y", 1, 8);
    EXPECT_FALSE(longer.ok);
    EXPECT_EQ(longer.commands, std::vector<std::string>{"a"});

    // A peer that never ends its line is cut off once it cannot fit, not at its end.
    CommandSplitter splitter(8);
    std::vector<std::string> commands;
    // The \r may be the first half of a line end, so this is no fault yet. The z that follows
    // shows it was part of the line, which is now too long.
    EXPECT_TRUE(splitter.Feed(limit + "\r", commands));
    EXPECT_FALSE(splitter.Feed("z", commands));
    // A fault is final: a correct line sent afterwards is refused and adds no command.
    EXPECT_FALSE(splitter.Feed("\nopen(a)\n", commands));
    EXPECT_FALSE(splitter.Finish(commands));
    EXPECT_TRUE(commands.empty());
}

} // namespace
