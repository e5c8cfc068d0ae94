// Each benchmark sits beside the baseline it is judged against; the ratios of
// their throughputs in one run are what counts, not the absolute figures.
#include "doc/CCalvoraDoc.h"
#include "platform/WholeFile.h"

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
BENCHMARK(BM_CopyBaseline)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmoveBaseline)->Arg(1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
