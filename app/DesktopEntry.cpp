// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopEntry.h"

#include <string_view>

namespace {

// Builds the text of a desktop entry that starts the program to open or print a file. The path
// passes through two layers, first the quoting of the Exec key, then the escapes of a string
// value, because a reader undoes them in the opposite order. "%" is missing from this set: it
// needs doubling, not quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// The string-value escapes a desktop entry reader undoes first; control
// characters may not appear raw in a value at all.
std::string EscapeStringValue(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace

std::string QuoteExecArgument(const std::string& arg)
{
    // An empty argument needs the quotes too, or it would vanish from the command line.
    const bool needsQuotes = arg.empty() || arg.find_first_of(kReserved) != std::string::npos;

    std::string quoted;
    if (needsQuotes) {
        quoted += '"';
    }
    for (char c : arg) {
        if (c == '%') {
            // Otherwise read as the start of a field code.
            quoted += "%%";
            continue;
        }
        if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            quoted += '\\';
        }
        quoted += c;
    }
    if (needsQuotes) {
        quoted += '"';
    }
    // Doubles the backslashes just added: /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b".
    return EscapeStringValue(quoted);
}

std::string HexFileDesktopEntry(const std::string& executablePath, const std::string& icon)
{
    const std::string exe = QuoteExecArgument(executablePath);
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=Velm Calvora\n";
    text += "NoDisplay=true\n";
    text += "Icon=" + EscapeStringValue(icon) + "\n";
    // A plain path, not a command line, so it gets the string escapes but no quotes.
    text += "TryExec=" + EscapeStringValue(executablePath) + "\n";
    // The field code is added after quoting, so its "%" stays single and the launcher puts the
    // file there.
    text += "Exec=" + exe + " %f\n";
    text += "Terminal=false\n";
    text += "Actions=Print;\n";
    text += "X-Calvora-DDE-Open=open(%1)\n";
    text += "X-Calvora-DDE-Print=print(%1)\n";
    text += "X-Calvora-DDE-Application=CALVORA\n";
    text += "\n";
    text += "[Desktop Action Print]\n";
    text += "Name=Print\n";
    text += "Exec=" + exe + " /p %f\n";
    return text;
}
