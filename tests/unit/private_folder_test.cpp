// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrivateFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each row builds its own scratch root, lets setUp prepare the runtime and tmp folders in it, and
// then checks which path PrivateFolder returns. The root stands in for the tmp folder, and the
// user id is passed in, so ownership can be varied without changing users. An empty string means
// that no folder was acceptable.
TEST(PrivateFolder, TakesOnlyAFolderOfTheUsersOwnThatNobodyElseMayEnter)
{
    const uid_t me = ::getuid();
    // Folders made by the test belong to the user running it, so asking for this id makes them
    // look like someone else's.
    const uid_t other = me + 1;
    enum Expect { Runtime, Tmp, None };
    struct Row {
        const char* name;
        std::function<void(const fs::path& runtime, const fs::path& own)> setUp;
        bool runtimeSet;
        uid_t uid;
        bool create;
        Expect expect;
    };
    // The umask can take bits away from a new folder's mode, so chmod sets the exact mode
    // afterwards.
    const auto makeFolder = [](const fs::path& path, mode_t mode) {
        fs::create_directory(path);
        ::chmod(path.c_str(), mode);
    };
    // A refused runtime folder falls back to tmp, but a refused tmp folder has no further fallback
    // and gives None.
    const Row rows[] = {
        {"runtime folder of one's own", [&](auto& rt, auto&) { makeFolder(rt, 0700); }, true, me, true, Runtime},
        {"no runtime folder: made in tmp", [](auto&, auto&) {}, false, me, true, Tmp},
        {"runtime folder open to others", [&](auto& rt, auto&) { makeFolder(rt, 0755); }, true, me, true, Tmp},
        {"runtime folder missing", [](auto&, auto&) {}, true, me, true, Tmp},
        {"tmp folder already there", [&](auto&, auto& own) { makeFolder(own, 0700); }, false, me, true, Tmp},
        {"tmp folder open to others", [&](auto&, auto& own) { makeFolder(own, 0777); }, false, me, true, None},
        {"tmp folder is a link", [&](auto& rt, auto& own) { makeFolder(rt, 0700); fs::create_directory_symlink(rt, own); },
         false, me, true, None},
        {"folders of another user", [&](auto& rt, auto&) { makeFolder(rt, 0700); }, true, other, true, None},
        {"looking only, nothing made", [](auto&, auto&) {}, false, me, false, None},
    };
    for (const Row& row : rows) {
        std::random_device random;
        const fs::path root = fs::temp_directory_path() / ("calvora-pf-" + std::to_string(random()));
        fs::create_directories(root);
        const fs::path runtime = root / "runtime";
        // This must match the name PrivateFolder builds from the prefix and user id, or setUp
        // would prepare a folder that is never looked at.
        const fs::path own = root / ("calvora-" + std::to_string(row.uid));
        row.setUp(runtime, own);

        const std::string got = PrivateFolder(row.runtimeSet ? runtime.c_str() : nullptr, root.string(), "calvora",
                                              row.uid, row.create);
        const std::string expected = row.expect == Runtime ? runtime.string() : row.expect == Tmp ? own.string() : "";
        EXPECT_EQ(got, expected) << row.name;
        if (row.expect == Tmp) {
            struct stat st {};
            // lstat does not follow links, so a link in the folder's place would be seen as a
            // link.
            ASSERT_EQ(::lstat(own.c_str(), &st), 0) << row.name;
            EXPECT_EQ(st.st_mode & 0777, 0700u) << row.name;
        }
        fs::remove_all(root);
    }
}

} // namespace
