// SPDX-License-Identifier: GPL-3.0-or-later
// The command socket's stream, cut into commands in arbitrary pieces, and each
// command through ParseDdeCommand.
#include "FuzzCheck.h"

#include "app/DdeCommand.h"
#include "platform/CommandSplitter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The whole stream at once, line by line: what any cutting into pieces must give.
bool SplitWhole(std::string_view stream, std::size_t max, std::vector<std::string>& commands)
{
    while (true) {
        const std::size_t eol = stream.find('\n');
        std::string line(stream.substr(0, eol));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > max || line.find('\0') != std::string::npos)
            return false;
        if (!line.empty())
            commands.push_back(line);
        if (eol == std::string_view::npos)
            return true;
        stream.remove_prefix(eol + 1);
    }
}

void CheckCommand(const std::string& command)
{
    const std::optional<DdeCommand> parsed = ParseDdeCommand(command);
    const bool open = command.starts_with("open(");
    const bool print = command.starts_with("print(");
    const std::size_t prefix = open ? 5 : 6;
    const bool closed = (open || print) && command.find(')', prefix) != std::string::npos;
    FUZZ_CHECK(parsed.has_value() == closed);
    if (!parsed)
        return;
    FUZZ_CHECK(parsed->print == print);
    FUZZ_CHECK(parsed->path.find(')') == std::string::npos);
    FUZZ_CHECK(command.compare(prefix, parsed->path.size() + 1, parsed->path + ")") == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks a limit small enough to be crossed, or the real one;
    // the second seeds the sizes of the pieces the stream arrives in.
    const std::size_t max = data[0] < 0xF0 ? data[0] % 64 : CommandSplitter::kMaxCommand;
    std::uint32_t seed = data[1] + 1u;
    const std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);

    CommandSplitter splitter(max);
    std::vector<std::string> commands;
    bool ok = true;
    for (std::size_t at = 0; at < stream.size() && ok;) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t piece = (seed >> 16) % 80;
        ok = splitter.Feed(stream.substr(at, piece), commands);
        at += piece;
    }
    if (ok)
        ok = splitter.Finish(commands);

    std::vector<std::string> whole;
    const bool wholeOk = SplitWhole(stream, max, whole);
    FUZZ_CHECK(ok == wholeOk);
    FUZZ_CHECK(commands == whole);
    for (const std::string& command : commands) {
        FUZZ_CHECK(!command.empty() && command.size() <= max);
        FUZZ_CHECK(command.find_first_of(std::string_view("\n\0", 2)) == std::string::npos);
        CheckCommand(command);
    }
    return 0;
}
