// Each benchmark sits beside the baseline it is judged against; the ratios of
// their throughputs in one run are what counts, not the absolute figures.
#include "doc/CCalvoraDoc.h"
#include "platform/WholeFile.h"
#include "search/FindPattern.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// A file of random bytes in the temporary folder, made once per size.
const std::string& BenchFile(std::int64_t mib)
{
    static std::map<std::int64_t, std::string> files;
    auto& path = files[mib];
    if (path.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp ? tmp : "/tmp") + "/calvora_bench_" + std::to_string(mib) + ".bin";
        std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kMiB));
        std::mt19937_64 random(42);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        for (std::int64_t i = 0; i < mib; ++i) {
            for (auto& byte : chunk)
                byte = static_cast<std::uint8_t>(random());
            if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
                std::abort();
        }
        close(fd);
    }
    return path;
}

void ReadAll(int fd, char* data, std::int64_t size)
{
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, data + done, static_cast<std::size_t>(size - done), done);
        if (got <= 0)
            std::abort();
        done += got;
    }
}

// Random bytes held in memory, made once per size.
const std::vector<std::uint8_t>& RandomBytes(std::int64_t mib)
{
    static std::map<std::int64_t, std::vector<std::uint8_t>> made;
    auto& bytes = made[mib];
    if (bytes.empty()) {
        bytes.resize(static_cast<std::size_t>(mib * kMiB));
        std::mt19937_64 random(7);
        for (std::size_t i = 0; i < bytes.size(); i += 8) {
            const std::uint64_t word = random();
            std::memcpy(bytes.data() + i, &word, 8);
        }
    }
    return bytes;
}

// A pattern of `length` bytes absent from the data, whose first byte occurs
// there. Under Ignore case too: a 16-byte one is never met by chance.
std::vector<std::uint8_t> AbsentPattern(const std::vector<std::uint8_t>& data, std::int32_t length)
{
    std::mt19937 random(length);
    for (;;) {
        std::vector<std::uint8_t> pattern(static_cast<std::size_t>(length));
        for (auto& b : pattern)
            b = static_cast<std::uint8_t>(random());
        // A letter, so that Ignore case has both of its cases to look for.
        pattern[0] = 'k';
        if (!memmem(data.data(), data.size(), pattern.data(), pattern.size()))
            return pattern;
    }
}

constexpr std::int64_t kFindMiB = 1024;

void FindBench(benchmark::State& state, int direction, int ignoreCase)
{
    const auto& data = RandomBytes(kFindMiB);
    const auto n = static_cast<std::int32_t>(state.range(0));
    const auto pattern = AbsentPattern(data, n);
    const auto size = static_cast<std::int32_t>(data.size());
    for (auto _ : state) {
        const std::int32_t at = FindPattern(pattern.data(), n, data.data(), size, direction, ignoreCase,
                                            direction == 0 ? 0 : size);
        if (at != -1)
            state.SkipWithError("the pattern was found");
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

void BM_Find(benchmark::State& state) { FindBench(state, 0, 0); }
void BM_FindIgnoreCase(benchmark::State& state) { FindBench(state, 0, 1); }
void BM_FindUp(benchmark::State& state) { FindBench(state, 1, 0); }

void BM_MemmemBaseline(benchmark::State& state)
{
    const auto& data = RandomBytes(kFindMiB);
    const auto pattern = AbsentPattern(data, static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        const void* at = memmem(data.data(), data.size(), pattern.data(), pattern.size());
        if (at)
            state.SkipWithError("the pattern was found");
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

void BM_Load(benchmark::State& state)
{
    const std::string& path = BenchFile(state.range(0));
    const std::int64_t size = state.range(0) * kMiB;
    for (auto _ : state) {
        CCalvoraDoc doc;
        QFile file;
        FileStamp stamp;
        QString error;
        if (!OpenRegularFile(QString::fromStdString(path), file, &stamp, &error)
            || doc.SerializeLoad(file, stamp.size) != CCalvoraDoc::LoadResult::Ok)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(doc.m_lSize);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_ReadBaseline(benchmark::State& state)
{
    const std::string& path = BenchFile(state.range(0));
    const std::int64_t size = state.range(0) * kMiB;
    for (auto _ : state) {
        const int fd = open(path.c_str(), O_RDONLY);
        char* data = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
        ReadAll(fd, data, size);
        benchmark::DoNotOptimize(data);
        std::free(data);
        close(fd);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_ReadTouchedBaseline(benchmark::State& state)
{
    const std::string& path = BenchFile(state.range(0));
    const std::int64_t size = state.range(0) * kMiB;
    std::unique_ptr<char[]> data(new char[static_cast<std::size_t>(size)]);
    std::memset(data.get(), 1, static_cast<std::size_t>(size));
    const int fd = open(path.c_str(), O_RDONLY);
    for (auto _ : state) {
        ReadAll(fd, data.get(), size);
        benchmark::ClobberMemory();
    }
    close(fd);
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_CopyBaseline(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0) * kMiB);
    std::vector<char> from(size, 1), to(size, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void BM_MemmoveBaseline(benchmark::State& state)
{
    const auto size = static_cast<std::size_t>(state.range(0) * kMiB);
    std::vector<char> data(size + 1, 1);
    for (auto _ : state) {
        std::memmove(data.data() + 1, data.data(), size);
        std::memmove(data.data(), data.data() + 1, size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

} // namespace

BENCHMARK(BM_Load)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBaseline)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTouchedBaseline)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Find)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemBaseline)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindIgnoreCase)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindUp)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBaseline)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmoveBaseline)->Arg(1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
