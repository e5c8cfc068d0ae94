// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

// What the command line asks for. Run: each file to open, in order, whether
// it is printed after opening, and whether the program closes after the last
// one. Help and Version: only that text, nothing opened. UnknownOption: the
// token in `unknownOption`, nothing opened.
struct CommandLinePlan {
    enum class Action { Run, Help, Version, UnknownOption };
    struct Item {
        std::string path;
        bool print = false;
    };
    Action action = Action::Run;
    std::vector<Item> items;
    bool printMode = false;
    std::string unknownOption;
};

// Each token is one argument as the shell split it, its bytes as given. "/p" (exactly,
// case-sensitive) marks the next file for printing and turns on print mode.
// "--help" and "--version" ask for that text, and so do "-h" and "-V" unless
// `fileExists` says a file has that name; "--" ends the options, so every
// later token is a file name. Another token beginning with "--" is a file name
// when `fileExists` says so, else an unknown option. The first of help,
// version and an unknown option decides. Every other token is a file name.
CommandLinePlan PlanCommandLine(const std::vector<std::string>& tokens,
                                const std::function<bool(const std::string&)>& fileExists);

// The text of --help for the program started as `program`, whose settings
// file is `profileName`.
std::string UsageText(const std::string& program, const std::string& profileName);

// The text of --version.
std::string VersionText();

// An argument's bytes made fit for one line of a terminal: well-formed UTF-8
// stays, other bytes, controls and the backslash are escaped ("\xff", "\\"),
// and what follows the first 64 bytes becomes "...".
std::string ShownArgument(const std::string& argument);

// The line on standard error for an unknown option, shown as ShownArgument does.
std::string UnknownOptionText(const std::string& program, const std::string& option);
