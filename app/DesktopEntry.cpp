/*
 * Writes the program's desktop entry and reads the program back out of an entry's Exec line.
 * Writing puts two layers on the executable path: Exec quoting first, then string-value escapes
 * over the result. Reading takes them off in reverse order. A change to one direction needs its
 * match in the other, or a path no longer survives the round trip.
 */
#include "DesktopEntry.h"

#include <string_view>

namespace {

// The percent sign is not listed because quotes do not protect it; it is doubled instead.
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

std::string UnescapeStringValue(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (const char c = text[++i]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 's': out += ' '; break;
        // Drops the backslash and keeps the character, which also turns a doubled backslash into
        // one.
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
    // The second layer doubles the backslashes of the first: a\b is "a\\b" after quoting and
    // "a\\\\b" in the entry.
    return EscapeStringValue(quoted);
}

std::string HexFileDesktopEntry(const std::string& executablePath, bool hidden)
{
    const std::string exe = QuoteExecArgument(executablePath);
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=Velm Calvora\n";
    if (hidden)
        text += "NoDisplay=true\n";
    // The field code is added after the quoting, so its percent sign stays single.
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

std::string ExecProgram(const std::string& entryText)
{
    std::string value;
    bool inMainGroup = false;
    std::size_t start = 0;
    while (start < entryText.size()) {
        std::size_t end = entryText.find('\n', start);
        if (end == std::string::npos)
            end = entryText.size();
        const std::string_view line(entryText.data() + start, end - start);
        start = end + 1;
        if (line.starts_with('[')) {
            // Any other group header clears the flag, so the Exec line of a group such as [Desktop
            // Action Print] is passed over.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inMainGroup || eq == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ')
            key.remove_suffix(1);
        if (key == "Exec") {
            std::string_view raw = line.substr(eq + 1);
            // A blank left in front would end the argument scan below at once and give an empty
            // program.
            while (!raw.empty() && raw.front() == ' ')
                raw.remove_prefix(1);
            value = UnescapeStringValue(raw);
            break;
        }
    }

    // The first argument: up to a blank outside quotes; inside double quotes
    // a backslash takes the next character as it is.
    std::string program;
    // For "/opt/a b/x" %f the blank inside the quotes is kept and the one after the closing quote
    // ends the scan, giving /opt/a b/x.
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (quoted && c == '\\' && i + 1 < value.size()) {
            program += value[++i];
        } else if (!quoted && (c == ' ' || c == '\t')) {
            break;
        } else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%') {
            // Two percent signs give one; a single one is copied as it stands.
            program += value[++i];
        } else {
            program += c;
        }
    }
    return program;
}
