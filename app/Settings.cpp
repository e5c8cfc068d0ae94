// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Settings.h"

#include "platform/IniFile.h"

#include <variant>

namespace {

struct Setting {
    const char* section;
    const char* key;
    std::variant<int CalvoraSettings::*, std::string CalvoraSettings::*, std::int32_t WindowRect::*,
                 int ValuesSettings::*>
        member;
    std::variant<int, const char*> def;
    // What a stored number must lie in; anything else reads as the default.
    NumberRange range{0, 0};
    // An option beyond the original sections: a profile shows it only once
    // it is stored already or leaves its default.
    bool onceChosen = false;
};

constexpr NumberRange kFlag{0, 1};
// Beyond these a font is of no use on any screen, and its size arithmetic could overflow.
constexpr NumberRange kFontHeight{-1000, 1000};
constexpr NumberRange kFontWeight{0, 1000};
constexpr NumberRange kByte{0, 255};
// Far beyond any desktop, yet clear of the ends of 32 bits.
constexpr NumberRange kCoordinate{-1'000'000, 1'000'000};
constexpr NumberRange kLineRule{0, 3};
constexpr NumberRange kDockArea{1, 8};
constexpr NumberRange kPanelSize{0, 100'000};

// Write order; a fresh profile lists the keys this way.
const Setting kSettings[] = {
    {"Options", "Backup", &CalvoraSettings::m_bBackup, 1, kFlag},
    {"Options", "Fontname", &CalvoraSettings::m_strFontName, "Fixedsys"},
    {"Options", "Fontheight", &CalvoraSettings::m_nFontHeight, -12, kFontHeight},
    {"Options", "Fontweight", &CalvoraSettings::m_nFontWeight, 400, kFontWeight},
    {"Options", "Charset", &CalvoraSettings::m_nCharSet, 0, kByte},
    {"Options", "FontFamily", &CalvoraSettings::m_nFontFamily, 1, kByte},
    {"Options", "Warn before inserting", &CalvoraSettings::m_bWarnInsert, 1, kFlag},
    {"Options", "Warn before deleting", &CalvoraSettings::m_bWarnDelete, 1, kFlag},
    {"Window", "Top", &WindowRect::top, 0, kCoordinate},
    {"Window", "Left", &WindowRect::left, 0, kCoordinate},
    {"Window", "Bottom", &WindowRect::bottom, 0, kCoordinate},
    {"Window", "Right", &WindowRect::right, 0, kCoordinate},
    {"Window", "Max", &CalvoraSettings::m_bMaximized, 0, kFlag},
    {"Layout", "Bytes per line", &CalvoraSettings::m_nLineRule, 0, kLineRule, true},
    {"Clipboard", "Text on copy", &CalvoraSettings::m_bCopyText, 0, kFlag, true},
    {"Values", "Shown", &ValuesSettings::m_bShown, 0, kFlag, true},
    {"Values", "Area", &ValuesSettings::m_nArea, 2, kDockArea, true},
    {"Values", "Floating", &ValuesSettings::m_bFloating, 0, kFlag, true},
    {"Values", "Left", &ValuesSettings::m_nLeft, 0, kCoordinate, true},
    {"Values", "Top", &ValuesSettings::m_nTop, 0, kCoordinate, true},
    {"Values", "Width", &ValuesSettings::m_nWidth, 0, kPanelSize, true},
    {"Values", "Height", &ValuesSettings::m_nHeight, 0, kPanelSize, true},
    {"Values", "Big endian", &ValuesSettings::m_bBigEndian, 0, kFlag, true},
};

// The number a setting keeps, wherever in the settings it lives.
template <class Settings>
auto* NumberOf(Settings& settings, const Setting& s)
{
    if (auto* values = std::get_if<int ValuesSettings::*>(&s.member))
        return &(settings.m_values.*(*values));
    if (auto* window = std::get_if<std::int32_t WindowRect::*>(&s.member))
        return &(settings.m_rcWindow.*(*window));
    return &(settings.*std::get<int CalvoraSettings::*>(s.member));
}

} // namespace

void CalvoraSettings::ReadSettings(const IniFile& profile)
{
    for (const Setting& s : kSettings) {
        if (auto* str = std::get_if<std::string CalvoraSettings::*>(&s.member))
            this->*(*str) = profile.GetString(s.section, s.key, std::get<const char*>(s.def));
        else
            *NumberOf(*this, s) = profile.GetNumber(s.section, s.key, s.range, std::get<int>(s.def));
    }
    // Only the four sides are places to dock.
    if (m_values.m_nArea != 1 && m_values.m_nArea != 2 && m_values.m_nArea != 4 && m_values.m_nArea != 8)
        m_values.m_nArea = ValuesSettings{}.m_nArea;
}

void CalvoraSettings::WriteSettings(IniFile& profile) const
{
    for (const Setting& s : kSettings) {
        if (auto* str = std::get_if<std::string CalvoraSettings::*>(&s.member)) {
            profile.SetString(s.section, s.key, this->*(*str));
            continue;
        }
        const int value = *NumberOf(*this, s);
        if (s.onceChosen && value == std::get<int>(s.def) && !profile.Value(s.section, s.key))
            continue;
        profile.SetInt(s.section, s.key, value);
    }
}
