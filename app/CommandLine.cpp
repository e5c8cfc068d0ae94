/*
 * Turns the arguments into a plan in one pass: "/p" sets a flag that the next file takes and
 * clears.
 */
#include "CommandLine.h"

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
