// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrivateFolder.h"

#include <cerrno>

#include <sys/stat.h>

namespace {

// Tries the runtime folder, then a per-user one under the temporary folder, holding both to one
// check of type, owner and mode.
bool IsPrivateFolder(const std::string& path, uid_t uid)
{
    // lstat looks at a link itself, so S_ISDIR turns it down; mode 0750 fails because 0050 is
    // left.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
           (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

std::string PrivateFolder(const char* runtimeDir, const std::string& tmpDir, const std::string& name, uid_t uid,
                          bool create)
{
    if (runtimeDir != nullptr && runtimeDir[0] == '/' && IsPrivateFolder(runtimeDir, uid))
        return runtimeDir;
    const std::string folder = tmpDir + "/" + name + "-" + std::to_string(uid);
    // EEXIST says only that the name is taken, by whatever kind of file, so the check below still
    // decides.
    if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return IsPrivateFolder(folder, uid) ? folder : std::string();
}
