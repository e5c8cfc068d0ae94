// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Action = CommandLinePlan::Action;

// Checks how the arguments become a plan of files to open or print, and how the answers to options
// are worded. PlanCommandLine gets the tokens together with a function that says whether a file
// exists, so a fixed set of names stands in for the disk. The plan either runs with its items or
// carries a single option action and no items. The remaining tests cover the usage, version and
// error texts, and how a raw argument is made fit to be shown in them.
TEST(CommandLinePlan, PrintSwitchOptionsAndFileNames)
{
    // Files that exist, so that names like options can be told apart.
    const std::set<std::string> existing = {"--help", "--old.bin", "-V"};
    const auto exists = [&](const std::string& name) { return existing.count(name) > 0; };
    struct Item {
        std::string path;
        bool print;
    };
    // The defaults describe a plain run without the print switch, so a row spells out just what
    // differs.
    struct Row {
        const char* name;
        std::vector<std::string> tokens;
        std::vector<Item> items;
        bool printMode = false;
        Action action = Action::Run;
        std::string unknown = "";
    };
    // The print switch applies to the next file alone: A /p B C prints B and opens A and C, and a
    // second /p in a row adds nothing. It still sets the print mode when no file follows. An
    // existing file wins over -V and --old.bin but not over --help. After -- each token is a file
    // name, even /p or another --.
    const Row rows[] = {
        {"nothing", {}, {}},
        {"plain files", {"A", "B"}, {{"A", false}, {"B", false}}},
        {"middle switch", {"A", "/p", "B", "C"}, {{"A", false}, {"B", true}, {"C", false}}, true},
        {"trailing switch prints nothing", {"A", "/p"}, {{"A", false}}, true},
        {"lone switch", {"/p"}, {}, true},
        {"repeated switch", {"/p", "/p", "A", "B"}, {{"A", true}, {"B", false}}, true},
        {"upper case is a file", {"/P", "A"}, {{"/P", false}, {"A", false}}},
        {"prefix only is a file", {"/pA", "/p", "x"}, {{"/pA", false}, {"x", true}}, true},
        {"one dash is a file", {"-x", "-"}, {{"-x", false}, {"-", false}}},
        {"help anywhere, even with a file of its name", {"A", "/p", "--help", "B"}, {}, false, Action::Help},
        {"version", {"--version"}, {}, false, Action::Version},
        {"short help", {"A", "-h"}, {}, false, Action::Help},
        {"short version", {"-V", "A"}, {{"-V", false}, {"A", false}}},  // a file of that name exists
        {"short forms are case-sensitive", {"-H", "-v"}, {{"-H", false}, {"-v", false}}},
        {"the first option decides", {"--version", "--help", "--bogus"}, {}, false, Action::Version},
        {"unknown option", {"A", "--bogus", "--help"}, {}, false, Action::UnknownOption, "--bogus"},
        {"a near miss is unknown", {"--Help"}, {}, false, Action::UnknownOption, "--Help"},
        {"an option with a value is unknown", {"--help=x"}, {}, false, Action::UnknownOption, "--help=x"},
        {"an existing file named like an option", {"--old.bin"}, {{"--old.bin", false}}},
        {"-- ends the options", {"--", "--help", "--bogus", "--"}, {{"--help", false}, {"--bogus", false}, {"--", false}}},
        {"-- keeps the print switch before it", {"/p", "--", "--help"}, {{"--help", true}}, true},
        {"-- makes /p a file", {"--", "/p", "A"}, {{"/p", false}, {"A", false}}},
    };
    for (const Row& row : rows) {
        const CommandLinePlan plan = PlanCommandLine(row.tokens, exists);
        EXPECT_EQ(plan.action, row.action) << row.name;
        EXPECT_EQ(plan.unknownOption, row.unknown) << row.name;
        EXPECT_EQ(plan.printMode, row.printMode) << row.name;
        // This one must stop the test, since the loop below indexes the plan by the expected
        // number of items.
        ASSERT_EQ(plan.items.size(), row.items.size()) << row.name;
        for (std::size_t i = 0; i < row.items.size(); ++i) {
            EXPECT_EQ(plan.items[i].path, row.items[i].path) << row.name << " item " << i;
            EXPECT_EQ(plan.items[i].print, row.items[i].print) << row.name << " item " << i;
        }
    }
}

TEST(CommandLineTexts, UsageNamesTheSettingsFileOfTheExecutable)
{
    // The program name and the settings file follow the arguments given here, while the recovery
    // folder keeps its fixed name.
    const std::string usage = UsageText("hexed", "hexed.INI");
    // Searching backwards from position 0 can match at the very start only, so this asks whether
    // the text begins with the line.
    EXPECT_EQ(usage.rfind("Usage: hexed [--] [FILE | /p FILE]...\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("~/.config/hexed.INI"), std::string::npos) << usage;
    EXPECT_NE(usage.find("~/.local/state/calvora/recovery/"), std::string::npos) << usage;
    EXPECT_NE(usage.find("-h, --help"), std::string::npos) << usage;
    EXPECT_EQ(VersionText().rfind("Calvora 1.1\nCopyright (C) ", 0), 0u) << VersionText();
    EXPECT_NE(VersionText().find("License GPL-3.0-or-later"), std::string::npos);
    EXPECT_NE(VersionText().find("There is NO WARRANTY, to the extent permitted by law.\n"), std::string::npos);
    EXPECT_EQ(UnknownOptionText("hexed", "--x"), "hexed: unknown option '--x'; 'hexed --help' lists the options\n");
}

TEST(CommandLineTexts, AnArgumentIsShownAsItsBytesOnOneLine)
{
    // Exactly 64 letters are shown whole; the 65th is what brings the cut and the three dots.
    const std::string sixtyFour(64, 'a');
    // Well-formed UTF-8 passes unchanged, while control characters and broken sequences become \x
    // with two lower-case digits for each byte. U+FFFD in the input has to stay, so it cannot
    // serve as the sign of a failed decoding. A backslash is doubled, which keeps the typed
    // characters \xff apart from a real byte 0xFF.
    const struct {
        std::string argument;
        std::string shown;
    } rows[] = {
        {"--plain", "--plain"},
        {"--gr\xc3\xb6\xc3\x9f\xe2\x82\xac", "--gr\xc3\xb6\xc3\x9f\xe2\x82\xac"},  // well-formed UTF-8 stays
        {"--\xef\xbf\xbd", "--\xef\xbf\xbd"},                                // so does U+FFFD itself
        {"--\xff\xc3", "--\\xff\\xc3"},                                    // a stray and a cut-off byte
        {"--\xc0\xaf\xed\xa0\x80", "--\\xc0\\xaf\\xed\\xa0\\x80"},        // overlong, surrogate
        {"--a\nb\tc\x1b[2J\x7f", "--a\\x0ab\\x09c\\x1b[2J\\x7f"},            // controls
        {"--\xc2\x85", "--\\xc2\\x85"},                                    // a C1 control
        {"--a\\xff", "--a\\\\xff"},                                       // a backslash cannot pass for an escape
        {sixtyFour, sixtyFour},
        {sixtyFour + "b", sixtyFour + "..."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ShownArgument(row.argument), row.shown) << row.argument;
    // The error line uses the shortened form too, so 100000 letters still give a line of less than
    // 200 bytes.
    const std::string line = UnknownOptionText("calvora", "--" + std::string(100000, 'x'));
    EXPECT_LT(line.size(), 200u);
}

} // namespace
