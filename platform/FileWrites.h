// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Plain POSIX steps that every writer of whole files and journals shares.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The folder a path names its file in: "." for a bare name.
std::string FolderOf(const std::string& path);

// Writes all of data, at offset, or at the file's position when offset is
// negative; false with errno set when the system refuses.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset = -1);

// Flushes the folder of path, so that a name made or renamed in it lasts.
bool SyncFolder(const std::string& path);
