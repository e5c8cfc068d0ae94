// SPDX-License-Identifier: GPL-3.0-or-later
#include "doc/ByteStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes) { MovableBlock::SetAllocationLimit(bytes); }
    ~AllocationLimit() { MovableBlock::SetAllocationLimit(std::nullopt); }
};

Bytes Contents(const ByteStore& store)
{
    Bytes out(static_cast<std::size_t>(store.Size()));
    store.Read(0, out);
    return out;
}

Bytes Counting(std::size_t n)
{
    Bytes bytes(n);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

// A store as a load leaves it: the bytes behind room in front.
ByteStore Loaded(const Bytes& bytes, std::int32_t room)
{
    auto block = MovableBlock::Alloc(room + static_cast<std::int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), MovableBlock::Lock(*block).Bytes().begin() + room);
    return ByteStore(std::move(*block), room);
}

// Every way to reach a range gives the model's bytes, in at most two pieces.
void ExpectRange(const ByteStore& store, const Bytes& model, std::int64_t offset, std::int64_t length)
{
    Bytes read(static_cast<std::size_t>(length));
    store.Read(offset, read);
    Bytes pieces;
    int count = 0;
    store.ForEachPiece(offset, length, [&](std::span<const std::uint8_t> piece) {
        pieces.insert(pieces.end(), piece.begin(), piece.end());
        ++count;
    });
    const Bytes want(model.begin() + offset, model.begin() + offset + length);
    EXPECT_EQ(read, want) << offset << "+" << length;
    EXPECT_EQ(pieces, want) << offset << "+" << length;
    EXPECT_LE(count, 2);
}

} // namespace

// Edits clustered at one place (typing, a held key) and scattered ones that
// move the gap, big ones that outgrow its room or leave too much of it, with
// reads across the gap and whole runs between them, against a plain vector.
TEST(ByteStore, EditsAnywhereKeepTheBytesOfAPlainModel)
{
    struct Case {
        const char* name;
        bool loaded;       // starts as a load leaves it, else empty
        bool clustered;    // each edit next to the last
        int bigEvery;      // every so many edits is a big one (0: none)
        int wholeEvery;    // every so many edits the bytes are taken whole
    };
    const Case cases[] = {
        {"typing into a loaded file", true, true, 0, 50},
        {"typing from nothing", false, true, 0, 0},
        {"scattered", true, false, 0, 7},
        {"scattered with big edits", false, false, 5, 3},
        {"clustered with big edits", true, true, 9, 11},
    };
    for (const Case& c : cases) {
        std::mt19937 random(7);
        Bytes model = c.loaded ? Counting(5000) : Bytes{};
        ByteStore store = c.loaded ? Loaded(model, 4096) : ByteStore();
        std::int64_t at = 0;
        for (int i = 1; i <= 600; ++i) {
            const auto size = static_cast<std::int64_t>(model.size());
            if (!c.clustered || i % 97 == 0)
                at = std::uniform_int_distribution<std::int64_t>(0, size)(random);
            at = std::min(at, size);
            const bool big = c.bigEvery > 0 && i % c.bigEvery == 0;
            const std::int64_t n = big ? std::uniform_int_distribution<std::int64_t>(1, 200000)(random) : 1;
            if (random() % 3 != 0 || at == size) {
                const auto fill = static_cast<std::uint8_t>(i);
                ASSERT_TRUE(store.Insert(at, n, fill)) << c.name << " step " << i;
                model.insert(model.begin() + at, static_cast<std::size_t>(n), fill);
                at += n;
            } else {
                const std::int64_t length = std::min(n, size - at);
                store.Erase(at, length);
                model.erase(model.begin() + at, model.begin() + at + length);
            }
            ASSERT_EQ(store.Size(), static_cast<std::int64_t>(model.size())) << c.name << " step " << i;
            const auto now = static_cast<std::int64_t>(model.size());
            const std::int64_t from = std::max<std::int64_t>(at - 3, 0);
            ExpectRange(store, model, from, std::min<std::int64_t>(7, now - from));
            if (now > 0) {
                const std::int64_t last = std::min(at, now - 1);
                EXPECT_EQ(store.At(last), model[static_cast<std::size_t>(last)]);
            }
            if (c.wholeEvery > 0 && i % c.wholeEvery == 0) {
                const auto whole = store.Whole();
                ASSERT_TRUE(std::equal(whole.begin(), whole.end(), model.begin(), model.end()))
                    << c.name << " step " << i;
            }
        }
        EXPECT_EQ(Contents(store), model) << c.name;
    }
}

// Overwrites and runs that reach over the gap, on both sides of it.
TEST(ByteStore, OverwritesAndRunsAcrossTheGap)
{
    Bytes model = Counting(100);
    ByteStore store = Loaded(model, 4096);
    ASSERT_TRUE(store.Insert(40, 2, 0xEE));  // the gap now follows offset 42
    model.insert(model.begin() + 40, 2, 0xEE);
    const Bytes patch{9, 8, 7, 6, 5, 4};
    store.Overwrite(39, patch);
    std::copy(patch.begin(), patch.end(), model.begin() + 39);
    store.Fill(10, 50, 0x33);
    std::fill_n(model.begin() + 10, 50, 0x33);
    ExpectRange(store, model, 0, 102);
    const auto run = store.Run(30, 30);
    EXPECT_TRUE(std::equal(run.begin(), run.end(), model.begin() + 30));
    EXPECT_EQ(Contents(store), model);
}

// The limit counts the document's bytes, not the room kept for them, so an
// insertion without memory for its bytes fails, with nothing changed,
// wherever the gap is; a deletion always goes through.
TEST(ByteStore, AnInsertionWithoutMemoryChangesNothingWhereverTheGapIs)
{
    struct Case {
        const char* name;
        std::int64_t gapAt;  // where an edit left the gap
        bool whole;          // then the bytes were taken whole, closing it towards the end
    };
    for (const Case& c : {Case{"gap in front", 0, false}, Case{"gap inside", 500, false},
                          Case{"gap at the end", 999, true}}) {
        const Bytes start = Counting(1000);
        ByteStore store = Loaded(start, 4096);
        ASSERT_TRUE(store.Insert(c.gapAt, 1, 0));
        store.Erase(c.gapAt, 1);
        if (c.whole)
            store.Whole();
        {
            AllocationLimit limit(1001);
            EXPECT_TRUE(store.Insert(c.gapAt, 1, 0xAA)) << c.name;
            for (const std::int64_t at : {std::int64_t{0}, c.gapAt, std::int64_t{1001}})
                EXPECT_FALSE(store.Insert(at, 1, 0xBB)) << c.name << " at " << at;
            EXPECT_FALSE(store.Insert(c.gapAt, 100000, 0xBB)) << c.name << ": past the room too";
            EXPECT_EQ(store.Size(), 1001) << c.name;
            store.Erase(c.gapAt, 1);
        }
        EXPECT_EQ(Contents(store), start) << c.name;
    }
    AllocationLimit none(0);
    ByteStore empty;
    EXPECT_FALSE(empty.Insert(0, 1, 0));
    EXPECT_FALSE(empty.HasBlock());
}

TEST(ByteStore, RoomInFrontIsWholePagesWithinTheLargestBlock)
{
    for (const std::int64_t size : {std::int64_t{0}, std::int64_t{5000}, std::int64_t{1} << 30,
                                    std::int64_t{0x7FFFFFFF} - 10000, std::int64_t{0x7FFFFFFF}}) {
        const std::int64_t room = ByteStore::RoomInFront(size);
        EXPECT_EQ(room % 4096, 0) << size;
        EXPECT_LE(size + room, 0x7FFFFFFF) << size;
        EXPECT_GE(room, std::min<std::int64_t>(0x7FFFFFFF - size, 65536) / 4096 * 4096) << size;
    }
}

namespace {

// A file of random bytes in a temporary folder, removed with it.
class LargeStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/byte_store_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_path = std::string(dir) + "/file.bin";
        m_dir = dir;
    }
    void TearDown() override
    {
        std::remove(m_path.c_str());
        rmdir(m_dir.c_str());
    }
    Bytes Write(std::size_t size)
    {
        Bytes bytes(size);
        std::mt19937 random(7);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        FILE* f = std::fopen(m_path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return bytes;
    }

    std::string m_path;
    std::string m_dir;
};

TEST_F(LargeStore, OverwritesLieOverTheFileAsDisjointRangesReadEveryWay)
{
    // Past the cache's blocks and the pieces' size, so that reads cross both.
    Bytes model = Write((std::size_t{9} << 20) + 333);
    std::shared_ptr<const FileSource> source = FileSource::Open(m_path);
    ASSERT_TRUE(source);
    ByteStore store(source);
    ASSERT_TRUE(store.IsLarge());
    ASSERT_EQ(store.Size(), static_cast<std::int64_t>(model.size()));
    std::mt19937 random(11);
    const auto size = static_cast<std::int64_t>(model.size());
    for (int step = 0; step < 400; ++step) {
        const std::int64_t at = static_cast<std::int64_t>(random() % model.size());
        const std::int64_t length = std::min<std::int64_t>(size - at, random() % 3 == 0 ? random() % 70000 : random() % 9);
        if (step % 2 == 0) {
            Bytes bytes(static_cast<std::size_t>(length));
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(random());
            store.Overwrite(at, bytes);
            std::copy(bytes.begin(), bytes.end(), model.begin() + at);
        } else {
            const auto value = static_cast<std::uint8_t>(random());
            store.Fill(at, length, value);
            std::fill_n(model.begin() + at, length, value);
        }
        const std::int64_t from = static_cast<std::int64_t>(random() % model.size());
        const std::int64_t count = std::min<std::int64_t>(size - from, random() % 2 ? random() % 600000 : random() % 40);
        Bytes read(static_cast<std::size_t>(count));
        store.Read(from, read);
        ASSERT_TRUE(std::equal(read.begin(), read.end(), model.begin() + from)) << step;
        ASSERT_EQ(store.At(at), model[static_cast<std::size_t>(at)]) << step;
    }
    // The changes are disjoint, in order, never touching, and hold the new bytes.
    std::int64_t end = -1;
    store.ForEachChange([&](std::int64_t offset, std::span<const std::uint8_t> bytes) {
        EXPECT_GT(offset, end);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), model.begin() + offset));
        end = offset + static_cast<std::int64_t>(bytes.size());
    });
    Bytes pieces;
    int count = 0;
    store.ForEachPiece(0, size, [&](std::span<const std::uint8_t> piece) {
        pieces.insert(pieces.end(), piece.begin(), piece.end());
        ++count;
    });
    EXPECT_EQ(pieces, model);
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(store.Insert(5, 1, 0)) << "a large store keeps its length";
    EXPECT_FALSE(store.Gone());
    // Once saved, the file holds what the changes did.
    store.ChangesSaved();
    int left = 0;
    store.ForEachChange([&](std::int64_t, std::span<const std::uint8_t>) { ++left; });
    EXPECT_EQ(left, 0);
}

TEST_F(LargeStore, BytesCutOffByAnotherProgramReadAsZerosAndAreToldOnce)
{
    const Bytes model = Write(1 << 20);
    ByteStore store(std::shared_ptr<const FileSource>(FileSource::Open(m_path)));
    ASSERT_EQ(truncate(m_path.c_str(), 1000), 0);
    Bytes read(3000);
    store.Read(0, read);
    EXPECT_TRUE(std::equal(read.begin(), read.begin() + 1000, model.begin()));
    EXPECT_TRUE(std::all_of(read.begin() + 1000, read.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(store.Gone());
    EXPECT_EQ(store.Size(), 1 << 20);
    EXPECT_EQ(store.Source()->CurrentSize(), 1000);
}

TEST(FileSource, OpensRegularFilesAndDevicesOnly)
{
    EXPECT_EQ(FileSource::Open("/nonexistent/file"), nullptr);
    EXPECT_EQ(FileSource::Open("/tmp"), nullptr);
    EXPECT_EQ(errno, EINVAL);
}

} // namespace
