// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

enum class FolderStatus {
    Ok,
    Failed,      // errno says why
    NotAFolder,
    Link,        // a symbolic link, which is never followed
    OtherOwner,
};
// The folder at path, made with any missing parents, and made mode 0700;
// one that is not the user's own folder is left as it is.
FolderStatus MakePrivateFolder(const std::string& path);

// Reads up to to.size() bytes of the open file fd from offset; fewer at its
// end or on an error. Returns how many.
std::int64_t ReadUpTo(int fd, std::int64_t offset, std::span<std::uint8_t> to);
// Reads exactly to.size() bytes of the open file fd from offset.
bool ReadFully(int fd, std::int64_t offset, std::span<std::uint8_t> to);

// Names of the regular files in folder whose names end with suffix.
std::vector<std::string> FilesEndingWith(const std::string& folder, const std::string& suffix);

// Removes the temporary files (NAME.new) in folder that no live process
// holds and nobody wrote to for a minute: what a program that died while
// writing one left behind.
void RemoveStaleTemporaries(const std::string& folder);

// Writes a file of mode 0600 whole so that the name holds either its old
// contents or all the new ones: a temporary file, flushed, renamed.
bool WritePrivateFile(const std::string& path, std::span<const std::uint8_t> bytes);

// One journal file, mode 0600, locked (flock) by the process holding it
// open, so another process never takes it for one a dead program left.
// Appends reach the kernel at once; the disk is reached off the calling
// thread (SyncSoon), so nobody waits for it.
class JournalFile {
public:
    // A new file at path holding `head`: written under a temporary name and
    // locked first, so nobody sees it without its head. Null on failure.
    static std::unique_ptr<JournalFile> Create(const std::string& path, std::span<const std::uint8_t> head);
    enum class OpenStatus { Ok, Busy, Failed };
    // An existing journal, locked; Busy while a live process holds it.
    static OpenStatus Open(const std::string& path, std::unique_ptr<JournalFile>& file);

    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;
    // Waits for a flush in progress and closes; the file stays.
    ~JournalFile();

    const std::string& Path() const { return m_path; }
    std::int64_t Size() const { return m_size; }
    // Seconds since the epoch of the last write.
    std::int64_t ModifiedTime() const;

    bool Append(std::span<const std::uint8_t> bytes);
    // Reads exactly to.size() bytes from offset.
    bool ReadAt(std::int64_t offset, std::span<std::uint8_t> to) const;
    // Whether every byte from offset to the end is zero (false also when
    // they cannot be read); holes are skipped, never read.
    bool ZerosFrom(std::int64_t offset) const;
    bool Truncate(std::int64_t size);
    // The whole file replaced by `bytes` at once, flushed before it takes the name.
    bool Replace(std::span<const std::uint8_t> bytes);
    // Asks for everything written so far to reach the disk, soon.
    void SyncSoon();
    // The same, waiting for it and for a flush in progress.
    bool SyncNow();
    // Deletes the file.
    void Remove();

private:
    JournalFile(int fd, std::string path, std::int64_t size);
    void SyncLoop();

    std::string m_path;
    int m_fd;
    std::int64_t m_size;
    bool m_syncFolder = false;

    // The flusher: m_wantMutex guards the request, m_fdMutex the descriptor
    // while it is flushed, so that a request never waits for the disk.
    std::mutex m_wantMutex;
    std::condition_variable m_wake;
    bool m_syncWanted = false;
    bool m_stop = false;
    std::mutex m_fdMutex;
    std::thread m_syncer;
};
