#include "app/Settings.h"

#include "platform/IniFile.h"

#include <variant>

namespace {

struct Setting {
    const char* section;
    const char* key;
    std::variant<int CalvoraSettings::*, std::string CalvoraSettings::*, std::int32_t WindowRect::*> member;
    std::variant<int, const char*> def;
};

// Write order; a fresh profile lists the keys this way.
const Setting kSettings[] = {
    {"Options", "Backup", &CalvoraSettings::m_bBackup, 1},
    {"Options", "Fontname", &CalvoraSettings::m_strFontName, "Fixedsys"},
    {"Options", "Fontheight", &CalvoraSettings::m_nFontHeight, -12},
    {"Options", "Fontweight", &CalvoraSettings::m_nFontWeight, 400},
    {"Options", "Charset", &CalvoraSettings::m_nCharSet, 0},
    {"Options", "FontFamily", &CalvoraSettings::m_nFontFamily, 1},
    {"Options", "Warn before inserting", &CalvoraSettings::m_bWarnInsert, 1},
    {"Options", "Warn before deleting", &CalvoraSettings::m_bWarnDelete, 1},
    {"Window", "Top", &WindowRect::top, 0},
    {"Window", "Left", &WindowRect::left, 0},
    {"Window", "Bottom", &WindowRect::bottom, 0},
    {"Window", "Right", &WindowRect::right, 0},
    {"Window", "Max", &CalvoraSettings::m_bMaximized, 0},
};

} // namespace

void CalvoraSettings::ReadSettings(const IniFile& profile)
{
    for (const Setting& s : kSettings) {
        if (auto* str = std::get_if<std::string CalvoraSettings::*>(&s.member))
            this->*(*str) = profile.GetString(s.section, s.key, std::get<const char*>(s.def));
        else if (auto* num = std::get_if<int CalvoraSettings::*>(&s.member))
            this->*(*num) = profile.GetInt(s.section, s.key, std::get<int>(s.def));
        else
            m_rcWindow.*std::get<std::int32_t WindowRect::*>(s.member) =
                profile.GetInt(s.section, s.key, std::get<int>(s.def));
    }
}

void CalvoraSettings::WriteSettings(IniFile& profile) const
{
    for (const Setting& s : kSettings) {
        if (auto* str = std::get_if<std::string CalvoraSettings::*>(&s.member))
            profile.SetString(s.section, s.key, this->*(*str));
        else if (auto* num = std::get_if<int CalvoraSettings::*>(&s.member))
            profile.SetInt(s.section, s.key, this->*(*num));
        else
            profile.SetInt(s.section, s.key, m_rcWindow.*std::get<std::int32_t WindowRect::*>(s.member));
    }
}
