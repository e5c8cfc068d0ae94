// SPDX-License-Identifier: GPL-3.0-or-later
// Each benchmark sits beside the baseline it is judged against; the ratios of
// their throughputs in one run are what counts, not the absolute figures.
#include "app/CCalvoraApp.h"
#include "app/CMainFrame.h"
#include "codec/Cp1252.h"
#include "doc/CCalvoraDoc.h"
#include "doc/InPlaceSave.h"
#include "doc/JournalFormat.h"
#include "doc/RecoveryJournal.h"
#include "platform/JournalFile.h"
#include "platform/MessageBox.h"
#include "platform/WholeFile.h"
#include "search/CReplaceDlg.h"
#include "search/FindPattern.h"
#include "search/PieceSearch.h"
#include "tests/RunFolders.h"
#include "values/ChecksumRun.h"
#include "values/Digests.h"
#include "values/ValueRows.h"
#include "view/CCalvoraView.h"
#include "view/HexLine.h"
#include "view/HexLinePainter.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <openssl/evp.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

std::unique_ptr<CCalvoraApp> g_app;

// The running program, started on first use, with its main window.
CCalvoraApp& App()
{
    if (!g_app) {
        g_app = std::make_unique<CCalvoraApp>();
        if (!g_app->InitInstance(QStringList{}))
            std::abort();
    }
    return *g_app;
}

// A document window on the file; the benchmarks cannot go on without it.
CCalvoraView* OpenView(const std::string& path)
{
    if (!App().OpenDocumentFile(QString::fromStdString(path)))
        std::abort();
    QApplication::processEvents();
    return App().m_pMainWnd->ActiveView();
}

void CloseAll()
{
    for (CCalvoraDoc* doc : App().Documents())
        doc->SetModifiedFlag(false);
    App().m_pMainWnd->MdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

std::string TempPath(const std::string& name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/" + name;
}

// A file of random bytes in the temporary folder, made once per size.
const std::string& BenchFile(std::int64_t mib)
{
    static std::map<std::int64_t, std::string> files;
    auto& path = files[mib];
    if (path.empty()) {
        path = TempPath("calvora_bench_" + std::to_string(mib) + ".bin");
        // The bytes only depend on the size: a file from an earlier run serves.
        if (QFileInfo(QString::fromStdString(path)).size() == mib * kMiB)
            return path;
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

// A memchr for the pattern's first byte and a memcmp at each: the plain
// scan that a search which tests the first byte first comes to.
void BM_MemchrMemcmpBaseline(benchmark::State& state)
{
    const auto& data = RandomBytes(kFindMiB);
    const auto pattern = AbsentPattern(data, static_cast<std::int32_t>(state.range(0)));
    const std::uint8_t* end = data.data() + data.size() - pattern.size() + 1;
    const auto next = [&](const std::uint8_t* from) {
        return static_cast<const std::uint8_t*>(std::memchr(from, pattern[0], static_cast<std::size_t>(end - from)));
    };
    for (auto _ : state) {
        const std::uint8_t* found = nullptr;
        for (const std::uint8_t* at = next(data.data()); at && !found; at = next(at + 1))
            if (std::memcmp(at, pattern.data(), pattern.size()) == 0)
                found = at;
        if (found)
            state.SkipWithError("the pattern was found");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

// Inputs on which a search that tests a few of the pattern's bytes first
// meets a candidate at nearly every offset, 256 MiB each (1 GiB ones would
// double the benchmark's memory), with the pattern once at the very end:
//   1  a run of zeros, pattern 00 00 01 00
//   2  a 3-byte period repeated, a 40-byte pattern of that period with one
//      byte in its middle changed to another byte of the period
//   3  zeros with every eighth byte random, as in sparse tables, a pattern
//      whose first and last bytes are the commonest ones (00 and FF)
//   4  the same period, a 255-byte pattern changed one byte before its end
//   5  two rare byte values at random, a 40-byte pattern of them
struct WorstInput {
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> pattern;
};

constexpr std::int64_t kWorstMiB = 256;

const WorstInput& Worst(std::int64_t which)
{
    static std::int64_t made = 0;
    static WorstInput input;
    if (made == which)
        return input;
    made = which;
    input.data.assign(static_cast<std::size_t>(kWorstMiB * kMiB), 0);
    auto& data = input.data;
    const auto repeat = [&](const std::string& period) {
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(period[i % period.size()]);
    };
    const std::string period("\x8b\x45\xe8", 3);
    switch (which) {
    case 1:
        input.pattern = {0x00, 0x00, 0x01, 0x00};
        break;
    case 2:
    case 4: {
        repeat(period);
        const std::size_t n = which == 2 ? 40 : 255;
        input.pattern.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        const std::size_t changed = which == 2 ? n / 2 : n - 2;
        input.pattern[changed] = input.pattern[changed + 1];
        break;
    }
    case 3: {
        std::mt19937_64 random(3);
        for (std::size_t i = 0; i < data.size(); i += 8)
            data[i] = static_cast<std::uint8_t>(random());
        input.pattern = {0x00, 0xFF, 0x00, 0x00, 0x48, 0x8B, 0x45, 0xF8, 0x00, 0x00, 0xFF};
        break;
    }
    default: {
        std::mt19937_64 random(5);
        const auto pick = [&] { return static_cast<std::uint8_t>(random() & 1 ? 0xAE : 0xA7); };
        for (auto& b : data)
            b = pick();
        input.pattern.resize(40);
        for (auto& b : input.pattern)
            b = pick();
        break;
    }
    }
    const auto n = static_cast<std::ptrdiff_t>(input.pattern.size());
    std::copy(input.pattern.begin(), input.pattern.end(), data.end() - n);
    return input;
}

// Both report an error unless they find the pattern at the end alone.
void CheckWorstFound(benchmark::State& state, const WorstInput& input, std::int64_t at)
{
    if (at != static_cast<std::int64_t>(input.data.size() - input.pattern.size()))
        state.SkipWithError("the pattern was not found at the end alone");
}

void BM_FindWorst(benchmark::State& state)
{
    const WorstInput& input = Worst(state.range(0));
    const auto size = static_cast<std::int32_t>(input.data.size());
    const auto n = static_cast<std::int32_t>(input.pattern.size());
    for (auto _ : state) {
        const std::int32_t at = FindPattern(input.pattern.data(), n, input.data.data(), size, 0, 0, 0);
        CheckWorstFound(state, input, at);
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_MemmemWorstBaseline(benchmark::State& state)
{
    const WorstInput& input = Worst(state.range(0));
    for (auto _ : state) {
        const auto* at = static_cast<const std::uint8_t*>(
            memmem(input.data.data(), input.data.size(), input.pattern.data(), input.pattern.size()));
        CheckWorstFound(state, input, at ? at - input.data.data() : -1);
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.data.size()));
}

BYTEPATTERN PatternOf(const std::vector<std::uint8_t>& bytes)
{
    BYTEPATTERN p{};
    std::copy(bytes.begin(), bytes.end(), p.bytes);
    p.length = static_cast<std::int32_t>(bytes.size());
    return p;
}

// Journals of unsaved changes on for the benchmarks that say so; the others
// run without, as their baselines. The first change, which makes the
// journal, is made before the timing.
class Journaled {
public:
    explicit Journaled(bool on) : m_on(on) { RecoveryJournal::SetEnabled(on); }
    ~Journaled() { RecoveryJournal::SetEnabled(false); }
    void Begin(CCalvoraView* view) const
    {
        if (m_on && !view->InsertData(0, 0, 0, false))
            std::abort();
    }
    bool On() const { return m_on; }

private:
    bool m_on;
};

// Replace all on the real view and document: a 4-byte pattern by a 5-byte
// one, range(0) matches spread over 64 MiB, from the first match Down.
void ReplaceAllBench(benchmark::State& state, const Journaled& journal)
{
    std::vector<std::uint8_t> data = RandomBytes(64);
    const auto size = static_cast<std::int32_t>(data.size());
    const auto matches = static_cast<std::int32_t>(state.range(0));
    const auto find = AbsentPattern(data, 4);
    for (std::int32_t i = 0; i < matches; ++i)
        std::copy(find.begin(), find.end(), data.begin() + static_cast<std::ptrdiff_t>(i) * (size / matches));
    std::int32_t found = 0;
    for (std::int32_t q = 0; (q = FindPattern(find.data(), 4, data.data(), size, 0, 0, q)) >= 0; q += 4)
        ++found;
    if (found != matches) {
        state.SkipWithError("the pattern occurs by chance");
        return;
    }
    const std::string path = TempPath("calvora_bench_replace.bin");
    {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char*>(data.data()), size) != size)
            std::abort();
    }
    CCalvoraView* view = OpenView(path);
    CCalvoraDoc* doc = view->GetDocument();
    g_replaceDlg.m_find = PatternOf(find);
    g_replaceDlg.m_replace = PatternOf({'r', 'e', 'p', 'l', '!'});
    g_replaceDlg.m_nDirection = 0;
    g_replaceDlg.m_bIgnoreCase = 0;
    journal.Begin(view);
    for (auto _ : state) {
        state.PauseTiming();
        if (doc->m_lSize != size) {
            doc->m_hData.Erase(size, doc->m_lSize - size);
            doc->m_hData.Overwrite(0, data);
            doc->m_lSize = size;
        }
        // The file's bytes again: the journal too holds none of the changes.
        if (journal.On())
            doc->JournalRewind();
        view->OnUpdate(nullptr, 0);
        view->m_undo = UndoHistory{};
        view->m_nUndo = 0;
        view->m_bUndoLost = false;
        view->MoveCaretTo(0);
        view->m_lAnchor = 3;
        state.ResumeTiming();
        view->OnReplaceAll();
    }
    if (doc->m_lSize != size + matches)
        state.SkipWithError("not every match was replaced");
    CloseAll();
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_ReplaceAll(benchmark::State& state) { ReplaceAllBench(state, Journaled(false)); }

// One byte in and out again at the start of a 1 GiB document.
void InsertAtStartBench(benchmark::State& state, const Journaled& journal)
{
    CCalvoraView* view = OpenView(BenchFile(state.range(0)));
    const std::int64_t size = view->GetDocument()->m_lSize;
    view->MoveCaretTo(0);
    journal.Begin(view);
    for (auto _ : state) {
        if (!view->InsertData(0, 1, 0, true) || !view->DeleteData(0, 1, true))
            state.SkipWithError("the edit failed");
    }
    CloseAll();
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_InsertAtStart(benchmark::State& state) { InsertAtStartBench(state, Journaled(false)); }

// Saving: the document's own Save of a 256 MiB file after a byte was inserted
// at its start, against what any careful writer pays for the same bytes: a
// temporary file, fdatasync and a rename over the old file.
void SaveBench(benchmark::State& state, bool backup)
{
    const std::int64_t size = state.range(0) * kMiB;
    const std::string path = TempPath("calvora_bench_save.bin");
    const std::string backupPath = TempPath("CALVORA_BENCH_SAVE.BAK");
    QFile::remove(QString::fromStdString(path));
    if (!QFile::copy(QString::fromStdString(BenchFile(state.range(0))), QString::fromStdString(path)))
        std::abort();
    const int wasBackup = App().m_bBackup;
    App().m_bBackup = backup;
    CCalvoraView* view = OpenView(path);
    CCalvoraDoc* doc = view->GetDocument();
    for (auto _ : state) {
        state.PauseTiming();
        // In and out by turns, so every save has a change at the start to write.
        const bool edited = doc->m_lSize == size ? view->InsertData(0, 1, 0, false) : view->DeleteData(0, 1, false);
        doc->m_bBackupDone = false;
        state.ResumeTiming();
        if (!edited || !doc->OnSaveDocument(QString::fromStdString(path)))
            state.SkipWithError("the save failed");
    }
    CloseAll();
    App().m_bBackup = wasBackup;
    std::remove(path.c_str());
    std::remove(backupPath.c_str());
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_Save(benchmark::State& state) { SaveBench(state, false); }
void BM_SaveWithBackup(benchmark::State& state) { SaveBench(state, true); }

void BM_SaveBaseline(benchmark::State& state)
{
    const auto& data = RandomBytes(state.range(0));
    const std::string path = TempPath("calvora_bench_save_base.bin");
    const std::string temp = path + ".tmp";
    const auto write = [&data](const std::string& name) {
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::size_t done = 0;
        while (fd >= 0 && done < data.size()) {
            const ssize_t wrote = ::write(fd, data.data() + done, data.size() - done);
            if (wrote <= 0)
                break;
            done += static_cast<std::size_t>(wrote);
        }
        const bool ok = done == data.size() && fdatasync(fd) == 0;
        return close(fd) == 0 && ok;
    };
    // Each rename replaces a file of the same size, as a save does.
    if (!write(path))
        state.SkipWithError("the write failed");
    for (auto _ : state) {
        if (!write(temp) || rename(temp.c_str(), path.c_str()) != 0)
            state.SkipWithError("the write failed");
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

// A sparse file of `mib` MiB in the temporary folder, shared by the benchmarks
// of that size (the saves change a byte of it): any size costs no disk,
// and its bytes, all zeros, come from the kernel as a cached file's would.
const std::string& SparseFile(std::int64_t mib)
{
    static std::map<std::int64_t, std::string> files;
    auto& path = files[mib];
    if (path.empty()) {
        path = TempPath("calvora_bench_sparse_" + std::to_string(mib) + ".bin");
        if (truncate(path.c_str(), 0) != 0 && errno != ENOENT)
            std::abort();
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
        if (fd < 0 || ftruncate(fd, mib * kMiB) != 0)
            std::abort();
        close(fd);
    }
    return path;
}

// One changed byte of a large file saved in place, with its rollback
// record written and flushed first.
void BM_SaveLarge(benchmark::State& state)
{
    const std::string path = SparseFile(state.range(0));
    const std::string rollback = TempPath("calvora_bench_save_large") + kRollbackSuffix;
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    std::uint8_t byte = 0;
    const std::int64_t at = (state.range(0) << 19) + 12345;  // half-way, in MiB
    for (auto _ : state) {
        ++byte;
        const ChangedRange range{at, {&byte, 1}};
        if (!SaveRangesInPlace(fd, path, {&range, 1}, rollback))
            state.SkipWithError("the save failed");
    }
    close(fd);
}

// The least a crash-safe save of one byte does: the byte written and
// flushed, and one other small write flushed before it.
void BM_SaveBaselineRange(benchmark::State& state)
{
    const std::string path = SparseFile(state.range(0));
    const std::string other = TempPath("calvora_bench_save_large_other");
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    const int side = open(other.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    std::uint8_t byte = 0;
    const std::int64_t at = (state.range(0) << 19) + 12345;
    for (auto _ : state) {
        ++byte;
        if (pwrite(side, &byte, 1, 0) != 1 || fdatasync(side) != 0 || pwrite(fd, &byte, 1, at) != 1
            || fdatasync(fd) != 0)
            state.SkipWithError("the write failed");
    }
    close(side);
    close(fd);
    std::remove(other.c_str());
}

BENCHMARK(BM_Save)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveLarge)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveBaselineRange)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveWithBackup)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveBaseline)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kFormatBytesPerLine = 16;

void BM_FormatLines(benchmark::State& state)
{
    const auto& data = RandomBytes(state.range(0));
    const auto size = static_cast<std::int32_t>(data.size());
    std::string line;
    for (auto _ : state) {
        for (std::int32_t o = 0; o < size; o += kFormatBytesPerLine) {
            FormatHexLine(line, o, {data.data() + o, kFormatBytesPerLine}, kFormatBytesPerLine);
            benchmark::DoNotOptimize(line.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// The same lines with one snprintf per field: the offset, each byte's hex
// digits, and each byte's character.
void BM_FormatSnprintfBaseline(benchmark::State& state)
{
    const auto& data = RandomBytes(state.range(0));
    const auto size = static_cast<std::int32_t>(data.size());
    char line[HexLineCells(kFormatBytesPerLine) + 1];
    for (auto _ : state) {
        for (std::int32_t o = 0; o < size; o += kFormatBytesPerLine) {
            char* p = line;
            p += std::snprintf(p, 11, "%08X  ", static_cast<unsigned int>(o));
            for (int i = 0; i < kFormatBytesPerLine; ++i)
                p += std::snprintf(p, 4, "%02X ", data[static_cast<std::size_t>(o + i)]);
            p += std::snprintf(p, 3, "  ");
            for (int i = 0; i < kFormatBytesPerLine; ++i) {
                const std::uint8_t b = data[static_cast<std::size_t>(o + i)];
                p += std::snprintf(p, 2, "%c", b >= 0x20 ? b : '.');
            }
            std::snprintf(p, 2, " ");
            benchmark::DoNotOptimize(line);
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
}

// The same lines by a plain loop over tables of the hex digits and of the
// character cells.
void BM_FormatTableBaseline(benchmark::State& state)
{
    const auto& data = RandomBytes(state.range(0));
    const auto size = static_cast<std::int32_t>(data.size());
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char ascii[256];
    for (int b = 0; b < 256; ++b)
        ascii[b] = b >= 0x20 ? static_cast<char>(b) : '.';
    constexpr int b = kFormatBytesPerLine;
    char line[HexLineCells(b)];
    for (auto _ : state) {
        for (std::int32_t o = 0; o < size; o += b) {
            for (int i = 0; i < 8; ++i)
                line[i] = kDigits[(static_cast<std::uint32_t>(o) >> (28 - 4 * i)) & 0x0F];
            line[8] = line[9] = ' ';
            for (int i = 0; i < b; ++i) {
                const std::uint8_t byte = data[static_cast<std::size_t>(o + i)];
                line[10 + 3 * i] = kDigits[byte >> 4];
                line[11 + 3 * i] = kDigits[byte & 0x0F];
                line[12 + 3 * i] = ' ';
                line[AsciiColumnCell(b) + i] = ascii[byte];
            }
            line[10 + 3 * b] = line[11 + 3 * b] = ' ';
            line[HexLineCells(b) - 1] = ' ';
            benchmark::DoNotOptimize(line);
        }
    }
    state.SetBytesProcessed(state.iterations() * size);
}

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// A screen-sized view of its own on a document of `mib` MiB (0: 1 KiB)
// showing its last KiB from the top line on, so that a 1 KiB document and a
// big one show the same number of lines with bytes. A full screen shows
// 64 KiB from their start, every line holding bytes.
struct ScreenView {
    explicit ScreenView(std::int64_t mib, bool full = false)
    {
        std::string path = TempPath(full ? "calvora_bench_64k.bin" : "calvora_bench_1k.bin");
        if (mib > 0 && !full) {
            path = BenchFile(mib);
        } else {
            QFile file(QString::fromStdString(path));
            QByteArray bytes(full ? 65536 : 1024, 0);
            std::mt19937 random(1);
            for (char& b : bytes)
                b = static_cast<char>(random());
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                std::abort();
        }
        doc = OpenView(path)->GetDocument();
        view = std::make_unique<CCalvoraView>(doc);
        view->resize(kScreenWidth, kScreenHeight);
        view->OnInitialUpdate();
        const std::int32_t b = view->m_nBytesPerLine;
        view->m_lTop = full ? 0 : std::max<std::int32_t>(doc->m_lSize - 1024, 0) / b * b;
        // The first paint fills the glyph cache; that is not what is measured.
        QImage image(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
        view->render(&image);
    }
    ~ScreenView()
    {
        view.reset();
        CloseAll();
    }
    CCalvoraDoc* doc;
    std::unique_ptr<CCalvoraView> view;
};

void PaintBench(benchmark::State& state, ScreenView& screen)
{
    QImage image(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        screen.view->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(state.iterations() * kScreenWidth * kScreenHeight * 4);
}

// The screen's lines made into text beforehand and drawn one drawText each.
void PaintBaselineBench(benchmark::State& state, ScreenView& screen)
{
    CCalvoraView& view = *screen.view;
    std::vector<QString> lines;
    {
        const auto bytes = screen.doc->m_hData.Whole();
        const std::int32_t b = view.m_nBytesPerLine;
        for (std::int32_t y = 0, o = view.m_lTop; y < kScreenHeight; y += view.m_nLineHeight, o += b) {
            const std::int32_t size = screen.doc->m_lSize;
            const auto count = static_cast<std::size_t>(std::clamp(size - o, 0, b));
            const std::string cells =
                FormatHexLine(o, bytes.subspan(static_cast<std::size_t>(std::min(o, size)), count), b);
            QString text;
            for (char c : cells)
                text += QChar(Cp1252ToUnicode(static_cast<std::uint8_t>(c)));
            lines.push_back(text);
        }
    }
    const LineMetrics metrics = LineMetricsFor(view.m_hFont, &view);
    QImage image(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setFont(view.m_hFont);
        painter.fillRect(image.rect(), Qt::white);
        int y = 0;
        for (const QString& text : lines) {
            painter.drawText(QPoint(0, y + metrics.ascent), text);
            y += metrics.lineHeight;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetBytesProcessed(state.iterations() * kScreenWidth * kScreenHeight * 4);
}

void BM_Paint(benchmark::State& state)
{
    ScreenView screen(state.range(0));
    PaintBench(state, screen);
}

// The screen of BM_Paint/1024.
void BM_PaintBaseline(benchmark::State& state)
{
    ScreenView screen(1024);
    PaintBaselineBench(state, screen);
}

void BM_PaintFull(benchmark::State& state)
{
    ScreenView screen(0, true);
    PaintBench(state, screen);
}

void BM_PaintFullBaseline(benchmark::State& state)
{
    ScreenView screen(0, true);
    PaintBaselineBench(state, screen);
}

// The process's resident memory now and at its peak, in KiB; writing 5 to
// clear_refs starts a new peak.
std::int64_t StatusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(std::strlen(key))).trimmed().split(' ').at(0).toLongLong();
    return -1;
}

void BM_Load(benchmark::State& state)
{
    const std::string& path = BenchFile(state.range(0));
    const std::int64_t size = state.range(0) * kMiB;
    // Memory freed earlier but still resident would be taken again by the
    // load without growing the process, and the peak would read low.
    malloc_trim(0);
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
    }
    const std::int64_t before = StatusKiB("VmRSS:");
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
    // The most the loads held at once beyond what the process held before
    // them: the file's bytes and whatever the load needs on top. The high
    // mark is never below a resident size read after it was reset.
    state.counters["peak_MiB"] = static_cast<double>(StatusKiB("VmHWM:") - before) / 1024;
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

// ---- the journal of unsaved changes

void BM_ReplaceAllJournaled(benchmark::State& state) { ReplaceAllBench(state, Journaled(true)); }
void BM_InsertAtStartJournaled(benchmark::State& state) { InsertAtStartBench(state, Journaled(true)); }

// A hex digit typed into a 1 MiB document through its key event: the byte
// changes and, with the journal on, its record is written.
void TypeBench(benchmark::State& state, const Journaled& journal)
{
    CCalvoraView* view = OpenView(BenchFile(1));
    journal.Begin(view);
    view->MoveCaretTo(0);
    std::int64_t typed = 0;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(view, &press);
        if (++typed % 4096 == 0)
            view->MoveCaretTo(0);
    }
    CloseAll();
}

void BM_Type(benchmark::State& state) { TypeBench(state, Journaled(false)); }
void BM_TypeJournaled(benchmark::State& state) { TypeBench(state, Journaled(true)); }

// 200 steps of typing at the start of a document of range(0) MiB just
// opened, each with all a keystroke does (history record, journal, the
// changed line painted), and `untimed` after each; the slowest and the
// median step of all iterations as counters. `reset` puts the size back.
void TypingBench(benchmark::State& state, const std::function<bool(CCalvoraView*)>& step,
                 const std::function<void(CCalvoraView*)>& untimed, const std::function<bool(CCalvoraView*)>& reset)
{
    constexpr int kSteps = 200;
    const Journaled journal(true);
    CCalvoraView* view = OpenView(BenchFile(state.range(0)));
    CCalvoraDoc* doc = view->GetDocument();
    const std::int32_t size = doc->m_lSize;
    journal.Begin(view);
    QApplication::processEvents();
    std::vector<double> steps;
    for (auto _ : state) {
        view->MoveCaretTo(0);
        double total = 0;
        for (int i = 0; i < kSteps; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const bool done = step(view);
            QApplication::processEvents();
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!done)
                state.SkipWithError("a step did not change the bytes");
            steps.push_back(took);
            total += took;
            untimed(view);
        }
        state.SetIterationTime(total);
        if (std::abs(doc->m_lSize - size) != kSteps || !reset(view) || doc->m_lSize != size)
            state.SkipWithError("the steps did not change the size by one each");
        view->m_undo = UndoHistory{};
        view->m_nUndo = 0;
        doc->JournalRewind();
        QApplication::processEvents();
    }
    CloseAll();
    std::sort(steps.begin(), steps.end());
    state.counters["slowest_ms"] = steps.back() * 1e3;
    state.counters["median_ms"] = steps[steps.size() / 2] * 1e3;
}

void TypeKey(CCalvoraView* view, Qt::Key key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(view, &press);
}

// Insert typing: each step is the first hex digit of a byte, which inserts
// it; the second, which only completes the byte, comes untimed after it.
void BM_InsertTyping(benchmark::State& state)
{
    std::int32_t size = 0;
    TypingBench(
        state,
        [&](CCalvoraView* view) {
            view->m_bInsertMode = true;  // as the Insert key sets it, without its question
            size = view->GetDocument()->m_lSize;
            TypeKey(view, Qt::Key_A, QStringLiteral("a"));
            return view->GetDocument()->m_lSize == size + 1;
        },
        [](CCalvoraView* view) { TypeKey(view, Qt::Key_5, QStringLiteral("5")); },
        [](CCalvoraView* view) { return view->DeleteData(0, 200, false); });
}

// Deletions of the byte at the start, one at a time.
void BM_DeleteTyping(benchmark::State& state)
{
    TypingBench(
        state, [](CCalvoraView* view) { return view->DeleteData(0, 1, true); }, [](CCalvoraView*) {},
        [](CCalvoraView* view) { return view->InsertData(0, 200, 0, false); });
}

// The first hex digit typed into a 1 GiB file a second after it opened:
// the journal is made, on the hash of the file taken since the load.
void BM_FirstChangeJournaled(benchmark::State& state)
{
    const Journaled journal(true);
    const std::string file = BenchFile(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CCalvoraView* view = OpenView(file);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(view, &press);
        state.PauseTiming();
        CloseAll();
        state.ResumeTiming();
    }
}

// What Yes does with the journal of a killed program that made 100,000
// changes (overwrites, insertions, deletions of 1 to 16 bytes at random
// places) to a 1 GiB file: the file loaded and the changes replayed.
void BM_Recover(benchmark::State& state)
{
    App();
    const QString path = QString::fromStdString(BenchFile(state.range(0)));
    const auto stamp = StampOf(path);
    JournalHead head;
    head.name = QFile::encodeName(path).toStdString();
    head.stamp = *stamp;
    head.hash = HashOfFile(path, *stamp);
    std::vector<std::uint8_t> journal = EncodeHead(head);
    JournalWriter writer;
    std::mt19937 random(5);
    std::int64_t size = stamp->size;
    std::uint8_t run[16];
    for (int i = 0; i < state.range(1); ++i) {
        const auto at = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(size - 16));
        const auto n = static_cast<std::int32_t>(1 + random() % 16);
        for (auto& b : run)
            b = static_cast<std::uint8_t>(random());
        const std::span<const std::uint8_t> bytes(run, static_cast<std::size_t>(n));
        switch (i % 3) {
        case 0: writer.Overwrite(at, bytes); break;
        case 1: writer.Insert(at, bytes); size += n; break;
        default: writer.Delete(at, n); size -= n; break;
        }
    }
    journal.insert(journal.end(), writer.Pending().begin(), writer.Pending().end());
    const std::string file = RecoveryJournal::Folder() + "/bench.journal";
    if (MakePrivateFolder(RecoveryJournal::Folder()) != FolderStatus::Ok)
        std::abort();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<LeftJournal> left;
        if (!WritePrivateFile(file, journal) || (left = RecoveryJournal::FindLeft()).size() != 1)
            std::abort();
        state.ResumeTiming();
        CCalvoraDoc doc;
        if (!doc.OnRecoverDocument(left[0]) || doc.m_lSize != size)
            state.SkipWithError("recovery failed");
    }
    state.SetBytesProcessed(state.iterations() * stamp->size);
}

} // namespace

BENCHMARK(BM_Load)->Arg(1)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Recover)->Args({1024, 100000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadBaseline)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTouchedBaseline)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Find)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemBaseline)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrMemcmpBaseline)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindWorst)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmemWorstBaseline)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindIgnoreCase)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindUp)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAllJournaled)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBaseline)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertAtStart)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertAtStartJournaled)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemmoveBaseline)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatLines)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatSnprintfBaseline)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatTableBaseline)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint)->Arg(1024)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFullBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstChangeJournaled)->Arg(1024)->Iterations(5)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Type)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeJournaled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertTyping)->Arg(1)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteTyping)->Arg(1)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Cold opens: each run in a fresh child process, which times its own
// work and reports the seconds on its standard output.
namespace {

const char* const kColdChild = "--cold-child";

// The child's side: "load" opens the file into a document, "read" is the
// plain malloc and one read().
int ColdChild(const std::string& what, const char* path)
{
    const auto start = std::chrono::steady_clock::now();
    std::optional<CCalvoraDoc> doc;
    void* data = nullptr;
    if (what == "load") {
        doc.emplace();
        QFile file;
        FileStamp stamp;
        QString error;
        if (!OpenRegularFile(QString::fromLocal8Bit(path), file, &stamp, &error)
            || doc->SerializeLoad(file, stamp.size) != CCalvoraDoc::LoadResult::Ok)
            return 1;
    } else {
        const int fd = open(path, O_RDONLY);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0)
            return 1;
        data = std::malloc(static_cast<std::size_t>(st.st_size));
        if (!data || read(fd, data, static_cast<std::size_t>(st.st_size)) != st.st_size)
            return 1;
        close(fd);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The child's own peak: what wait4 reports counts the pages of the
    // parent that the fork shared.
    std::printf("%.9f %lld\n", took.count(), static_cast<long long>(StatusKiB("VmHWM:") / 1024));
    std::free(data);
    return 0;
}

// Runs a child of this program; false when it failed. Gives its seconds and
// its peak resident memory.
bool RunColdChild(const char* what, const std::string& path, double* seconds, std::int64_t* peakMiB)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl("/proc/self/exe", "calvora_bench", kColdChild, what, path.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    char* rest = nullptr;
    *seconds = std::strtod(text.c_str(), &rest);
    *peakMiB = std::strtoll(rest, nullptr, 10);
    return *seconds > 0 && *peakMiB > 0;
}

void ColdBench(benchmark::State& state, const char* what)
{
    const std::string& path = BenchFile(state.range(0));
    std::int64_t peak = 0;
    for (auto _ : state) {
        // Pages that a process has just freed come back warm to the next one
        // that asks; a few seconds give them time to go back to the host.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        double seconds = 0;
        if (!RunColdChild(what, path, &seconds, &peak)) {
            state.SkipWithError("the child failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_over_file_MiB"] = static_cast<double>(peak - state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0) * kMiB);
}

// ---- the values panel

// The rows for a caret that moves about a 1 GiB document, as an arrow key
// held down moves it: the eight bytes at the caret read and every row's text made.
void BM_ValuesAtCaret(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = RandomBytes(1024);
    ValueTexts texts;
    std::size_t caret = 12345;
    for (auto _ : state) {
        caret = (caret + 4099) % (bytes.size() - 3);
        const std::size_t n = std::min(kValueBytesNeeded, bytes.size() - caret);
        DecodeRows({bytes.data() + caret, n}, ByteOrder::Little, SelectionSpan{0, static_cast<std::int64_t>(caret)},
                   texts);
        benchmark::DoNotOptimize(texts);
    }
}

// The 1 GiB bench file as a document, loaded once for the digest benchmarks.
std::unique_ptr<CCalvoraDoc> g_digestDoc;

CCalvoraDoc& DigestDocument()
{
    std::unique_ptr<CCalvoraDoc>& doc = g_digestDoc;
    if (!doc) {
        doc = std::make_unique<CCalvoraDoc>();
        QFile file;
        FileStamp stamp;
        if (!OpenRegularFile(QString::fromStdString(BenchFile(1024)), file, &stamp, nullptr)
            || doc->SerializeLoad(file, stamp.size) != CCalvoraDoc::LoadResult::Ok)
            std::abort();
    }
    return *doc;
}

// The digests of the whole document as the panel computes them: copied
// between events on this thread, digested on one worker each.
void PanelDigestBench(benchmark::State& state, CCalvoraDoc& doc, std::vector<DigestKind> kinds)
{
    for (auto _ : state) {
        ChecksumRun run(&doc, 0, doc.m_lSize, kinds);
        if (!run.Start())
            state.SkipWithError("no threads");
        while (!run.Finished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        benchmark::DoNotOptimize(run.Results());
    }
    state.SetBytesProcessed(state.iterations() * doc.m_lSize);
}

void BM_Checksums(benchmark::State& state)
{
    PanelDigestBench(state, DigestDocument(),
                     {DigestKind::Crc32, DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256});
}
void BM_Sha256(benchmark::State& state) { PanelDigestBench(state, DigestDocument(), {DigestKind::Sha256}); }
void BM_Crc32(benchmark::State& state) { PanelDigestBench(state, DigestDocument(), {DigestKind::Crc32}); }

// The library alone, called once on the document's bytes.
void DigestBaseline(benchmark::State& state, DigestKind kind)
{
    CCalvoraDoc& doc = DigestDocument();
    const std::span<const std::uint8_t> bytes = doc.m_hData.Whole();
    const EVP_MD* md = kind == DigestKind::Md5 ? EVP_md5() : kind == DigestKind::Sha1 ? EVP_sha1() : EVP_sha256();
    for (auto _ : state) {
        if (kind == DigestKind::Crc32) {
            benchmark::DoNotOptimize(libdeflate_crc32(0, bytes.data(), bytes.size()));
        } else {
            unsigned char out[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_Sha256Baseline(benchmark::State& state) { DigestBaseline(state, DigestKind::Sha256); }

const int g_digestBaselines = [] {
    for (DigestKind kind : {DigestKind::Crc32, DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256})
        benchmark::RegisterBenchmark((std::string("BM_DigestBaseline/") + DigestName(kind)).c_str(),
                                     [kind](benchmark::State& state) { DigestBaseline(state, kind); })
            ->Arg(1024)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return 0;
}();

// ---- large documents

// Opening a large file up to the bytes and line texts of a first screen of
// lines: the part of a first paint that depends on the file.
void BM_OpenLarge(benchmark::State& state)
{
    const QString path = QString::fromStdString(SparseFile(state.range(0)));
    App();
    malloc_trim(0);
    const std::int64_t before = StatusKiB("VmRSS:");
    std::int64_t after = before;
    for (auto _ : state) {
        CCalvoraDoc doc;
        if (!doc.OnOpenDocument(path))
            state.SkipWithError("open failed");
        std::string line;
        std::uint8_t bytes[16];
        for (std::int64_t o = 0; o < 64 * 16; o += 16) {
            doc.m_hData.Read(o, bytes);
            FormatHexLine(line, o, bytes, 16, OffsetDigitsFor(doc.m_lSize));
        }
        benchmark::DoNotOptimize(line);
        after = StatusKiB("VmRSS:");
    }
    state.counters["rss_over_rest_MiB"] = static_cast<double>(after - before) / 1024;
}

constexpr std::uint8_t kAbsent4[] = {'k', 0x91, 0x07, 0xE3};

void BM_FindLarge(benchmark::State& state)
{
    App();
    CCalvoraDoc doc;
    if (!doc.OnOpenDocument(QString::fromStdString(SparseFile(state.range(0)))))
        std::abort();
    const ByteStore& bytes = doc.m_hData;
    for (auto _ : state) {
        // As Find reads a document: windows of pieces.
        const std::int64_t at = FindInPieces(
            kAbsent4, 4, doc.m_lSize, 0, 0, 0, std::int64_t{64} << 20,
            [&](std::int64_t offset, std::int64_t length,
                const std::function<bool(std::span<const std::uint8_t>)>& visit) {
                bytes.ForEachPiece(offset, length, visit);
            });
        if (at != -1)
            state.SkipWithError("the pattern was found");
    }
    state.SetBytesProcessed(state.iterations() * doc.m_lSize);
}

// The same file mapped whole and searched in one memmem.
struct MappedFile {
    explicit MappedFile(const std::string& path)
    {
        const int fd = open(path.c_str(), O_RDONLY);
        struct stat st {};
        fstat(fd, &st);
        size = static_cast<std::size_t>(st.st_size);
        data = static_cast<const std::uint8_t*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
        close(fd);
        if (data == MAP_FAILED)
            std::abort();
    }
    ~MappedFile() { munmap(const_cast<std::uint8_t*>(data), size); }
    const std::uint8_t* data;
    std::size_t size;
};

void BM_FindLargeBaseline(benchmark::State& state)
{
    const MappedFile file(SparseFile(state.range(0)));
    for (auto _ : state) {
        const void* at = memmem(file.data, file.size, kAbsent4, sizeof kAbsent4);
        if (at)
            state.SkipWithError("the pattern was found");
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size));
}

void BM_ChecksumsLarge(benchmark::State& state)
{
    App();
    CCalvoraDoc doc;
    if (!doc.OnOpenDocument(QString::fromStdString(SparseFile(state.range(0)))))
        std::abort();
    PanelDigestBench(state, doc, {DigestKind::Crc32, DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256});
}

// Each digest alone over the mapped file: the slowest is the mark.
const int g_largeDigestBaselines = [] {
    for (DigestKind kind : {DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256})
        benchmark::RegisterBenchmark((std::string("BM_ChecksumsLargeBaseline/") + DigestName(kind)).c_str(),
                                     [kind](benchmark::State& state) {
                                         const MappedFile file(SparseFile(state.range(0)));
                                         const EVP_MD* md = kind == DigestKind::Md5    ? EVP_md5()
                                                            : kind == DigestKind::Sha1 ? EVP_sha1()
                                                                                       : EVP_sha256();
                                         for (auto _ : state) {
                                             unsigned char out[EVP_MAX_MD_SIZE];
                                             unsigned int length = 0;
                                             EVP_Digest(file.data, file.size, out, &length, md, nullptr);
                                             benchmark::DoNotOptimize(out);
                                         }
                                         state.SetBytesProcessed(state.iterations()
                                                                 * static_cast<std::int64_t>(file.size));
                                     })
            ->Arg(8192)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return 0;
}();

} // namespace

BENCHMARK(BM_OpenLarge)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindLarge)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindLargeBaseline)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChecksumsLarge)->Arg(8192)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_ValuesAtCaret)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Checksums)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sha256)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sha256Baseline)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Crc32)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

void BM_LoadCold(benchmark::State& state) { ColdBench(state, "load"); }
void BM_ReadColdBaseline(benchmark::State& state) { ColdBench(state, "read"); }

} // namespace

BENCHMARK(BM_LoadCold)->Arg(1024)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadColdBaseline)->Arg(1024)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 4 && argv[1] == std::string(kColdChild))
        return ColdChild(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Bench files stay in TMPDIR; the program's own files go to a folder of this run.
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    UseRunFolders(home, {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"});
    QApplication application(argc, argv);
    SetMessageBoxHandler([](const MessageBoxRequest&) { return MbResult::No; });
    RecoveryJournal::SetEnabled(false);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_digestDoc.reset();
    if (g_app) {
        g_app->m_pMainWnd->close();
        QApplication::processEvents();
        g_app->ExitInstance();
        g_app.reset();
    }
    return 0;
}
