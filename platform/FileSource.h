// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileStamp.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// A file read in place, a piece at a time, without mapping it: another
// program may truncate it at any moment, and a read past its new end comes
// back short instead of faulting. Reads do not move a file position, so
// they may come from any thread.
class FileSource {
public:
    // Opens a regular file or a block device read-only; nullptr with errno
    // set when it cannot be opened, and EINVAL for any other kind of file.
    static std::unique_ptr<FileSource> Open(const std::string& path);
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // The size when it was opened (a block device's from the device).
    std::int64_t Size() const { return m_size; }
    const FileStamp& Stamp() const { return m_stamp; }
    bool IsBlockDevice() const { return m_blockDevice; }
    const std::string& Path() const { return m_path; }
    int Handle() const { return m_fd; }

    // Reads out.size() bytes from offset; the count read, short only where
    // the file now ends (or on an error, with errno set).
    std::int64_t ReadAt(std::int64_t offset, std::span<std::uint8_t> out) const;
    // The size the file has now; -1 when that cannot be told.
    std::int64_t CurrentSize() const;

private:
    FileSource() = default;

    int m_fd = -1;
    std::int64_t m_size = 0;
    FileStamp m_stamp;
    bool m_blockDevice = false;
    std::string m_path;
};
