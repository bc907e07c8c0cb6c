// What it costs to bring a cut's pieces to the disk: writes SIZE bytes as pieces of PIECE
// bytes into FOLDER, as a cut does, and times the ways of ending the run: no flush at all,
// fdatasync after every piece, fdatasync of every piece (all kept open) at the end (both plus
// one fsync of the folder for the new names), and one syncfs of the output file system at the
// end, which also waits for whatever else is dirty on that file system. The methods alternate, and
// their order is swapped every round; before each timed run the outputs are deleted and everything
// is synced, untimed. Prints the median wall time of each method and the ratio to no flush.
//
//   flush_cost FOLDER [SIZE_MIB] [PIECE_KIB] [ROUNDS]     (defaults 1024, 1423, 5)

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum class Method { kNone, kDataSyncEachPiece, kDataSyncAllAtEnd, kSyncFsAtEnd };
constexpr int kMethods = 4;

const char* Name(Method method) {
    switch (method) {
        case Method::kNone:
            return "no flush";
        case Method::kDataSyncEachPiece:
            return "fdatasync per piece";
        case Method::kDataSyncAllAtEnd:
            return "fdatasync all at end";
        default:
            return "syncfs at the end";
    }
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::perror(what);
    std::exit(1);
}

std::string PiecePath(const std::string& folder, std::size_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "/piece.%03zu", i);
    return folder + name;
}

double Run(Method method, const std::string& folder, const std::vector<char>& data,
           std::size_t pieceSize) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<int> open;
    for (std::size_t offset = 0, i = 0; offset < data.size(); offset += pieceSize, ++i) {
        const std::size_t n = std::min(pieceSize, data.size() - offset);
        const int fd = ::open(PiecePath(folder, i).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        Check(fd >= 0, "open");
        Check(::write(fd, data.data() + offset, n) == static_cast<ssize_t>(n), "write");
        if (method == Method::kDataSyncEachPiece) Check(::fdatasync(fd) == 0, "fdatasync");
        open.push_back(fd);
        // All of them stay open only where the end needs them.
        if (method != Method::kDataSyncAllAtEnd && open.size() > 1) {
            ::close(open.front());
            open.erase(open.begin());
        }
    }
    if (method == Method::kDataSyncAllAtEnd) {
        for (int fd : open) Check(::fdatasync(fd) == 0, "fdatasync");
    }
    if (method == Method::kSyncFsAtEnd) Check(::syncfs(open.back()) == 0, "syncfs");
    for (int fd : open) ::close(fd);
    if (method == Method::kDataSyncEachPiece || method == Method::kDataSyncAllAtEnd) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        Check(dir >= 0 && ::fsync(dir) == 0, "fsync of the folder");
        ::close(dir);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Clean(const std::string& folder, std::size_t pieces) {
    for (std::size_t i = 0; i < pieces; ++i) ::unlink(PiecePath(folder, i).c_str());
    ::sync();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: flush_cost FOLDER [SIZE_MIB] [PIECE_KIB] [ROUNDS]\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const std::size_t size = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024) << 20;
    const std::size_t piece = (argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1423) << 10;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
    Check(size > 0 && piece > 0 && rounds > 0, "arguments");
    // Keeping every piece open takes a descriptor each.
    struct rlimit files;
    Check(::getrlimit(RLIMIT_NOFILE, &files) == 0, "getrlimit");
    files.rlim_cur = files.rlim_max;
    Check(::setrlimit(RLIMIT_NOFILE, &files) == 0, "setrlimit");
    std::vector<char> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + i / 4096);
    const std::size_t pieces = (size + piece - 1) / piece;

    std::vector<Method> order = {Method::kNone, Method::kDataSyncEachPiece,
                                 Method::kDataSyncAllAtEnd, Method::kSyncFsAtEnd};
    std::vector<double> times[kMethods];
    for (int round = 0; round < rounds; ++round) {
        for (Method method : order) {
            Clean(folder, pieces);
            times[static_cast<int>(method)].push_back(Run(method, folder, data, piece));
        }
        std::reverse(order.begin(), order.end());
    }
    Clean(folder, pieces);

    std::printf("%zu MiB in %zu pieces of %zu KiB, %d rounds (median wall time)\n", size >> 20,
                pieces, piece >> 10, rounds);
    const double bare = Median(times[0]);
    for (Method method : {Method::kNone, Method::kDataSyncEachPiece, Method::kDataSyncAllAtEnd,
                          Method::kSyncFsAtEnd}) {
        const double t = Median(times[static_cast<int>(method)]);
        std::printf("  %-22s %8.3f s  %5.2f x no flush\n", Name(method), t, t / bare);
    }
    return 0;
}
