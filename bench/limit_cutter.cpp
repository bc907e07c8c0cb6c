// The least a cut can do on this machine: each piece made by one copy_file_range from the
// source (a clone where the file system shares blocks), on a number of threads, with nothing
// else: no log, no temporary names, no checks. The yardstick of bench/shared_blocks.py.
//
//     limit_cutter SOURCE PIECE_BYTES OUT_DIR THREADS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: limit_cutter SOURCE PIECE_BYTES OUT_DIR THREADS\n");
        return 2;
    }
    const int source = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (source < 0) Fail(argv[1]);
    struct stat st {};
    if (::fstat(source, &st) != 0) Fail("fstat");
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t piece = std::strtoull(argv[2], nullptr, 10);
    const std::string out = argv[3];
    const unsigned threads = static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10));
    if (piece == 0 || threads == 0) return 2;
    const std::uint64_t count = (size + piece - 1) / piece;
    std::atomic<std::uint64_t> next{0};
    auto cut = [&] {
        for (std::uint64_t n; (n = next.fetch_add(1)) < count;) {
            char name[32];
            std::snprintf(name, sizeof name, "/src.%03llu", static_cast<unsigned long long>(n));
            const int fd =
                ::open((out + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0) Fail(name);
            auto in = static_cast<off_t>(n * piece);
            std::uint64_t left = n + 1 < count ? piece : size - n * piece;
            while (left > 0) {
                const ssize_t copied = ::copy_file_range(source, &in, fd, nullptr, left, 0);
                if (copied <= 0) Fail("copy_file_range");
                left -= static_cast<std::uint64_t>(copied);
            }
            ::close(fd);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(cut);
    cut();
    for (std::thread& thread : pool) thread.join();
    return 0;
}
