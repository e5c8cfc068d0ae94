// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ParallelRead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Each test drives ParallelRead on a real descriptor and checks the Outcome it returns against
// what the file holds. TempFile supplies the descriptor and the expected bytes, and sizes are
// given relative to kPiece so that a file's end falls just before, on or inside a piece. The
// cancel test also uses the piece hook, which belongs to the class and not to one reader, so it
// has to be reset afterwards.
constexpr std::int64_t kPiece = ParallelRead::kPiece;

// A temporary file of `size` bytes, none of them zero, each naming its place.
class TempFile {
public:
    explicit TempFile(std::int64_t size)
    {
        std::string name = (std::filesystem::temp_directory_path() / "parallel_read_XXXXXX").string();
        // mkstemp writes the chosen name over the six X characters, so it needs a writable buffer
        // and m_path can be copied only after this call.
        m_fd = mkstemp(name.data());
        m_path = name;
        m_bytes.resize(static_cast<std::size_t>(size));
        for (std::size_t i = 0; i < m_bytes.size(); ++i)
            m_bytes[i] = static_cast<std::uint8_t>(i % 251 + 1);
        EXPECT_EQ(write(m_fd, m_bytes.data(), m_bytes.size()), static_cast<ssize_t>(m_bytes.size()));
    }
    ~TempFile()
    {
        close(m_fd);
        unlink(m_path.c_str());
    }
    int Fd() const { return m_fd; }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    int m_fd = -1;
    std::string m_path;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

TEST(ParallelRead, FillsEveryByteOrStopsWhereTheFileEnds)
{
    struct Case {
        const char* name;
        std::int64_t file;
        std::int64_t asked;
    };
    const Case cases[] = {
        {"nothing", 0, 0},
        {"one byte", 1, 1},
        {"one piece less a byte", kPiece - 1, kPiece - 1},
        {"one piece", kPiece, kPiece},
        {"pieces and a bit", 3 * kPiece + 12345, 3 * kPiece + 12345},
        {"part of a file", 2 * kPiece, kPiece + 7},
        {"a file that shrank inside a piece", kPiece + 100, 3 * kPiece},
        {"a file that shrank at a piece's end", kPiece, 2 * kPiece},
        {"a file that shrank to nothing", 0, kPiece},
    };
    for (const Case& c : cases) {
        const TempFile file(c.file);
        std::vector<std::uint8_t> dest(static_cast<std::size_t>(c.asked), 0);
        // The file and dest are declared before the reader, so they are destroyed after it.
        ParallelRead read(file.Fd(), dest);
        const ParallelRead::Outcome outcome = read.Finish();
        // A short file is a shorter length and not an error: a file of kPiece + 100 bytes asked
        // for 3 * kPiece gives kPiece + 100.
        const std::int64_t expected = std::min(c.file, c.asked);
        EXPECT_EQ(outcome.length, expected) << c.name;
        EXPECT_EQ(outcome.error, 0) << c.name;
        EXPECT_FALSE(outcome.cancelled) << c.name;
        EXPECT_EQ(read.BytesDone(), expected) << c.name;
        EXPECT_TRUE(std::equal(dest.begin(), dest.begin() + expected, file.Bytes().begin())) << c.name;
    }
}

TEST(ParallelRead, AFailedReadGivesItsError)
{
    // A directory can be opened read-only, but reading from it fails with EISDIR.
    const int folder = open(std::filesystem::temp_directory_path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    std::vector<std::uint8_t> dest(static_cast<std::size_t>(2 * kPiece));
    const ParallelRead::Outcome outcome = ParallelRead(folder, dest).Finish();
    close(folder);
    EXPECT_EQ(outcome.error, EISDIR);
}

TEST(ParallelRead, CancelStopsTheThreadsBeforeTheirNextPiece)
{
    const TempFile file(4 * kPiece);
    std::vector<std::uint8_t> dest(file.Bytes().size());
    std::atomic<bool> held{true};
    ParallelRead::SetPieceHook([&] {
        while (held.load())
            std::this_thread::yield();
    });
    ParallelRead read(file.Fd(), dest);
    EXPECT_FALSE(read.WaitFor(std::chrono::milliseconds(20)));
    // Cancel has to come before the hook lets go; in the other order a thread could read a piece
    // before it sees the cancel.
    read.Cancel();
    held = false;
    EXPECT_TRUE(read.WaitFor(std::chrono::seconds(10)));
    const ParallelRead::Outcome outcome = read.Finish();
    // The hook refers to the local flag, so it is cleared before the test returns, and only after
    // Finish.
    ParallelRead::SetPieceHook(nullptr);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(read.BytesDone(), 0);
}
