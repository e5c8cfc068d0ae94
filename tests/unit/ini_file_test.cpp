// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Irregular on purpose: comments, blanks around the equals sign, an indented pair, a line that is
// no pair and a dotted section name. It ends in a line feed, as Serialize writes one after each
// line and the round trip compares the whole text.
const char* const kProfile =
    "; written by hand\n"
    "[Recent File List]\n"
    "File1=/data/one.bin\n"
    "File2 = /data/two words.bin\n"
    "\n"
    "[Settings]\n"
    "; window placement\n"
    "  Width =  640  \n"
    "Height=480\n"
    "not a pair\n"
    "\n"
    "[Plugin.Other]\n"
    "Colour=blue\n";

TEST(IniFileParse, LooksUpSectionsAndKeysWithoutAsciiCase)
{
    const IniFile ini = IniFile::Parse(kProfile);
    struct Row {
        const char* name;
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    // std::nullopt means there is no such key, which differs from a key with an empty value. A
    // line without an equals sign and a comment can't be found even when asked for by their full
    // text.
    const Row rows[] = {
        {"exact", "Settings", "Height", "480"},
        {"lower", "settings", "height", "480"},
        {"upper", "RECENT FILE LIST", "FILE1", "/data/one.bin"},
        {"key and value trimmed", "Settings", "width", "640"},
        {"inner spaces kept", "Recent File List", "File2", "/data/two words.bin"},
        {"key in another section", "Settings", "File1", std::nullopt},
        {"missing section", "Nowhere", "Height", std::nullopt},
        {"line without =", "Settings", "not a pair", std::nullopt},
        {"comment is no key", "Settings", "; window placement", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ini.Value(row.section, row.key), row.value) << row.name;
    }
    // The fallback is returned only for a key that isn't there.
    EXPECT_EQ(ini.GetString("Settings", "Depth", "none"), "none");
    EXPECT_EQ(ini.GetString("Settings", "Height", "none"), "480");
}

TEST(IniFileParse, SerializesUntouchedTextUnchanged)
{
    // Untouched lines come back as they were read, so "  Width =  640  " keeps its blanks although
    // Value returns the trimmed 640.
    EXPECT_EQ(IniFile::Parse(kProfile).Serialize(), kProfile);
    // Empty text has no lines, so no line feed is added.
    EXPECT_EQ(IniFile::Parse("").Serialize(), "");
}

TEST(IniFileParse, CommentedOutPairIsNotAKey)
{
    // The second comment is indented: a semicolon counts as the first character after blanks. The
    // lookups try the key with and without the semicolon, since either would mean the line had
    // been stored as a pair.
    const IniFile ini = IniFile::Parse("[S]\n;Key=1\n  ; Other=2\n");
    EXPECT_EQ(ini.Value("S", "Key"), std::nullopt);
    EXPECT_EQ(ini.Value("S", "; Other"), std::nullopt);
    EXPECT_EQ(ini.Value("S", "Other"), std::nullopt);
}

TEST(IniFileParse, AcceptsCrlfAndWritesLf)
{
    // The last line has no line end at all. It must still be read as a pair, and it gets its line
    // feed when written.
    const IniFile ini = IniFile::Parse("[Settings]\r\nHeight=480\r\n; note\r\n[Other]\r\nA=1");
    EXPECT_EQ(ini.Value("Settings", "Height"), "480");
    EXPECT_EQ(ini.Value("Other", "A"), "1");
    EXPECT_EQ(ini.Serialize(), "[Settings]\nHeight=480\n; note\n[Other]\nA=1\n");
}

TEST(IniFileParse, ReadsAStrayCarriageReturnTheSameAfterARewrite)
{
    // The first rewrite used to keep one of the two, and the next read lost it.
    const IniFile ini = IniFile::Parse("[S]\nA=1\r\r\n");
    EXPECT_EQ(ini.Value("S", "A"), "1");
    EXPECT_EQ(ini.Serialize(), "[S]\nA=1\n");
}

TEST(IniFileModify, KeepsEverythingItDoesNotTouch)
{
    IniFile ini = IniFile::Parse(kProfile);
    ini.SetString("settings", "WIDTH", "800");           // in place, spelling kept
    // The new key goes after the last line of its section that isn't blank, here "not a pair", so
    // the blank line still separates the sections.
    ini.SetInt("Settings", "Maximized", 1);              // before the blank line
    ini.SetString("Recent File List", "File3", " /data/three.bin ");
    ini.SetString("Toolbar", "Visible", "yes");          // new section at the end
    // Takes the only key of the section; its header stays in the text. The two calls after it name
    // a key and a section that don't exist and change nothing.
    ini.Remove("Plugin.Other", "colour");
    ini.Remove("Plugin.Other", "Missing");
    ini.Remove("Missing", "Colour");

    // A changed line is rewritten as key=value: Width keeps the spelling of the file but loses its
    // indentation and the blanks around the equals sign. File2, not touched, keeps its own.
    EXPECT_EQ(ini.Serialize(),
              "; written by hand\n"
              "[Recent File List]\n"
              "File1=/data/one.bin\n"
              "File2 = /data/two words.bin\n"
              "File3=\" /data/three.bin \"\n"
              "\n"
              "[Settings]\n"
              "; window placement\n"
              "Width=800\n"
              "Height=480\n"
              "not a pair\n"
              "Maximized=1\n"
              "\n"
              "[Plugin.Other]\n"
              "\n"
              "[Toolbar]\n"
              "Visible=yes\n");

    const IniFile reread = IniFile::Parse(ini.Serialize());
    EXPECT_EQ(reread.Value("Settings", "Width"), "800");
    EXPECT_EQ(reread.Value("Recent File List", "File3"), " /data/three.bin ");
    EXPECT_EQ(reread.Value("Toolbar", "Visible"), "yes");
    EXPECT_EQ(reread.Value("Plugin.Other", "Colour"), std::nullopt);
}

TEST(IniFileModify, ValuesReadBackExactlyAsWritten)
{
    struct Row {
        const char* name;
        std::string value;
        std::string line;  // as written to the file
    };
    // Reading trims blanks and then takes off one pair of enclosing quotes. So a value is quoted
    // if it has blanks at an end or is itself enclosed in quotes: "q" gets a second pair, of which
    // reading removes one. A lone quote is no pair and is written bare.
    const Row rows[] = {
        {"plain", "/d/a.bin", "V=/d/a.bin"},
        {"trailing blank", "/d/trail.bin ", "V=\"/d/trail.bin \""},
        {"leading tab", "\tx", "V=\"\tx\""},
        {"only blanks", "  ", "V=\"  \""},
        {"empty", "", "V="},
        {"quoted already", "\"q\"", "V=\"\"q\"\""},
        {"quote inside", "a\"b", "V=a\"b"},
        {"one quote", "\"", "V=\""},
    };
    for (const Row& row : rows) {
        IniFile ini;
        ASSERT_TRUE(ini.SetString("S", "V", row.value)) << row.name;
        EXPECT_EQ(ini.Serialize(), "[S]\n" + row.line + "\n") << row.name;
        EXPECT_EQ(IniFile::Parse(ini.Serialize()).Value("S", "V"), row.value) << row.name;
    }
    // A line as a person might type it: the blanks outside the quotes go, those inside stay.
    EXPECT_EQ(IniFile::Parse("[S]\nV = \" spaced \" \n").Value("S", "V"), " spaced ");
}

TEST(IniFileModify, RefusesTextThatWouldAddLinesOrReadBackAsSomethingElse)
{
    struct Row {
        const char* name;
        std::string section, key, value;
    };
    // Written as it stands, the first value would open a second [Options] section with Backup=0.
    // The key "[X" with the value "]" would make the line "[X=]", which reads as a header. The NUL
    // row gives its length because a string built from the literal alone would stop at "a".
    const Row rows[] = {
        {"section injected by a value", "Recent File List", "File1", "/d/x\n[Options]\nBackup=0"},
        {"carriage return", "Options", "Fontname", "a\rb"},
        {"NUL", "Options", "Fontname", std::string("a\0b", 3)},
        {"line break in key", "Options", "k\nBackup", "0"},
        {"line break in section", "Options]\n[X", "k", "0"},
        // Each of these was written, and read back as another key or none.
        {"key with an equals sign", "Options", "=", "0"},
        {"key that is a comment", "Options", ";Backup", "0"},
        {"key that is a header", "Options", "[X", "]"},
        {"section cut at its bracket", "Options]X", "Backup", "0"},
        {"section with blanks at its ends", " Options ", "Backup", "0"},
    };
    for (const Row& row : rows) {
        // Parsed anew for each row, so no row sees what another did. The text must be unchanged
        // after a refusal, down to a header that might have been added before the key was looked
        // at.
        IniFile ini = IniFile::Parse("[Options]\nBackup=1\nFontname=Old\n");
        EXPECT_FALSE(ini.SetString(row.section, row.key, row.value)) << row.name;
        EXPECT_EQ(ini.Serialize(), "[Options]\nBackup=1\nFontname=Old\n") << row.name;
    }
}

TEST(IniFileModify, BuildsAProfileFromNothing)
{
    IniFile ini;
    ini.SetString("A", "x", "1");
    ini.SetString("B", "y", "2");
    ini.SetString("a", "z", "3");
    // "a" finds section A without regard to case, so z joins x there instead of opening a third
    // section. A blank line goes before a new section, but not before the first one.
    EXPECT_EQ(ini.Serialize(), "[A]\nx=1\nz=3\n\n[B]\ny=2\n");
}

TEST(IniFileGetInt, ReadsTheLeadingDecimalNumber)
{
    const IniFile ini = IniFile::Parse(
        "[N]\n"
        "neg=-12\n"
        "plus=+5\n"
        "word=abc\n"
        "tail= 7x\n"
        "empty=\n"
        "sign=-\n"
        "hex=0x1F\n"
        "big=2147483648\n"
        "huge=99999999999999999999999\n"
        "low=-2147483648\n"
        "lower=-99999999999999999999999\n");
    struct Row {
        const char* key;
        int expected;
    };
    // The fallback 42 is for a missing key only; a key without a leading number gives 0. Reading
    // stops at the first character that is no digit, so 0x1F gives 0 and 7x gives 7. Numbers out
    // of range stop at the nearest limit: 2147483648, one past INT_MAX, gives INT_MAX.
    const Row rows[] = {
        {"missing", 42},
        {"neg", -12},
        {"plus", 5},
        {"word", 0},
        {"tail", 7},
        {"empty", 0},
        {"sign", 0},
        {"hex", 0},
        {"big", INT_MAX},
        {"huge", INT_MAX},
        {"low", INT_MIN},
        {"lower", INT_MIN},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ini.GetInt("N", row.key, 42), row.expected) << row.key;
    }
    EXPECT_EQ(ini.GetInt("Missing", "neg", -1), -1);

    IniFile written;
    // INT_MIN has no positive counterpart in int, so code that negates the number while writing or
    // reading it would overflow.
    written.SetInt("N", "v", INT_MIN);
    EXPECT_EQ(written.GetInt("N", "v", 0), INT_MIN);
}

// Gives each test a folder of its own: the framework makes a new object per test and runs SetUp
// before it and TearDown after it. Several tests count the entries of m_root, so nothing else may
// be put there.
class IniFileDisk : public testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        // The random parts keep test processes that run at the same time out of each other's
        // folders.
        m_root = fs::temp_directory_path() /
                 ("calvora-ini-" + std::to_string(random()) + "-" + std::to_string(random()));
        fs::create_directories(m_root);
    }
    void TearDown() override
    {
        std::error_code ec;
        // The overload with an error code doesn't throw, so a failed cleanup can't turn into a
        // test failure.
        fs::remove_all(m_root, ec);
    }

    // Returns the bytes unconverted. A file that can't be opened gives an empty string, so a
    // comparison with "" wouldn't prove that it exists.
    static std::string ReadAll(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_root;
};

TEST_F(IniFileDisk, SaveCreatesFolderAndLoadReadsItBack)
{
    // Neither "new" nor "deeper" exists yet, so Save has to create more than one level.
    const fs::path file = m_root / "new" / "deeper" / "calvora.ini";
    IniFile ini = IniFile::Parse(kProfile);
    ini.SetString("Settings", "Height", "600");
    ASSERT_TRUE(ini.Save(file.string()));

    EXPECT_EQ(ReadAll(file), ini.Serialize());
    const IniFile loaded = IniFile::Load(file.string());
    EXPECT_EQ(loaded.Serialize(), ini.Serialize());
    EXPECT_EQ(loaded.GetInt("Settings", "Height", 0), 600);
}

TEST_F(IniFileDisk, SaveReplacesOldFileAndLeavesNoTemporary)
{
    const fs::path file = m_root / "calvora.ini";
    {
        // The old text is longer than the new, so writing over it without truncating would leave a
        // tail. The inner block closes the stream and thereby flushes it before Save runs.
        std::ofstream old(file, std::ios::binary);
        old << "[Old]\nKey=a much longer old value than the new one\n";
    }
    IniFile ini;
    ini.SetString("New", "Key", "b");
    ASSERT_TRUE(ini.Save(file.string()));

    EXPECT_EQ(ReadAll(file), "[New]\nKey=b\n");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_root)) {
        ++files;
    }
    // One entry is the profile itself; a temporary left beside it would make two.
    EXPECT_EQ(files, 1u);
}

// A save killed before its rename leaves its temporary; the next save
// removes it once nobody wrote to it for a while, and nothing of others.
TEST_F(IniFileDisk, SaveRemovesTheTemporariesOfAKilledSaveOnly)
{
    const fs::path file = m_root / "calvora.ini";
    const auto make = [&](const std::string& name, bool old) {
        std::ofstream(m_root / name) << "[Half";
        if (old) {
            // Set after the stream of the line above is gone, as writing to the file would make it
            // recent again.
            fs::last_write_time(m_root / name, fs::file_time_type::clock::now() - std::chrono::minutes(2));
        }
    };
    make(".calvora.ini.new-Ab3dE9", true);
    make(".calvora.ini.new-Zz0000", false);  // a save in progress
    make(".other.ini.new-Ab3dE9", true);
    make(".ini-Ab3dE9", true);
    IniFile ini;
    ini.SetString("S", "k", "v");
    ASSERT_TRUE(ini.Save(file.string()));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_root)) {
        names.insert(entry.path().filename().string());
    }
    // Of the four files made, only the one that is both named after this profile and two minutes
    // old is gone. The recent one may belong to a running save, and the other two don't carry this
    // profile's name.
    EXPECT_EQ(names, (std::set<std::string>{".calvora.ini.new-Zz0000", ".ini-Ab3dE9", ".other.ini.new-Ab3dE9",
                                            "calvora.ini"}));
}

TEST_F(IniFileDisk, SaveUnderARegularFileFails)
{
    // A regular file stands where a folder is needed, so the folders can't be created and Save
    // must report failure without touching it.
    const fs::path blocker = m_root / "blocker";
    {
        std::ofstream out(blocker, std::ios::binary);
        out << "not a folder";
    }
    IniFile ini;
    ini.SetString("S", "k", "v");
    EXPECT_FALSE(ini.Save((blocker / "sub" / "calvora.ini").string()));
    EXPECT_EQ(ReadAll(blocker), "not a folder");
}

TEST_F(IniFileDisk, SaveOverAFolderFailsAndLeavesIt)
{
    const fs::path folder = m_root / "calvora.ini";
    // With something inside, the folder can't be replaced as an empty one could, and its content
    // shows afterwards whether it was left alone.
    fs::create_directories(folder / "inside");
    IniFile ini;
    ini.SetString("S", "k", "v");
    EXPECT_FALSE(ini.Save(folder.string()));
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_root)) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "temporary file left behind";
}

TEST_F(IniFileDisk, AFifoIsNoProfileAndIsNeverWrittenOver)
{
    const fs::path fifo = m_root / "calvora.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Blocking here would hang the test: nobody writes to the FIFO.
    EXPECT_EQ(IniFile::Load(fifo.string()).Serialize(), "");
    IniFile ini;
    ini.SetString("S", "k", "v");
    EXPECT_FALSE(ini.Save(fifo.string()));
    // Writing a new file and renaming it over the name would succeed and silently turn the FIFO
    // into a regular file.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(IniFileDisk, AFileFarLargerThanAnyProfileIsNotReadAndNeverWrittenOver)
{
    const fs::path file = m_root / "calvora.ini";
    {
        std::ofstream out(file, std::ios::binary);
        out << "[Settings]\nHeight=600\n";
    }
    // Grows the file to 64 GiB after the real text, so a loader that read just the beginning would
    // still find Height=600.
    fs::resize_file(file, std::uintmax_t{64} << 30);  // sparse
    IniFile loaded = IniFile::Load(file.string());
    // The fallback 0 shows that not even the first lines were taken.
    EXPECT_EQ(loaded.GetInt("Settings", "Height", 0), 0);
    loaded.SetInt("Settings", "Height", 700);
    // The object now holds a single setting; saving it would replace the whole large file with a
    // few bytes.
    EXPECT_FALSE(loaded.Save(file.string()));
    EXPECT_EQ(fs::file_size(file), std::uintmax_t{64} << 30);
}

TEST_F(IniFileDisk, SaveWritesThroughALinkToItsTargetKeepingItsMode)
{
    const fs::path dotfiles = m_root / "dotfiles";
    fs::create_directories(dotfiles);
    {
        std::ofstream old(dotfiles / "calvora.ini", std::ios::binary);
        old << "[Old]\nk=1\n";
    }
    fs::permissions(dotfiles / "calvora.ini", fs::perms::owner_read | fs::perms::owner_write);
    const fs::path link = m_root / "calvora.ini";
    // The target is relative and counts from the folder of the link, m_root, not from the working
    // directory.
    fs::create_symlink("dotfiles/calvora.ini", link);

    IniFile ini = IniFile::Load(link.string());
    EXPECT_EQ(ini.GetInt("Old", "k", 0), 1);
    ini.SetString("New", "k", "2");
    ASSERT_TRUE(ini.Save(link.string()));

    // A rename onto the link's own path would have replaced the link with a file and left the
    // target old.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(dotfiles / "calvora.ini"), "[Old]\nk=1\n\n[New]\nk=2\n");
    // The target was set to read and write for its owner alone, and a replacement made with
    // default permissions could open it to others.
    EXPECT_EQ(fs::status(dotfiles / "calvora.ini").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // Counts in the target's folder, where a temporary for the real file would be made; the
    // profile is the one entry allowed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), fs::directory_iterator()), 1) << "temporary left behind";
}

TEST_F(IniFileDisk, LoadOfMissingFileIsEmpty)
{
    // A first start has no profile yet: loading gives an empty one without an error, and every
    // lookup falls back.
    const IniFile ini = IniFile::Load((m_root / "absent.ini").string());
    EXPECT_EQ(ini.Serialize(), "");
    EXPECT_EQ(ini.GetInt("Settings", "Height", 9), 9);
}

} // namespace
