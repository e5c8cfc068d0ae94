// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

CommandLinePlan PlanCommandLine(const std::vector<std::string>& tokens,
                                const std::function<bool(const std::string&)>& fileExists)
{
    CommandLinePlan plan;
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
            const bool help = token == "--help", version = token == "--version";
            if (help || version || (token.starts_with("--") && !fileExists(token))) {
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
        printNext = false;
    }
    return plan;
}

std::string UsageText(const std::string& program, const std::string& profileName)
{
    return "Usage: " + program + " [--] [FILE | /p FILE]...\n"
           "       " + program + " --help | --version\n"
           "Edit the raw bytes of files: each FILE opens in a window of its own.\n"
           "\n"
           "  /p FILE     print FILE once it is open, and end after the last FILE\n"
           "  --          take every later argument as a file name\n"
           "  --help      show this text and end\n"
           "  --version   show the version and end\n"
           "\n"
           "An argument beginning with \"--\" names a file when such a file exists.\n"
           "\n"
           "Settings:         ~/.config/" + profileName + ", or in $XDG_CONFIG_HOME\n"
           "Unsaved changes:  ~/.local/state/calvora/recovery/, or under $XDG_STATE_HOME\n"
           "File-type entry:  ~/.local/share/applications/hexfile.desktop,\n"
           "                  or under $XDG_DATA_HOME\n"
           "\n"
           "The manual page calvora(1) lists the keys and the command socket.\n";
}

std::string VersionText() { return "Calvora " CALVORA_VERSION "\n"; }

std::string UnknownOptionText(const std::string& program, const std::string& option)
{
    return program + ": unknown option '" + option + "'; '" + program + " --help' lists the options\n";
}
