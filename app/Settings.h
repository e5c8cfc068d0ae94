// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

class IniFile;

struct WindowRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

// The values panel, in a "Values" section of its own, whose keys a profile
// holds only once the panel has changed them, so it stays as it was until
// the panel is used.
struct ValuesSettings {
    int m_bShown = 0;
    int m_nArea = 2;      // docked at 1 left, 2 right, 4 top, 8 bottom
    int m_bFloating = 0;
    int m_nLeft = 0;      // the floating panel's place
    int m_nTop = 0;
    int m_nWidth = 0;     // 0: the panel's own size
    int m_nHeight = 0;
    int m_bBigEndian = 0;

    bool operator==(const ValuesSettings&) const = default;
};

// The program's settings, kept in the "Options" and "Window" sections of the
// profile, and options beyond those in sections of their own. Read once at
// start-up and written once at exit.
struct CalvoraSettings {
    int m_bBackup = 1;
    std::string m_strFontName = "Fixedsys";
    int m_nFontHeight = -12;
    int m_nFontWeight = 400;
    int m_nCharSet = 0;
    int m_nFontFamily = 1;
    int m_bWarnInsert = 1;
    int m_bWarnDelete = 1;
    WindowRect m_rcWindow;
    int m_bMaximized = 0;
    // How new views fit bytes to their width (a LineRule of the view); "Layout" section.
    int m_nLineRule = 0;
    // Whether Copy and Cut also offer text to other programs; "Clipboard" section.
    int m_bCopyText = 0;
    ValuesSettings m_values;

    // Every key missing from the profile, and every number that is junk or
    // out of its key's range, takes its default.
    void ReadSettings(const IniFile& profile);
    // Writes every key, in the order of the settings table; an option of a
    // section of its own only once it is stored already or leaves its default.
    void WriteSettings(IniFile& profile) const;
};
