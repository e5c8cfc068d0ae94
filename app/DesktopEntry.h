// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Quotes one argument of a desktop entry's Exec key the freedesktop way:
// left alone when it holds no reserved character (and is not empty), else in
// double quotes with ", `, $ and \ escaped by a backslash; every % is doubled
// so it is not taken for a field code. The result is then escaped once more
// for a string value (\ becomes \\, newline \n, tab \t, CR \r).
std::string QuoteExecArgument(const std::string& arg);

// The text of the file-type entry "hexfile.desktop" for the executable at the
// given absolute path: the application name, the icon's theme name, the open
// and print commands and the DDE values, with no MIME type. It registers the
// commands, not a menu item, so it never shows in menus; once the executable
// is gone launchers ignore it.
std::string HexFileDesktopEntry(const std::string& executablePath, const std::string& icon);
