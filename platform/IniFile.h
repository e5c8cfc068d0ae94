// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DecimalNumber.h"

#include <optional>
#include <cstdint>
#include <string>
#include <vector>

// A private profile file with Windows profile semantics: sections and keys
// compare without regard to ASCII case, values are kept as text, and every
// section, key and line the program does not touch survives a rewrite.
class IniFile {
public:
    IniFile() = default;

    // Parses INI text. Lines outside any section before the first header are
    // kept as they are. Never fails: unparsable lines are preserved verbatim.
    static IniFile Parse(const std::string& text);
    std::string Serialize() const;

    // Reads a whole file. Anything but a readable regular file (missing, a
    // folder, a FIFO, a device) gives an empty profile, without waiting; so
    // does a file larger than kMaxFileSize, which is then never saved over.
    static IniFile Load(const std::string& path);
    static constexpr std::int64_t kMaxFileSize = std::int64_t{16} << 20;
    // Writes the whole file through a temporary file renamed over it. A
    // symbolic link is followed, so its target is replaced and the link stays;
    // an existing target that is not a regular file is never written over.
    // Returns false when it could not be written (the old file stays whole).
    bool Save(const std::string& path) const;

    // The stored text, or nullopt when the section or key is missing.
    std::optional<std::string> Value(const std::string& section, const std::string& key) const;
    // GetProfileString: the stored text, else the default. A value written in
    // double quotes is given without them.
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def) const;
    // GetProfileInt: the default when the key is missing; otherwise the
    // leading signed decimal number of the text (0 when there is none).
    int GetInt(const std::string& section, const std::string& key, int def) const;
    // A number the program stored: the default when the key is missing or its
    // text is no number within `range` (ParseStoredNumber).
    int GetNumber(const std::string& section, const std::string& key, NumberRange range, int def) const;

    // Replaces the value in place, or appends the key to its section,
    // or appends the section at the end of the file. A value with leading or
    // trailing blanks is written in double quotes, so it reads back as given.
    // Refuses (returns false, changes nothing) a section, key or value that
    // holds a line break or a NUL, which would rewrite other lines of the file,
    // and a name that would read back as something else: a section with a ']'
    // or blanks at its ends, a key with a '=' or starting with ';' or '['.
    bool SetString(const std::string& section, const std::string& key, const std::string& value);
    void SetInt(const std::string& section, const std::string& key, int value);
    // Removes a key (no effect when it is missing).
    void Remove(const std::string& section, const std::string& key);

private:
    struct Entry {
        std::string key;   // empty for a line that is not a key=value pair
        std::string value;
        std::string raw;   // the line as read; cleared when the program sets the value
    };
    struct Section {
        std::string name;  // empty for the lines before the first header
        std::string rawHeader;  // empty only for the lines before the first header
        std::vector<Entry> entries;
    };
    Section* FindSection(const std::string& name);
    const Section* FindSection(const std::string& name) const;

    std::vector<Section> m_sections;
    bool m_tooLarge = false;
};
