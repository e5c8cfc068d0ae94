// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct DdeCommand {
    std::string path;
    bool print = false;
};

// Recognises "open(path)" and "print(path)" (exact prefix, case-sensitive).
// The path runs up to the first ')' and is taken verbatim; the rest is ignored.
// Anything else gives nullopt.
std::optional<DdeCommand> ParseDdeCommand(std::string_view command);
