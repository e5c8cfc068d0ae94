#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits the command line after the program name at space characters only:
// runs of spaces separate tokens, leading and trailing spaces are skipped,
// quotation marks and tabs are ordinary characters.
std::vector<std::string> SplitCommandLine(std::string_view text);

// What the command line asks for, in order: each file to open, whether it is
// printed after opening, and whether the program closes after the last one.
struct CommandLinePlan {
    struct Item {
        std::string path;
        bool print = false;
    };
    std::vector<Item> items;
    bool printMode = false;
};

// "/p" (exactly, case-sensitive) marks the next file for printing and turns on
// print mode; every other token is a file name.
CommandLinePlan PlanCommandLine(const std::vector<std::string>& tokens);
