#pragma once

#include <string>
#include <vector>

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

// Each token is one argument as the shell split it. "/p" (exactly,
// case-sensitive) marks the next file for printing and turns on print mode;
// every other token is a file name.
CommandLinePlan PlanCommandLine(const std::vector<std::string>& tokens);
