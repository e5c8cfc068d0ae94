// SPDX-License-Identifier: GPL-3.0-or-later
#include "DdeCommand.h"

// Splits an open or print command into its path and a print flag, cutting the prefix off by its
// length, 5 or 6; without a ")" it fails, but "open()" succeeds with an empty path.
std::optional<DdeCommand> ParseDdeCommand(std::string_view command)
{
    DdeCommand result;
    std::string_view rest;
    if (command.starts_with("open(")) {
        rest = command.substr(5);
    } else if (command.starts_with("print(")) {
        rest = command.substr(6);
        result.print = true;
    } else {
        return std::nullopt;
    }

    const std::size_t close = rest.find(')');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    result.path = std::string(rest.substr(0, close));
    return result;
}
