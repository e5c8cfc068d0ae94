// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "codec/Utf8.h"

#include <cstdio>

// Turns the command line into a plan and builds the texts printed when nothing is to be opened.
// PlanCommandLine walks the tokens once, left to right, with two flags beside the plan: one says
// whether options still count, the other whether the next file is to be printed. It learns about
// the file system only through the fileExists callback. UnknownOptionText passes the offending
// token through ShownArgument, so that control bytes in it are escaped before they are printed.
CommandLinePlan PlanCommandLine(const std::vector<std::string>& tokens,
                                const std::function<bool(const std::string&)>& fileExists)
{
    CommandLinePlan plan;
    // Survives a "--", so "/p -- a" still marks a for printing; after the "--", a "/p" is itself a
    // file name.
    bool printNext = false;
    bool options = true;
    for (const std::string& token : tokens) {
        if (options) {
            if (token == "/p") {
                printNext = true;
                plan.printMode = true;
                continue;
            }
            if (token == "--") {
                options = false;
                continue;
            }
            // The short forms name a file of theirs as any other word with a dash would.
            const bool help = token == "--help" || (token == "-h" && !fileExists(token));
            const bool version = token == "--version" || (token == "-V" && !fileExists(token));
            // "--help" and "--version" win without an existence test, whereas any other "--" word
            // that names an existing file falls through and becomes an item.
            if (help || version || (token.starts_with("--") && !fileExists(token))) {
                // A fresh plan, so files and print mode gathered from earlier tokens are dropped:
                // "a /p b --help" opens nothing.
                CommandLinePlan answer;
                answer.action = help      ? CommandLinePlan::Action::Help
                                : version ? CommandLinePlan::Action::Version
                                          : CommandLinePlan::Action::UnknownOption;
                if (answer.action == CommandLinePlan::Action::UnknownOption)
                    answer.unknownOption = token;
                return answer;
            }
        }
        plan.items.push_back({token, printNext});
        // One "/p" covers one file: "/p a b" marks a, not b, though printMode stays on for the
        // whole plan.
        printNext = false;
    }
    return plan;
}

std::string UsageText(const std::string& program, const std::string& profileName)
{
    return "Usage: " + program + " [--] [FILE | /p FILE]...\n"
           "       " + program + " -h | --help | -V | --version\n"
           "Edit the raw bytes of files: each FILE opens in a window of its own.\n"
           "\n"
           "  /p FILE        print FILE once it is open, and end after the last FILE\n"
           "  --             take every later argument as a file name\n"
           "  -h, --help     show this text and end\n"
           "  -V, --version  show the version and end\n"
           "\n"
           "An argument beginning with \"--\", and -h or -V, names a file when such a file exists.\n"
           "\n"
           "Settings:         ~/.config/" + profileName + ", or in $XDG_CONFIG_HOME\n"
           "Unsaved changes:  ~/.local/state/calvora/recovery/, or under $XDG_STATE_HOME\n"
           "File-type entry:  ~/.local/share/applications/hexfile.desktop,\n"
           "                  or under $XDG_DATA_HOME\n"
           "\n"
           "The manual page calvora(1) lists the keys and the command socket.\n";
}

std::string VersionText()
{
    return "Calvora " CALVORA_VERSION "\n"
           "Copyright (C) 2026-2027 the Calvora developers\n"
           "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string ShownArgument(const std::string& argument)
{
    // Enough for any real option, short of filling the terminal.
    constexpr std::size_t kMaxBytes = 64;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(argument.data());
    std::string shown;
    std::size_t i = 0;
    while (i < argument.size() && i < kMaxBytes) {
        char32_t c = 0;
        // The decoder gets all the remaining bytes, not just those up to the limit, so a character
        // that starts at byte 63 is shown whole.
        const bool decoded = DecodeUtf8({bytes + i, argument.size() - i}, c) == Utf8Status::Ok;
        if (decoded && c == '\\') {
            shown += "\\\\";
            ++i;
        } else if (decoded && c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F)) {
            // The encoded length follows from the code point: U+20AC is below 0x10000 and takes 3
            // bytes.
            const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
            shown.append(argument, i, length);
            i += length;
        } else {
            // A control above ASCII is escaped byte by byte: U+0085 gives \xc2, then its second
            // byte, which cannot start a character, gives \x85.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(bytes[i]));
            shown += escape;
            ++i;
        }
    }
    // The index counts bytes of the argument, not of the output, so 64 control bytes make 256
    // characters before the dots.
    if (i < argument.size())
        shown += "...";
    return shown;
}

std::string UnknownOptionText(const std::string& program, const std::string& option)
{
    return program + ": unknown option '" + ShownArgument(option) + "'; '" + program
           + " --help' lists the options\n";
}
