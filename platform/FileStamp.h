// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// What a path leads to, links followed: which file it is and how it stood.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
