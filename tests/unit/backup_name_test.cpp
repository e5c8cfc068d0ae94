// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/BackupName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Runs a table of paths through BackupPathFor: the part after the last slash is cut at its first
// dot, its ASCII letters are upper-cased and .BAK is added, while the folder stays as it is. An
// empty path, or .bak in any case anywhere in it, gives no backup path.
TEST(BackupNamePath, DerivesUpperCaseBakBesideTheDocument)
{
    struct Row {
        const char* name;
        std::string path;
        std::optional<std::string> backup;
    };
    // The escape \xA4 ends at the p, which is no hex digit; a letter from a to f there would be
    // read into it.
    const Row rows[] = {
        {"simple", "/data/report.bin", "/data/REPORT.BAK"},
        {"dotted folder untouched", "/data/v1.2/a.bin", "/data/v1.2/A.BAK"},
        {"folder case kept", "/Home/Mixed/x.y", "/Home/Mixed/X.BAK"},
        {"no extension", "/data/README", "/data/README.BAK"},
        {"cut at first dot", "/d/archive.tar.gz", "/d/ARCHIVE.BAK"},
        {"leading dot", "/d/.hidden", "/d/.BAK"},
        {"no folder", "notes.txt", "NOTES.BAK"},
        {"root file", "/a.bin", "/A.BAK"},
        {"non-ASCII bytes kept", "/d/\xC3\xA4pfel.bin", "/d/\xC3\xA4PFEL.BAK"},
        {"empty", "", std::nullopt},
        {"already a backup", "/d/FILE.BAK", std::nullopt},
        {"bak in folder", "/x.bak/a.bin", std::nullopt},
        {"bak mid name, mixed case", "/d/file.Bak.txt", std::nullopt},
        {"bak prefix of longer extension", "/d/a.bakery", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(BackupPathFor(row.path), row.backup) << row.name;
    }
}

} // namespace
