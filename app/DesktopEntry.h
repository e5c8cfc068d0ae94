#pragma once

#include <string>

// Quotes one argument of a desktop entry's Exec key the freedesktop way:
// left alone when it holds no reserved character (and is not empty), else in
// double quotes with ", `, $ and \ escaped by a backslash; every % is doubled
// so it is not taken for a field code. The result is then escaped once more
// for a string value (\ becomes \\, newline \n, tab \t, CR \r).
std::string QuoteExecArgument(const std::string& arg);

// The text of the file-type entry "hexfile.desktop" for the executable at the
// given absolute path: the application name, the open and print commands and
// the DDE values, with no MIME type. A hidden entry keeps out of the menu (an
// installed entry for the same executable is there already) yet still opens
// and prints files.
std::string HexFileDesktopEntry(const std::string& executablePath, bool hidden);

// The program that a desktop entry's Exec key starts: its first argument with
// the string escapes and the quoting undone. Empty when the [Desktop Entry]
// group has no Exec key.
std::string ExecProgram(const std::string& entryText);
