// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Settings.h"
#include "platform/IniFile.h"
#include "platform/DecimalNumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Checks how stored text becomes settings and goes back again: first the number parser alone, then
// ReadSettings over a profile parsed from literal text, then WriteSettings followed by a fresh
// read. Text that is not a whole number in the allowed range gives a default instead of an error.
// The line rule is written only when it differs from the default or the profile already holds one.
TEST(ParseStoredNumber, TakesOnlyAWholeNumberWithinTheRange)
{
    // Both ends belong to the range: -100 and 100 are taken, -101 and 101 are not. The fallback 7
    // is a number none of the rows spells, so getting 7 can only mean the text was refused.
    const NumberRange range{-100, 100};
    struct Row {
        const char* text;
        int expected;
    };
    const Row rows[] = {
        {" -100\t", -100}, {"+100", 100}, {"101", 7}, {"-101", 7}, {"", 7}, {"12abc", 7}, {"-2147483648", 7},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ParseStoredNumber(row.text, range, 7), row.expected) << '"' << row.text << '"';
    // With the widest range INT_MIN is read as itself, so its refusal above comes from the range
    // and not from the parsing. 2147483648 is one past INT_MAX and must give the fallback, not
    // wrap round.
    const NumberRange all{INT_MIN, INT_MAX};
    EXPECT_EQ(ParseStoredNumber("-2147483648", all, 7), INT_MIN);
    EXPECT_EQ(ParseStoredNumber("2147483647", all, 7), INT_MAX);
    EXPECT_EQ(ParseStoredNumber("2147483648", all, 7), 7);
}

// Every number of the settings: a usable value is read, the ends of 32 bits and junk give the default.
TEST(ReadSettings, EveryNumberTakesItsDefaultForExtremesAndJunk)
{
    // The usable value must differ from def, or a key that is never looked up would still pass.
    struct Key {
        const char* section;
        const char* key;
        int (*get)(const CalvoraSettings&);
        int def;
        int usable;
    };
    const Key keys[] = {
        {"Options", "Backup", [](const CalvoraSettings& s) { return s.m_bBackup; }, 1, 0},
        {"Options", "Fontheight", [](const CalvoraSettings& s) { return s.m_nFontHeight; }, -12, 20},
        {"Options", "Fontweight", [](const CalvoraSettings& s) { return s.m_nFontWeight; }, 400, 700},
        {"Options", "Charset", [](const CalvoraSettings& s) { return s.m_nCharSet; }, 0, 2},
        {"Options", "FontFamily", [](const CalvoraSettings& s) { return s.m_nFontFamily; }, 1, 49},
        {"Options", "Warn before inserting", [](const CalvoraSettings& s) { return s.m_bWarnInsert; }, 1, 0},
        {"Options", "Warn before deleting", [](const CalvoraSettings& s) { return s.m_bWarnDelete; }, 1, 0},
        {"Window", "Top", [](const CalvoraSettings& s) { return s.m_rcWindow.top; }, 0, -30},
        {"Window", "Left", [](const CalvoraSettings& s) { return s.m_rcWindow.left; }, 0, 100000},
        {"Window", "Bottom", [](const CalvoraSettings& s) { return s.m_rcWindow.bottom; }, 0, 630},
        {"Window", "Right", [](const CalvoraSettings& s) { return s.m_rcWindow.right; }, 0, 840},
        {"Window", "Max", [](const CalvoraSettings& s) { return s.m_bMaximized; }, 0, 1},
        {"Layout", "Bytes per line", [](const CalvoraSettings& s) { return s.m_nLineRule; }, 0, 2},
        {"Values", "Shown", [](const CalvoraSettings& s) { return s.m_values.m_bShown; }, 0, 1},
        {"Values", "Area", [](const CalvoraSettings& s) { return s.m_values.m_nArea; }, 2, 8},
        {"Values", "Floating", [](const CalvoraSettings& s) { return s.m_values.m_bFloating; }, 0, 1},
        {"Values", "Left", [](const CalvoraSettings& s) { return s.m_values.m_nLeft; }, 0, -40},
        {"Values", "Top", [](const CalvoraSettings& s) { return s.m_values.m_nTop; }, 0, 300},
        {"Values", "Width", [](const CalvoraSettings& s) { return s.m_values.m_nWidth; }, 0, 420},
        {"Values", "Height", [](const CalvoraSettings& s) { return s.m_values.m_nHeight; }, 0, 600},
        {"Values", "Big endian", [](const CalvoraSettings& s) { return s.m_values.m_bBigEndian; }, 0, 1},
    };
    for (const Key& k : keys) {
        const std::string usable = std::to_string(k.usable);
        // The last text puts an x after the good number: "20x" for Fontheight must give -12, not
        // the 20 at its front.
        for (const std::string& text : {usable, std::string("-2147483648"), std::string("2147483647"),
                                        std::string("2147483648"), std::string("junk"), usable + "x"}) {
            // A new object for each text, so that a value read in one round cannot pass for the
            // default in the next.
            CalvoraSettings settings;
            settings.ReadSettings(IniFile::Parse("[" + std::string(k.section) + "]\n" + k.key + "=" + text + "\n"));
            EXPECT_EQ(k.get(settings), text == usable ? k.usable : k.def) << k.key << "=" << text;
        }
    }
    // The panel docks on a side only.
    CalvoraSettings settings;
    // Area accepts 8 in the table above but not 3, so a check against a lowest and a highest value
    // would not be enough here.
    settings.ReadSettings(IniFile::Parse("[Values]\nArea=3\n"));
    EXPECT_EQ(settings.m_values.m_nArea, 2);
}

TEST(WriteSettings, TheLayoutSectionAppearsOnlyOnceTheUserChose)
{
    struct Case {
        const char* name;
        const char* stored;
        int rule;
        bool written;
    };
    const Case cases[] = {
        {"a fresh profile and the default", "", 0, false},
        {"a fresh profile and a choice", "", 2, true},
        {"back to the default after a choice", "[Layout]\nBytes per line=3\n", 0, true},
    };
    for (const Case& c : cases) {
        // The settings are not read from this profile first, so WriteSettings sees only the rule
        // and what the profile holds. In the third case the stored 3 must be overwritten with 0:
        // leaving the key alone would bring the 3 back at the next read.
        IniFile profile = IniFile::Parse(c.stored);
        CalvoraSettings settings;
        settings.m_nLineRule = c.rule;
        settings.WriteSettings(profile);
        const auto value = profile.Value("Layout", "Bytes per line");
        EXPECT_EQ(value.has_value(), c.written) << c.name;
        if (value) {
            EXPECT_EQ(*value, std::to_string(c.rule)) << c.name;
        }
        // In the first case no key was written, so the 0 read back is the default.
        CalvoraSettings back;
        back.ReadSettings(profile);
        EXPECT_EQ(back.m_nLineRule, c.rule) << c.name;
    }
}

} // namespace
