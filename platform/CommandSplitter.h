// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Cuts what a peer writes to the command socket into command texts: one per
// line ended by "\n" or "\r\n", and the unended rest when the connection
// ends. Empty lines give nothing. A line longer than the limit, or one that
// holds a NUL, faults the peer: nothing more is taken from it.
class CommandSplitter {
public:
    static constexpr std::size_t kMaxCommand = 4096;

    explicit CommandSplitter(std::size_t maxCommand = kMaxCommand) : m_max(maxCommand) {}

    // Takes the next bytes in any pieces and appends the commands they end.
    // false once the peer has faulted; the commands before the fault are kept.
    bool Feed(std::string_view bytes, std::vector<std::string>& commands);
    // The connection ended: what is left, if anything, is the last command.
    bool Finish(std::vector<std::string>& commands);

private:
    void Take(std::string line, std::vector<std::string>& commands);

    std::size_t m_max;
    std::string m_pending;
    bool m_faulted = false;
};
