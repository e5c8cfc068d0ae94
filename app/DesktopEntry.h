#pragma once

#include <string>

// Quotes one argument of a desktop entry's Exec key as the freedesktop
// Desktop Entry specification requires: left alone when it holds no reserved
// character, else in double quotes with ", `, $ and \ escaped by a backslash.
// The result is then escaped once more for a string value (\ becomes \\).
std::string QuoteExecArgument(const std::string& arg);

// The text of the file-type entry "hexfile.desktop" for the executable at the
// given absolute path: the application name, the open and print commands and
// the DDE values, with no MIME type.
std::string HexFileDesktopEntry(const std::string& executablePath);
