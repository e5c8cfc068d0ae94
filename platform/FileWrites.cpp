// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileWrites.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Carries out the file steps that writers of whole files have in common: finding a path's folder,
// writing a buffer to its last byte, flushing a folder, listing regular files and clearing
// abandoned temporaries. The clean-up takes its candidates from the listing, then opens each one
// and checks it again, because the folder can change between the two steps. It reports nothing,
// and a file it cannot open or lock stays where it is.
std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        // Either call may take fewer bytes than asked, so the loop resumes where it stopped: 100
        // bytes at offset 10, of which 60 go out, leave size 40 and offset 70.
        const ssize_t done = offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
        if (offset >= 0)
            offset += done;
    }
    return true;
}

bool SyncFolder(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::vector<std::string> RegularFilesIn(const std::string& folder, const NameTest& accept)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st {};
        // lstat judges the entry itself, so a link to a regular file is left out.
        if (accept(name) && ::lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

void RemoveStaleTemporaries(const std::string& folder, const NameTest& isTemporary, const ProofTest& proven)
{
    const std::time_t old = std::time(nullptr) - 60;
    // Root's temporaries have the owner of the file they were to replace.
    const uid_t user = ::geteuid();
    for (const std::string& name : RegularFilesIn(folder, isTemporary)) {
        const std::string path = folder + "/" + name;
        // The folder may be anyone's: a FIFO put there in the meantime must not
        // stop the open, nor a link lead elsewhere.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat st {};
        struct stat named {};
        // unlink goes by name, so the name must still lead to the very file that was opened and
        // locked; device and inode show that.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_uid == user || user == 0) && st.st_mtime < old
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0
            && named.st_dev == st.st_dev && named.st_ino == st.st_ino && (!proven || proven(path, st)))
            ::unlink(path.c_str());
        ::close(fd);
    }
}
