// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackupName.h"

namespace {

// Only ASCII letters change, so UTF-8 names keep their other bytes intact
// whatever the current locale.
std::string AsciiUpper(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

} // namespace

std::optional<std::string> BackupPathFor(const std::string& path)
{
    if (path.empty()) {
        return std::nullopt;
    }
    // A document that already looks like a backup, or lives under a backup
    // folder, gets none of its own.
    if (AsciiUpper(path).find(".BAK") != std::string::npos) {
        return std::nullopt;
    }

    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = (slash == std::string::npos) ? 0 : slash + 1;
    std::string name = AsciiUpper(path.substr(nameStart));
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    return path.substr(0, nameStart) + name + ".BAK";
}
