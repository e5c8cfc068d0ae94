// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Action = CommandLinePlan::Action;

TEST(CommandLinePlan, PrintSwitchOptionsAndFileNames)
{
    // Files that exist, so that names like options can be told apart.
    const std::set<std::string> existing = {"--help", "--old.bin"};
    const auto exists = [&](const std::string& name) { return existing.count(name) > 0; };
    struct Item {
        std::string path;
        bool print;
    };
    struct Row {
        const char* name;
        std::vector<std::string> tokens;
        std::vector<Item> items;
        bool printMode = false;
        Action action = Action::Run;
        std::string unknown = "";
    };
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
        ASSERT_EQ(plan.items.size(), row.items.size()) << row.name;
        for (std::size_t i = 0; i < row.items.size(); ++i) {
            EXPECT_EQ(plan.items[i].path, row.items[i].path) << row.name << " item " << i;
            EXPECT_EQ(plan.items[i].print, row.items[i].print) << row.name << " item " << i;
        }
    }
}

TEST(CommandLineTexts, UsageNamesTheSettingsFileOfTheExecutable)
{
    const std::string usage = UsageText("hexed", "hexed.INI");
    EXPECT_EQ(usage.rfind("Usage: hexed [--] [FILE | /p FILE]...\n", 0), 0u) << usage;
    EXPECT_NE(usage.find("~/.config/hexed.INI"), std::string::npos) << usage;
    EXPECT_NE(usage.find("~/.local/state/calvora/recovery/"), std::string::npos) << usage;
    EXPECT_EQ(VersionText(), "Calvora 1.1\n");
    EXPECT_EQ(UnknownOptionText("hexed", "--x"), "hexed: unknown option '--x'; 'hexed --help' lists the options\n");
}

} // namespace
