// PlanCommandLine over arbitrary argument vectors (NUL separates arguments).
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
    const CommandLinePlan plan = PlanCommandLine(tokens);

    // Every other token is a file, in order, printed exactly when "/p" came just before it.
    std::size_t item = 0;
    bool sawPrint = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "/p") {
            sawPrint = true;
            continue;
        }
        FUZZ_CHECK(item < plan.items.size());
        FUZZ_CHECK(plan.items[item].path == tokens[i]);
        FUZZ_CHECK(plan.items[item].print == (i > 0 && tokens[i - 1] == "/p"));
        ++item;
    }
    FUZZ_CHECK(item == plan.items.size());
    FUZZ_CHECK(plan.printMode == sawPrint);
    return 0;
}
