#include "CommandLine.h"

std::vector<std::string> SplitCommandLine(std::string_view text)
{
    std::vector<std::string> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        const std::size_t end = text.find(' ', pos);
        const std::size_t stop = (end == std::string_view::npos) ? text.size() : end;
        tokens.emplace_back(text.substr(pos, stop - pos));
        pos = stop;
    }
    return tokens;
}

CommandLinePlan PlanCommandLine(const std::vector<std::string>& tokens)
{
    CommandLinePlan plan;
    bool printNext = false;
    for (const std::string& token : tokens) {
        if (token == "/p") {
            printNext = true;
            plan.printMode = true;
            continue;
        }
        plan.items.push_back({token, printNext});
        printNext = false;
    }
    return plan;
}
