// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: read from arbitrary bytes, changed, written and read back.
#include "FuzzCheck.h"

#include "platform/IniFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Changes ASCII letters only, whatever the locale. The model's names go through it, so "Max" and
// "MAX" share one entry and the later operation on either wins.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string TrimBlanks(const std::string& s)
{
    const std::size_t begin = s.find_first_not_of(" \t");
    // Without this return, a string of blanks would pass npos to substr, which throws.
    if (begin == std::string::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

// What a rewrite of an untouched file must give: every line as read, ended by "\n".
std::string Rewritten(const std::string& text)
{
    std::string out;
    std::size_t pos = 0;
    // A final "\n" ends the last line and starts no further one: "a\nb" and "a\nb\n" both give
    // "a\nb\n", and empty text stays empty.
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        // Strips the whole run of "\r" at the end, so "x\r\r\n" becomes "x\n"; one inside the line
        // stays.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        out += line + '\n';
        pos = eol + 1;
    }
    return out;
}

// GetProfileInt by a wider route: blanks, a sign, digits, saturated.
int PlainInt(const std::string& text)
{
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos)
        return 0;
    const bool negative = text[i] == '-';
    // Takes a single sign, so "+-5" reads as 0, while "12abc" reads as 12.
    if (text[i] == '-' || text[i] == '+')
        ++i;
    // Capping at 2^40 after each digit keeps a number of any length from overflowing, yet leaves
    // it far outside int, so the clamp below still picks the right end: "-99999999999" gives
    // INT_MIN.
    __int128 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<__int128>(value * 10 + (text[i] - '0'), __int128{1} << 40);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<__int128>(value, INT_MIN, INT_MAX));
}

// Section and key names to ask about: those the text seems to hold, and a few the program uses.
void Candidates(const std::string& text, std::vector<std::string>& sections, std::vector<std::string>& keys)
{
    sections = {"Options", "Window", "Recent File List", ""};
    keys = {"Fontname", "Fontheight", "Max", "File1"};
    std::size_t pos = 0;
    // Reaching either limit ends the scan for both lists, since CheckSame tries each section with
    // each key: at most 24 * 48 = 1152 pairs before operations add names.
    while (pos < text.size() && sections.size() < 24 && keys.size() < 48) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            eol = text.size();
        const std::string line = TrimBlanks(text.substr(pos, eol - pos));
        pos = eol + 1;
        // A line with "[" but no "]" can still count as a key: "[a=b" gives the key "[a".
        if (line.starts_with('[') && line.find(']') != std::string::npos)
            sections.push_back(TrimBlanks(line.substr(1, line.find(']') - 1)));
        else if (line.find('=') != std::string::npos)
            keys.push_back(TrimBlanks(line.substr(0, line.find('='))));
    }
}

// The pool must not be empty, or size() - 1 would wrap; the fixed names from Candidates see to
// that.
std::string Name(FuzzedDataProvider& in, const std::vector<std::string>& pool)
{
    return in.ConsumeBool() ? pool[in.ConsumeIntegralInRange<std::size_t>(0, pool.size() - 1)]
                            : in.ConsumeRandomLengthString(12);
}

using Model = std::map<std::pair<std::string, std::string>, std::optional<std::string>>;

void CheckSame(const IniFile& a, const IniFile& b, const std::vector<std::string>& sections,
               const std::vector<std::string>& keys)
{
    for (const std::string& section : sections) {
        for (const std::string& key : keys) {
            FUZZ_CHECK(a.Value(section, key) == b.Value(section, key));
            // The fallback is nonzero so that a missing key differs from a value without digits,
            // which reads as 0.
            const int got = a.GetInt(section, key, 12345);
            const std::optional<std::string> value = a.Value(section, key);
            FUZZ_CHECK(got == (value ? PlainInt(*value) : 12345));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    // The string can end before 4096 bytes, at a backslash followed by a different character,
    // which leaves input for the operations below.
    const std::string text = in.ConsumeRandomLengthString(4096);
    IniFile ini = IniFile::Parse(text);
    const std::string written = ini.Serialize();
    FUZZ_CHECK(written == Rewritten(text));

    std::vector<std::string> sections;
    std::vector<std::string> keys;
    Candidates(text, sections, keys);
    CheckSame(ini, IniFile::Parse(written), sections, keys);

    Model model;
    for (int op = 0; op < 16 && in.remaining_bytes() > 0; ++op) {
        const int kind = in.ConsumeIntegralInRange(0, 2);
        const std::string section = Name(in, sections);
        const std::string key = Name(in, keys);
        const std::string before = ini.Serialize();
        if (kind == 2) {
            ini.Remove(section, key);
            // Recorded even if the key was not there: either way it must read as absent at the
            // end, unless a later set replaces this entry.
            model[{Lower(section), Lower(key)}] = std::nullopt;
            continue;
        }
        std::string value;
        bool taken = true;
        if (kind == 1) {
            // SetInt does not say when it refuses the names; a change or the value tells.
            const int number = in.ConsumeIntegral<int>();
            ini.SetInt(section, key, number);
            value = std::to_string(number);
            // Both tests are needed: setting 5 where "5" already stands leaves the text unchanged,
            // and only the value then shows that the names were accepted.
            taken = ini.Serialize() != before || ini.Value(section, TrimBlanks(key)) == value;
        } else {
            value = in.ConsumeRandomLengthString(24);
            taken = ini.SetString(section, key, value);
        }
        if (!taken) {
            FUZZ_CHECK(ini.Serialize() == before);
        } else {
            // The value is kept exactly as passed, so a string that SetString accepts must read
            // back unchanged, blanks at its ends included.
            model[{Lower(section), Lower(TrimBlanks(key))}] = value;
            // Joining the pools lets later operations hit the same names again, and brings them
            // into the last CheckSame.
            sections.push_back(section);
            keys.push_back(TrimBlanks(key));
        }
    }

    // What was set reads back, before and after a rewrite, and nothing else moved.
    const std::string rewritten = ini.Serialize();
    const IniFile reread = IniFile::Parse(rewritten);
    FUZZ_CHECK(reread.Serialize() == rewritten);
    for (const auto& [name, value] : model) {
        // The model's names are in lower case, so this also checks that lookup ignores the case
        // they were set with.
        FUZZ_CHECK(ini.Value(name.first, name.second) == value);
        FUZZ_CHECK(reread.Value(name.first, name.second) == value);
        if (value)
            FUZZ_CHECK(reread.GetInt(name.first, name.second, 0) == PlainInt(*value));
    }
    CheckSame(ini, reread, sections, keys);
    return 0;
}
