/*
 * Times the engine with Google Benchmark: reading piece logs, sorting pieces, applying path rules
 * and hashing. Files, name lists and buffers are made outside the timed part, and results go to
 * DoNotOptimize so that the compiler cannot drop the work. The library may call a function several
 * times to settle its iteration count, which repeats the setup before the loop. Temporary files
 * are removed after a normal run, but an abort leaves them behind.
 */
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/archive/archive.h"
#include "engine/archive/path_rules.h"
#include "engine/checksums/checksum_pool.h"
#include "engine/checksums/sha256.h"
#include "engine/jobs/append_file.h"
#include "platform/file.h"

namespace {

// A log file of n pieces in a fresh temporary folder, removed with the object.
class LogFixture {
public:
    explicit LogFixture(std::size_t n) {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/kestrup-bench-XXXXXX";
        if (::mkdtemp(folder) == nullptr) std::abort();
        m_folder = folder;
        m_path = m_folder + "/movie.kpl";
        CAppendFile job("movie.avi");
        for (std::size_t i = 0; i < n; ++i) {
            job.InsertFile("movie" + engine::PieceExtension(static_cast<int>(i)), -1);
        }
        job.SetLogFile(m_path);
        job.SaveLogFile();
    }
    // The file goes first, because rmdir removes only an empty folder.
    ~LogFixture() {
        ::unlink(m_path.c_str());
        ::rmdir(m_folder.c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

void ReadLog100000(benchmark::State& state) {
    const LogFixture log(100000);
    for (auto _ : state) {
        // File, archive and job are new in each pass, so the job starts empty. Their destruction
        // falls inside the timed loop too.
        platform::File file;
        if (file.OpenForRead(log.Path()) != platform::Error::kNone) std::abort();
        CArchive ar(file, CArchive::load, log.Path());
        CAppendFile job;
        job.Serialize(ar);
        benchmark::DoNotOptimize(job.GetPieceList().size());
    }
}
BENCHMARK(ReadLog100000)->Unit(benchmark::kMillisecond);

// A log of 2 MB declaring 2,000,000 empty names (the count in its 32-bit form): the time to read
// it, and the heap the job then holds per byte of the log (heap_per_log_byte).
void ReadLogOfEmptyNames(benchmark::State& state) {
    constexpr std::uint32_t kNames = 2000000;
    char folder[] = "/tmp/kestrup-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) std::abort();
    const std::string path = std::string(folder) + "/empty.kpl";
    std::string bytes = {1, 'x', '\xff', '\xff'};
    // The low byte goes first: 2,000,000 is 0x1E8480, so the loop appends 80 84 1E 00. With the
    // four bytes before it and one zero byte per name, the log comes to 2,000,008 bytes.
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(kNames >> shift);
    bytes.append(kNames, '\0');
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    double held = 0;
    for (auto _ : state) {
        // Taken before the file, archive and job exist and compared while all three still live, so
        // the difference includes what each of them holds, not the piece list alone.
        const std::size_t before = ::mallinfo2().uordblks;
        platform::File file;
        if (file.OpenForRead(path) != platform::Error::kNone) std::abort();
        CArchive ar(file, CArchive::load, path);
        CAppendFile job;
        job.Serialize(ar);
        held = static_cast<double>(::mallinfo2().uordblks - before);
        benchmark::DoNotOptimize(job.GetPieceList().size());
    }
    // Each pass overwrites held, so the counter reports the last pass, not an average.
    state.counters["heap_per_log_byte"] = held / static_cast<double>(bytes.size());
    ::unlink(path.c_str());
    ::rmdir(folder);
}
BENCHMARK(ReadLogOfEmptyNames)->Unit(benchmark::kMillisecond)->Iterations(3);

void Sort10000(benchmark::State& state) {
    // Full paths in one folder, case mixed, in random order, as pieces dropped by hand come.
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i) {
        // Every third name, from i = 0, is in lower case, folder included; the other two have
        // capitals.
        names.push_back(std::string(i % 3 ? "/home/user/Movies/Movie" : "/home/user/movies/movie") +
                        engine::PieceExtension(i));
    }
    // The fixed seed repeats the same order from run to run, which keeps timings comparable.
    std::shuffle(names.begin(), names.end(), std::mt19937(1));
    CAppendFile job("movie.avi");
    for (auto _ : state) {
        // Sort leaves the job in order, so the shuffled names are put back before each pass;
        // otherwise later passes would sort a sorted list. The clock stands still meanwhile, to
        // keep the copying out of the result.
        state.PauseTiming();
        job.SetPieces(names);
        state.ResumeTiming();
        job.Sort();
        benchmark::DoNotOptimize(job.GetPieceList().front());
    }
}
BENCHMARK(Sort10000)->Unit(benchmark::kMillisecond);

// The rules a cut applies per piece and a join per target and piece.
void PathRules(benchmark::State& state) {
    using engine::kNativeStyle;
    int number = 0;
    for (auto _ : state) {
        // The number runs from 0 to 1999 and starts again, so the extension changes from pass to
        // pass. The piece's path then supplies the file name that JoinPiecePath gets below.
        const engine::OutputPath piece = engine::CutOutputPath(
            kNativeStyle,
            engine::ReplaceExtension(engine::kNativeStyle, "/home/user/Movies/holiday.avi",
                                     engine::PieceExtension(number++ % 2000)),
            "parts/");
        const engine::OutputPath target = engine::JoinTargetPath(
            kNativeStyle, "holiday.avi", "/home/user/Movies/parts/", "restore/");
        const std::string read = engine::JoinPiecePath(
            kNativeStyle, engine::FileNamePart(kNativeStyle, piece.path), "/media/disk/");
        benchmark::DoNotOptimize(piece.path.data());
        benchmark::DoNotOptimize(target.path.data());
        benchmark::DoNotOptimize(read.data());
    }
}
BENCHMARK(PathRules);

// One SHA-256 stream, the bound of a cut with a checksum file: over memory in the 32 KiB
// steps the pool takes, and as the pool's whole-file stream reads a cached file with pread.
void Sha256OfMemory(benchmark::State& state) {
    std::vector<char> chunk(std::size_t{32} << 10, 'k');
    CSha256 sha;
    // One hash runs on through all passes and is finished once after the loop, so the rate shows
    // Update alone, at 32,768 bytes a pass.
    for (auto _ : state) sha.Update(chunk.data(), chunk.size());
    benchmark::DoNotOptimize(sha.Final());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * chunk.size()));
}
BENCHMARK(Sha256OfMemory);

void Sha256OfCachedFile(benchmark::State& state) {
    constexpr std::size_t kSize = std::size_t{256} << 20;
    char path[] = "/tmp/kestrup-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) std::abort();
    std::vector<char> block(std::size_t{1} << 20);
    std::mt19937 random(1);
    // 256 blocks of 1 MiB make up the 256 MiB. kSize must stay a multiple of the block, or the
    // last write would go past it.
    for (std::size_t done = 0; done < kSize; done += block.size()) {
        for (char& byte : block) byte = static_cast<char>(random());
        if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
            std::abort();
        }
    }
    ::close(fd);
    platform::File file;
    if (file.OpenForRead(path) != platform::Error::kNone) std::abort();
    for (auto _ : state) {
        // A new pool for each pass keeps one pass's data out of the next one's sum; its setup and
        // Finish are timed as well.
        CChecksumPool pool(0);
        pool.AddToWhole(file, 0, kSize);
        benchmark::DoNotOptimize(pool.Finish().whole);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
    ::unlink(path);
}
// With UseRealTime the rate rests on wall time; the default, the CPU time of the calling thread,
// would miss work done on other threads.
BENCHMARK(Sha256OfCachedFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
