// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/InPlaceSave.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <span>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A new folder for as long as the object lives. A child killed by SIGKILL or left through _exit
// runs no destructors, so the folder is still there for the parent to look into.
struct Folder {
    std::string path;
    Folder()
    {
        // mkdtemp replaces the six X in place, which is why the name is a local string with a
        // writable buffer and not a literal.
        std::string name = ::testing::TempDir() + "/inplaceXXXXXX";
        path = mkdtemp(name.data());
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// Reads by absolute offset without moving a file position. A short read is reported but doesn't
// stop the test, as ASSERT needs a function returning void; the bytes not read stay zero in the
// result.
Bytes ReadAt(const std::string& path, std::int64_t offset, std::size_t size)
{
    Bytes bytes(size);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(pread(fd, bytes.data(), size, offset), static_cast<ssize_t>(size));
    close(fd);
    return bytes;
}

// The file must already exist, since it's opened without O_CREAT. A failed ASSERT leaves only this
// function, and the caller goes on.
void WriteAt(const std::string& path, std::int64_t offset, const Bytes& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

// A sparse file of `size` bytes with old bytes where the save writes, and
// markers beside them that nothing may touch.
struct Sparse {
    std::string path;
    std::int64_t size;
    std::vector<std::int64_t> offsets;
    std::vector<Bytes> oldBytes;
    std::vector<Bytes> newBytes;

    Sparse(const std::string& folder, std::int64_t fileSize) : path(folder + "/big.img"), size(fileSize)
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Sets the length without writing data, so even the 2^36 byte file takes disk space only
        // near the bytes written below. Everything else reads as zero.
        EXPECT_EQ(ftruncate(fd, size), 0);
        close(fd);
        // Near the start, across 2^31 and 2^32, and the last byte.
        offsets = {5, (std::int64_t{1} << 31) - 3, (std::int64_t{1} << 32) - 8, size - 1};
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            // The range at 2^31 - 3 runs 6000 bytes and so crosses 2^31 after its third byte. The
            // one at 2^32 - 8 has 16 bytes, eight on each side of 2^32. The last is the single
            // final byte, where a write too long would grow the file.
            const std::size_t length = k == 0 || k == 1 ? 6000 : k == 2 ? 16 : 1;
            // Each range has its own old and new value, for k = 2 0x12 and 0xA2, so bytes put into
            // the wrong range show up. None of them equals the marker 0x5A or the zero of a hole.
            oldBytes.emplace_back(length, static_cast<std::uint8_t>(0x10 + k));
            newBytes.emplace_back(length, static_cast<std::uint8_t>(0xA0 + k));
            WriteAt(path, offsets[k], oldBytes.back());
            // The marker is the byte just before the range, so a write that starts one too early
            // destroys it.
            WriteAt(path, offsets[k] - 1, {0x5A});
        }
    }
    // Pairs each offset with its new bytes, in ascending order of offset.
    std::vector<ChangedRange> Ranges() const
    {
        std::vector<ChangedRange> ranges;
        for (std::size_t k = 0; k < offsets.size(); ++k)
            ranges.push_back({offsets[k], newBytes[k]});
        return ranges;
    }
    // Whether every range holds its old bytes (false), or every one its new (true).
    std::optional<bool> Holds() const
    {
        bool allOld = true;
        bool allNew = true;
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            const Bytes now = ReadAt(path, offsets[k], oldBytes[k].size());
            allOld = allOld && now == oldBytes[k];
            allNew = allNew && now == newBytes[k];
            // The markers are checked on every call, whatever the ranges hold, so each test that
            // asks for old or new also proves the neighbours untouched.
            EXPECT_EQ(ReadAt(path, offsets[k] - 1, 1), Bytes{0x5A}) << offsets[k];
        }
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, size);
        // Old and new bytes differ, so the two flags can be equal only when both are false: a
        // mixture. The empty optional equals neither true nor false, so a caller's comparison
        // fails either way.
        if (allOld == allNew)
            return std::nullopt;
        return allNew;
    }
};

// Opens the file for reading and writing and closes the descriptor itself once the save has
// returned.
bool Save(const Sparse& file, const std::string& rollback)
{
    const int fd = open(file.path.c_str(), O_RDWR | O_CLOEXEC);
    const auto ranges = file.Ranges();
    const bool saved = SaveRangesInPlace(fd, file.path, ranges, rollback);
    close(fd);
    return saved;
}

// Kills a child process that saves `ranges` of file at `step`.
void SaveKilledAt(SaveStep step, const std::string& path, std::span<const ChangedRange> ranges,
                  const std::string& rollback)
{
    const pid_t child = fork();
    if (child == 0) {
        // The hook is set after the fork and so lives in the child's memory alone; saves in the
        // parent run without it.
        SetSaveStepHook([step](SaveStep at) {
            if (at == step)
                raise(SIGKILL);
        });
        const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        SaveRangesInPlace(fd, path, ranges, rollback);
        // Reached only when the save never reported the wanted step. _exit keeps the child from
        // running the rest of the test and from flushing output buffers copied from the parent;
        // the normal exit then fails the signal check below.
        _exit(0);
    }
    int status = 0;
    // Waits until the child is dead, so recovery never runs beside a save that is still writing.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << static_cast<int>(step);
}

// The record file stays for the next save, marked done; a later save with
// a shorter record over it, killed half-way, goes back to the first save's bytes.
TEST(InPlaceSave, WritesOnlyTheRangesOfAFileOfAnySize)
{
    // The first size ends shortly after 2^32, close behind the third range; the second needs
    // offsets of more than 32 bits for its last byte.
    for (const std::int64_t size : {(std::int64_t{1} << 32) + 17, std::int64_t{1} << 36}) {
        Folder folder;
        const Sparse file(folder.path, size);
        const std::string rollback = folder.path + "/a" + kRollbackSuffix;
        ASSERT_TRUE(Save(file, rollback)) << size;
        EXPECT_EQ(file.Holds(), true) << size;

        const Bytes later(3, 0xEE);
        // Two ranges of three bytes make a record shorter than that of the first save with its
        // four ranges, so bytes of the old record could lie behind the new one. Recovery must not
        // take them for its own.
        const ChangedRange shorter[] = {{file.offsets[1], later}, {file.offsets[2], later}};
        SaveKilledAt(SaveStep::FirstRangeWritten, file.path, shorter, rollback);
        // Shows that the killed save had changed the file, so the rollback below has something to
        // undo.
        EXPECT_EQ(ReadAt(file.path, file.offsets[1], 3), later);
        EXPECT_EQ(RecoverRollback(rollback).status, RollbackStatus::RolledBack) << size;
        // True here means the bytes of the first save, which were the old ones for the second.
        EXPECT_EQ(file.Holds(), true) << size;
        EXPECT_NE(access(rollback.c_str(), F_OK), 0) << size;
    }
}

// A save killed at each step, then recovery as at the next start: the file
// is wholly old or wholly new.
TEST(InPlaceSave, ASaveKilledAtAnyStepRecoversToTheOldOrTheNewFile)
{
    // Until the record is whole the target is unchanged, so there is nothing to undo. With the
    // record flushed, recovery puts the old bytes back even if no range was written yet. Once all
    // the ranges hold their new bytes it keeps them and reports Completed, and after the mark
    // there is nothing left to do.
    const struct {
        SaveStep step;
        RollbackStatus recovery;
        bool holdsNew;
    } cases[] = {
        {SaveStep::Begin, RollbackStatus::Nothing, false},
        {SaveStep::RecordHalfWritten, RollbackStatus::Nothing, false},
        {SaveStep::RecordFlushed, RollbackStatus::RolledBack, false},
        {SaveStep::FirstRangeWritten, RollbackStatus::RolledBack, false},
        // A kill leaves what was written in the page cache.
        {SaveStep::RangesWritten, RollbackStatus::Completed, true},
        {SaveStep::FileFlushed, RollbackStatus::Completed, true},
        {SaveStep::RecordMarked, RollbackStatus::Nothing, true},
    };
    for (const auto& c : cases) {
        const int step = static_cast<int>(c.step);
        Folder folder;
        const Sparse file(folder.path, (std::int64_t{1} << 32) + 17);
        const std::string rollback = folder.path + "/a" + kRollbackSuffix;
        const auto ranges = file.Ranges();
        SaveKilledAt(c.step, file.path, ranges, rollback);

        const RollbackReport report = RecoverRollback(rollback);
        EXPECT_EQ(report.status, c.recovery) << step;
        if (c.recovery == RollbackStatus::RolledBack) {
            EXPECT_EQ(report.path, file.path) << step;
        }
        // A file left half old and half new gives an empty optional and fails in every row,
        // whichever state the row expects.
        EXPECT_EQ(file.Holds(), c.holdsNew) << step;
        // access fails when the record is gone. It must be gone after every outcome, or a later
        // start would find it again.
        EXPECT_NE(access(rollback.c_str(), F_OK), 0) << step;
    }
}

// The record names the file by device and inode: a file replaced since, or
// gone, is left alone.
TEST(InPlaceSave, RecoveryLeavesAnotherFileUnderTheNameAlone)
{
    for (const bool replaced : {true, false}) {
        Folder folder;
        const Sparse file(folder.path, (std::int64_t{1} << 32) + 17);
        const std::string rollback = folder.path + "/a" + kRollbackSuffix;
        const auto ranges = file.Ranges();
        SaveKilledAt(SaveStep::FirstRangeWritten, file.path, ranges, rollback);
        const std::string moved = folder.path + "/moved";
        // A rename keeps the inode, so the half-saved file lives on as "moved". That also keeps
        // its inode number in use, and the file created below can't be given the same one.
        ASSERT_EQ(rename(file.path.c_str(), moved.c_str()), 0);
        if (replaced) {
            const int fd = open(file.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            // The same size as the original, so the length can't tell the two apart.
            ASSERT_EQ(ftruncate(fd, file.size), 0);
            close(fd);
        }
        EXPECT_EQ(RecoverRollback(rollback).status, RollbackStatus::OtherFile) << replaced;
        // The first range still holds its new bytes: recovery doesn't go looking for the file
        // under its other name.
        EXPECT_EQ(ReadAt(moved, file.offsets[0], 6000), file.newBytes[0]) << replaced;
        if (replaced) {
            // The replacement is one hole and reads as zero; a rollback into it would have left
            // 0x10 here.
            EXPECT_EQ(ReadAt(file.path, file.offsets[0], 1), Bytes{0}) << replaced;
        }
        EXPECT_NE(access(rollback.c_str(), F_OK), 0) << replaced;
    }
}

} // namespace
