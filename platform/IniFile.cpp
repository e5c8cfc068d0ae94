// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFile.h"

#include "platform/FileWrites.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& s)
{
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && IsBlank(s[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(s[end - 1])) {
        --end;
    }
    return s.substr(begin, end - begin);
}

// Folds A to Z alone, whatever the locale, so bytes of non-ASCII characters have to match exactly.
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool IsQuoted(const std::string& value)
{
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one.
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

std::string Unquote(const std::string& value)
{
    return IsQuoted(value) ? value.substr(1, value.size() - 2) : value;
}

// The form that Parse turns back into the same value.
std::string Quote(const std::string& value)
{
    // Parse trims a value and then strips one pair of quotes, so outer blanks and quotes that
    // belong to the value need a pair of their own: "a" with its quotes is stored as ""a"" and
    // comes back as "a".
    const bool needed = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || IsQuoted(value));
    return needed ? '"' + value + '"' : value;
}

bool BreaksLines(const std::string& text)
{
    // The explicit length of 3 brings the NUL into the set; without it the string would end before
    // that character.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Follows symbolic links to the file they lead to (which may not exist yet).
std::optional<std::filesystem::path> ResolveLinks(std::filesystem::path path)
{
    namespace fs = std::filesystem;
    // The cap ends a chain of links that leads back to itself, which then counts as a failure.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) {
            return path;
        }
        const fs::path target = fs::read_symlink(path, ec);
        if (ec) {
            return std::nullopt;
        }
        // A relative target counts from the folder of the link, not from the working directory:
        // /a/x.ini leading to b/y.ini gives /a/b/y.ini.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt;
}

// Whether Parse would give these names back, and not a header, a comment or
// another key in their place.
bool ReadsBack(const std::string& section, const std::string& key)
{
    return section == Trim(section) && section.find(']') == std::string::npos &&
           key.find('=') == std::string::npos && key.front() != ';' && key.front() != '[';
}

bool IsBlankLine(const std::string& line)
{
    for (char c : line) {
        if (!IsBlank(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

IniFile IniFile::Parse(const std::string& text)
{
    IniFile ini;
    ini.m_sections.push_back(Section{});

    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        std::string line = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        pos = (eol == std::string::npos) ? text.size() : eol + 1;
        // All of them: a line kept with a stray "\r" would lose it on the next read.
        while (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }

        const std::string trimmed = Trim(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            const std::size_t close = trimmed.find(']');
            if (close != std::string::npos) {
                Section section;
                section.name = Trim(trimmed.substr(1, close - 1));
                section.rawHeader = line;
                ini.m_sections.push_back(std::move(section));
                continue;
            }
        }

        Entry entry;
        entry.raw = line;
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos && trimmed.front() != ';') {
            entry.key = Trim(line.substr(0, eq));
            if (!entry.key.empty()) {
                entry.value = Unquote(Trim(line.substr(eq + 1)));
            }
        }
        ini.m_sections.back().entries.push_back(std::move(entry));
    }

    if (ini.m_sections.front().entries.empty()) {
        ini.m_sections.erase(ini.m_sections.begin());
    }
    return ini;
}

std::string IniFile::Serialize() const
{
    std::string out;
    for (const Section& section : m_sections) {
        if (!section.rawHeader.empty()) {
            out += section.rawHeader;
            out += '\n';
        }
        for (const Entry& entry : section.entries) {
            // Untouched lines go out exactly as read, spacing and all.
            if (entry.key.empty() || !entry.raw.empty()) {
                // A blank line has both key and raw empty; testing the key first sends it out here
                // as an empty line.
                out += entry.raw;
            } else {
                out += entry.key;
                out += '=';
                out += Quote(entry.value);
            }
            out += '\n';
        }
    }
    return out;
}

IniFile IniFile::Load(const std::string& path)
{
    // Non-blocking, so that a FIFO put in the profile's place cannot stall the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return IniFile{};
    }
    std::string text;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // No profile this program writes comes near it: the file is someone
    // else's, or damage, and reading it whole could exhaust the memory.
    bool tooLarge = false;
    char buffer[8192];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n >= 0;
        if (n <= 0) {
            break;
        }
        if (static_cast<std::int64_t>(text.size()) + n > kMaxFileSize) {
            ok = false;
            tooLarge = true;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (tooLarge) {
        IniFile refused;
        refused.m_tooLarge = true;
        return refused;
    }
    return ok ? Parse(text) : IniFile{};
}

bool IniFile::Save(const std::string& path) const
{
    if (m_tooLarge) {
        return false;
    }
    namespace fs = std::filesystem;
    const std::optional<fs::path> target = ResolveLinks(path);
    if (!target || target->filename().empty()) {
        return false;
    }
    std::error_code ec;
    const fs::path folder = target->parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec) {
            return false;
        }
    }
    struct stat old {};
    const bool exists = ::stat(target->c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        return false;
    }

    // The temporary must sit beside the target so that rename stays within
    // one file system and replaces the old file in a single step. It is
    // named after the target, so that those a program killed while writing
    // left are told from other programs' files and go at the next save.
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    const std::string prefix = "." + target->filename().string() + ".new-";
    constexpr std::size_t kRandom = 6;
    RemoveStaleTemporaries(where.string(), [&prefix](std::string_view name) {
        return name.size() == prefix.size() + kRandom && name.starts_with(prefix);
    });
    std::string temp = (where / (prefix + std::string(kRandom, 'X'))).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The settings keep the permissions the user gave the file.
    const std::string text = Serialize();
    bool ok = WriteAll(fd, reinterpret_cast<const std::uint8_t*>(text.data()), text.size())
              && (!exists || ::fchmod(fd, old.st_mode & 07777) == 0) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target->c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
    }
    return ok;
}

IniFile::Section* IniFile::FindSection(const std::string& name)
{
    return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(name));
}

// The first section of that name wins, so keys under a later header with the same name are not
// found. The pointer holds only until m_sections changes.
const IniFile::Section* IniFile::FindSection(const std::string& name) const
{
    for (const Section& section : m_sections) {
        // The lines before the first header belong to no section.
        if (!section.rawHeader.empty() && EqualsNoCase(section.name, name)) {
            return &section;
        }
    }
    return nullptr;
}

std::optional<std::string> IniFile::Value(const std::string& section, const std::string& key) const
{
    const Section* found = FindSection(section);
    // Comments and blank lines are entries with an empty key, so an empty key would match the
    // first of them.
    if (found == nullptr || key.empty()) {
        return std::nullopt;
    }
    for (const Entry& entry : found->entries) {
        if (EqualsNoCase(entry.key, key)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

std::string IniFile::GetString(const std::string& section, const std::string& key,
                               const std::string& def) const
{
    return Value(section, key).value_or(def);
}

int IniFile::GetInt(const std::string& section, const std::string& key, int def) const
{
    const std::optional<std::string> text = Value(section, key);
    if (!text) {
        return def;
    }

    std::size_t i = 0;
    while (i < text->size() && IsBlank((*text)[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text->size() && ((*text)[i] == '-' || (*text)[i] == '+')) {
        negative = (*text)[i] == '-';
        ++i;
    }

    // Accumulate in a wider type and stop once past the range, so a long run
    // of digits saturates instead of wrapping.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) {
        // The clamp after each digit keeps magnitude at 2147483648 or less, so the next step fits
        // in long long. "3000000000" gives 2147483647, "-12abc" gives -12, and "abc" gives 0.
        magnitude = magnitude * 10 + ((*text)[i] - '0');
        if (magnitude > limit) {
            magnitude = limit;
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int IniFile::GetNumber(const std::string& section, const std::string& key, NumberRange range, int def) const
{
    const std::optional<std::string> text = Value(section, key);
    return text ? ParseStoredNumber(*text, range, def) : def;
}

bool IniFile::SetString(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string cleanKey = Trim(key);
    if (cleanKey.empty() || BreaksLines(section) || BreaksLines(key) || BreaksLines(value) ||
        !ReadsBack(section, cleanKey)) {
        return false;
    }

    Section* target = FindSection(section);
    if (target == nullptr) {
        if (!m_sections.empty()) {
            std::vector<Entry>& last = m_sections.back().entries;
            if (last.empty() || !last.back().key.empty() || !IsBlankLine(last.back().raw)) {
                last.push_back(Entry{});
            }
        }
        Section added;
        added.name = section;
        added.rawHeader = "[" + section + "]";
        m_sections.push_back(std::move(added));
        target = &m_sections.back();
    }

    for (Entry& entry : target->entries) {
        if (EqualsNoCase(entry.key, cleanKey)) {
            entry.value = value;
            entry.raw.clear();
            return true;
        }
    }

    // Keep the blank lines that separate this section from the next one
    // after the new key.
    std::size_t at = target->entries.size();
    while (at > 0 && target->entries[at - 1].key.empty() && IsBlankLine(target->entries[at - 1].raw)) {
        --at;
    }
    Entry entry;
    entry.key = cleanKey;
    entry.value = value;
    target->entries.insert(target->entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    return true;
}

void IniFile::SetInt(const std::string& section, const std::string& key, int value)
{
    SetString(section, key, std::to_string(value));
}

void IniFile::Remove(const std::string& section, const std::string& key)
{
    Section* found = FindSection(section);
    if (found == nullptr || key.empty()) {
        return;
    }
    // Takes out every entry with that key, since a remaining duplicate would become the value that
    // lookups find. The header stays even if no lines are left.
    std::erase_if(found->entries, [&](const Entry& entry) { return EqualsNoCase(entry.key, key); });
}
