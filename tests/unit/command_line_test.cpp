/*
 * Checks how command-line tokens become a list of files, each marked for printing or not. The
 * exact token /p marks the file after it and is not listed itself. It also turns on printMode for
 * the whole plan, even when no file follows.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLinePlan, PrintSwitchMarksOnlyTheNextFile)
{
    struct Item {
        std::string path;
        bool print;
    };
    struct Row {
        const char* name;
        std::vector<std::string> tokens;
        std::vector<Item> items;
        bool printMode;
    };
    // Repeating /p does not add up: {"/p", "/p", "A", "B"} marks A and leaves B unmarked.
    const Row rows[] = {
        {"nothing", {}, {}, false},
        {"plain files", {"A", "B"}, {{"A", false}, {"B", false}}, false},
        {"middle switch", {"A", "/p", "B", "C"}, {{"A", false}, {"B", true}, {"C", false}}, true},
        {"trailing switch prints nothing", {"A", "/p"}, {{"A", false}}, true},
        {"lone switch", {"/p"}, {}, true},
        {"repeated switch", {"/p", "/p", "A", "B"}, {{"A", true}, {"B", false}}, true},
        {"upper case is a file", {"/P", "A"}, {{"/P", false}, {"A", false}}, false},
        {"prefix only is a file", {"/pA", "/p", "x"}, {{"/pA", false}, {"x", true}}, true},
    };
    for (const Row& row : rows) {
        const CommandLinePlan plan = PlanCommandLine(row.tokens);
        EXPECT_EQ(plan.printMode, row.printMode) << row.name;
        // Stops here on a size mismatch, since the loop below indexes both lists.
        ASSERT_EQ(plan.items.size(), row.items.size()) << row.name;
        for (std::size_t i = 0; i < row.items.size(); ++i) {
            EXPECT_EQ(plan.items[i].path, row.items[i].path) << row.name << " item " << i;
            EXPECT_EQ(plan.items[i].print, row.items[i].print) << row.name << " item " << i;
        }
    }
}

} // namespace
