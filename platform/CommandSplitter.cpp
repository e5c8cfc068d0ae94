// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandSplitter.h"

bool CommandSplitter::Feed(std::string_view bytes, std::vector<std::string>& commands)
{
    while (!m_faulted && !bytes.empty()) {
        const std::size_t eol = bytes.find('\n');
        if (eol == std::string_view::npos) {
            m_pending.append(bytes);
            // A line already past the limit and its "\r" can never be taken,
            // and a peer must not make the buffer grow without end.
            if (m_pending.size() > m_max + 1)
                m_faulted = true;
            break;
        }
        m_pending.append(bytes.substr(0, eol));
        bytes.remove_prefix(eol + 1);
        Take(std::move(m_pending), commands);
        m_pending.clear();
    }
    return !m_faulted;
}

bool CommandSplitter::Finish(std::vector<std::string>& commands)
{
    if (!m_faulted)
        Take(std::move(m_pending), commands);
    m_pending.clear();
    return !m_faulted;
}

void CommandSplitter::Take(std::string line, std::vector<std::string>& commands)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > m_max || line.find('\0') != std::string::npos)
        m_faulted = true;
    else if (!line.empty())
        commands.push_back(std::move(line));
}
