// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Settings.h"

#include "platform/IniFile.h"

#include <variant>

namespace {

struct Setting {
    const char* section;
    const char* key;
    std::variant<int CalvoraSettings::*, std::string CalvoraSettings::*, std::int32_t WindowRect::*> member;
    std::variant<int, const char*> def;
    // What a stored number must lie in; anything else reads as the default.
    NumberRange range{0, 0};
    // An option beyond the original sections: a profile shows it only once chosen.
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
};

constexpr const char* kValuesSection = "Values";
constexpr NumberRange kArea{1, 8};
constexpr NumberRange kPanelSize{0, 100'000};

struct ValuesSetting {
    const char* key;
    int ValuesSettings::*member;
    NumberRange range;
};

const ValuesSetting kValuesSettings[] = {
    {"Shown", &ValuesSettings::m_bShown, kFlag},
    {"Area", &ValuesSettings::m_nArea, kArea},
    {"Floating", &ValuesSettings::m_bFloating, kFlag},
    {"Left", &ValuesSettings::m_nLeft, kCoordinate},
    {"Top", &ValuesSettings::m_nTop, kCoordinate},
    {"Width", &ValuesSettings::m_nWidth, kPanelSize},
    {"Height", &ValuesSettings::m_nHeight, kPanelSize},
    {"Big endian", &ValuesSettings::m_bBigEndian, kFlag},
};

} // namespace

void CalvoraSettings::ReadSettings(const IniFile& profile)
{
    for (const Setting& s : kSettings) {
        if (auto* str = std::get_if<std::string CalvoraSettings::*>(&s.member))
            this->*(*str) = profile.GetString(s.section, s.key, std::get<const char*>(s.def));
        else if (auto* num = std::get_if<int CalvoraSettings::*>(&s.member))
            this->*(*num) = profile.GetNumber(s.section, s.key, s.range, std::get<int>(s.def));
        else
            m_rcWindow.*std::get<std::int32_t WindowRect::*>(s.member) =
                profile.GetNumber(s.section, s.key, s.range, std::get<int>(s.def));
    }
    const ValuesSettings defaults;
    for (const ValuesSetting& s : kValuesSettings)
        m_values.*s.member = profile.GetNumber(kValuesSection, s.key, s.range, defaults.*s.member);
    // Only the four sides are places to dock.
    if (m_values.m_nArea != 1 && m_values.m_nArea != 2 && m_values.m_nArea != 4 && m_values.m_nArea != 8)
        m_values.m_nArea = defaults.m_nArea;
}

void CalvoraSettings::WriteSettings(IniFile& profile) const
{
    for (const Setting& s : kSettings) {
        if (auto* str = std::get_if<std::string CalvoraSettings::*>(&s.member)) {
            profile.SetString(s.section, s.key, this->*(*str));
        } else if (auto* num = std::get_if<int CalvoraSettings::*>(&s.member)) {
            if (s.onceChosen && this->*(*num) == std::get<int>(s.def) && !profile.Value(s.section, s.key))
                continue;
            profile.SetInt(s.section, s.key, this->*(*num));
        } else {
            profile.SetInt(s.section, s.key, m_rcWindow.*std::get<std::int32_t WindowRect::*>(s.member));
        }
    }
    bool sectionExists = false;
    for (const ValuesSetting& s : kValuesSettings)
        sectionExists = sectionExists || profile.Value(kValuesSection, s.key).has_value();
    if (sectionExists || m_values != ValuesSettings{})
        for (const ValuesSetting& s : kValuesSettings)
            profile.SetInt(kValuesSection, s.key, m_values.*s.member);
}
