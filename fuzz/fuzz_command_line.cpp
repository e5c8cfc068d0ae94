// SPDX-License-Identifier: GPL-3.0-or-later
// PlanCommandLine over arbitrary argument vectors (NUL separates arguments).
// A token names an existing file when its length is odd.
#include "FuzzCheck.h"

#include "app/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> tokens(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            tokens.emplace_back();
        else
            tokens.back() += static_cast<char>(data[i]);
    }
    const auto exists = [](const std::string& token) { return token.size() % 2 == 1; };
    const CommandLinePlan plan = PlanCommandLine(tokens, exists);

    // Before "--", the first "--help", "--version", or "-h", "-V" or "--"
    // name of no file, answers alone.
    std::size_t end = tokens.size();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t == "--")
            break;
        const bool help = t == "--help" || (t == "-h" && !exists(t));
        const bool version = t == "--version" || (t == "-V" && !exists(t));
        if (help || version || (t.starts_with("--") && !exists(t))) {
            const auto expected = help      ? CommandLinePlan::Action::Help
                                  : version ? CommandLinePlan::Action::Version
                                            : CommandLinePlan::Action::UnknownOption;
            FUZZ_CHECK(plan.action == expected);
            FUZZ_CHECK(plan.unknownOption == (expected == CommandLinePlan::Action::UnknownOption ? t : ""));
            FUZZ_CHECK(plan.items.empty() && !plan.printMode);
            end = 0;
            break;
        }
    }
    if (end == 0)
        return 0;
    FUZZ_CHECK(plan.action == CommandLinePlan::Action::Run && plan.unknownOption.empty());

    // Otherwise every other token is a file, in order, printed exactly when
    // "/p" came just before it or just before the "--" before it; after "--"
    // every token is a file.
    std::size_t item = 0;
    bool sawPrint = false, options = true, printNext = false;
    for (const std::string& t : tokens) {
        if (options && t == "/p") {
            sawPrint = printNext = true;
            continue;
        }
        if (options && t == "--") {
            options = false;
            continue;
        }
        FUZZ_CHECK(item < plan.items.size());
        FUZZ_CHECK(plan.items[item].path == t);
        FUZZ_CHECK(plan.items[item].print == printNext);
        printNext = false;
        ++item;
    }
    FUZZ_CHECK(item == plan.items.size());
    FUZZ_CHECK(plan.printMode == sawPrint);
    return 0;
}
