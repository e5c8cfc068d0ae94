// SPDX-License-Identifier: GPL-3.0-or-later
#include "values/DigestJob.h"
#include "values/Digests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DigestKind kAll[] = {DigestKind::Crc32, DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256};

struct Known {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> digests;  // in the order of kAll
};

// 3 MiB and 5 bytes of i % 251: many chunks and a piece of one.
std::vector<std::uint8_t> Counting()
{
    std::vector<std::uint8_t> bytes((std::size_t{3} << 20) + 5);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 251);
    return bytes;
}

// Written down from Python's zlib.crc32 (as %08x) and hashlib.
const std::vector<Known>& KnownDigests()
{
    static const std::vector<Known> known = {
        {"empty", {}, {"00000000", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
                       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"}},
        {"abc", {'a', 'b', 'c'}, {"352441c2", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
                                  "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}},
        {"counting", Counting(), {"454448a1", "028bfcc1395093c0df0dc731de96e1b5", "2e9a2143beea54b151b9922328b9b996b921188d",
                                  "b01669d77761c4dfdfc8fb927821087bcf5c9ef1f917c4f1f8504e529f19edab"}},
    };
    return known;
}

// Feeds as the panel does: pieces as they come, waiting when the copies are full.
std::vector<std::string> RunJob(const std::vector<std::uint8_t>& bytes, std::size_t piece)
{
    DigestJob job(kAll, static_cast<std::int64_t>(bytes.size()), nullptr);
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        const std::size_t taken = job.Feed({bytes.data() + at, n});
        at += taken;
        if (taken < n)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    while (!job.Finished())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_EQ(job.Digested(), static_cast<std::int64_t>(bytes.size()));
    return job.Results();
}

TEST(Digests, MatchKnownDigestsInOneGoAndThroughTheJob)
{
    for (const Known& k : KnownDigests()) {
        for (std::size_t i = 0; i < std::size(kAll); ++i) {
            EXPECT_EQ(HexDigest(kAll[i], k.bytes), k.digests[i]) << k.name << " " << DigestName(kAll[i]);
            EXPECT_EQ(k.digests[i].size(), static_cast<std::size_t>(DigestHexLength(kAll[i]))) << k.name;
        }
        // Pieces that straddle the chunks, and more than all the copies hold at once.
        for (std::size_t piece : {std::size_t{1000}, DigestJob::kChunk * DigestJob::kChunks + 7})
            EXPECT_EQ(RunJob(k.bytes, piece), k.digests) << k.name << " in pieces of " << piece;
    }
}

TEST(DigestJob, StopsAtOnceWhenDroppedHalfWay)
{
    std::vector<std::uint8_t> bytes(DigestJob::kChunk * DigestJob::kChunks, 0x5A);
    const auto begin = std::chrono::steady_clock::now();
    {
        // Far more is announced than ever comes: the workers wait for it.
        DigestJob job(kAll, std::int64_t{1} << 30, nullptr);
        job.Feed(bytes);
        job.Feed(bytes);
        EXPECT_FALSE(job.Finished());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

TEST(DigestJob, WakesTheFeederWhenACopyFreesAndAtTheEnd)
{
    std::atomic<int> wakes{0};
    std::vector<std::uint8_t> bytes(DigestJob::kChunk * DigestJob::kChunks * 16, 1);
    DigestJob job(kAll, static_cast<std::int64_t>(bytes.size()), [&] { ++wakes; });
    // Copying mostly runs ahead of MD5, so the copies fill up and wait. Each
    // short feed is followed by one wake-up, and the end by one more.
    std::size_t at = 0;
    int shortFeeds = 0;
    while (at < bytes.size()) {
        const std::size_t taken = job.Feed({bytes.data() + at, bytes.size() - at});
        if (shortFeeds > 0) {
            ASSERT_GT(taken, 0u) << "a wake-up means there is room again";
        }
        at += taken;
        if (at < bytes.size()) {
            ++shortFeeds;
            while (wakes < shortFeeds)
                std::this_thread::yield();
        }
    }
    while (wakes < shortFeeds + 1)
        std::this_thread::yield();
    EXPECT_TRUE(job.Finished());
    EXPECT_EQ(wakes, shortFeeds + 1);
}

} // namespace
