// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Plain POSIX steps that every writer of whole files and journals shares.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The folder a path names its file in: "." for a bare name.
std::string FolderOf(const std::string& path);

// Writes all of data, at offset, or at the file's position when offset is
// negative; false with errno set when the system refuses.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset = -1);

// Flushes the folder of path, so that a name made or renamed in it lasts.
bool SyncFolder(const std::string& path);

struct stat;

using NameTest = std::function<bool(std::string_view name)>;
// Whether the file at path, open and locked, is shown to be one of ours.
using ProofTest = std::function<bool(const std::string& path, const struct stat& file)>;

// Names of the regular files in folder that `accept` takes.
std::vector<std::string> RegularFilesIn(const std::string& folder, const NameTest& accept);

// Removes the temporaries in folder (the names `isTemporary` takes) that a
// program which died while writing them left behind: regular files of this
// user (of anyone, for root) that nobody holds locked and nobody wrote to for
// a minute. A live writer holds an flock on its temporary for as long as the
// name is its own; the minute covers the moments before it takes the lock
// and after it lets go, and file systems that have no locks. Where a name
// alone does not show a file to be ours, `proven` must take it as well.
void RemoveStaleTemporaries(const std::string& folder, const NameTest& isTemporary, const ProofTest& proven = {});
