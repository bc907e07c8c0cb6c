/*
 * Makes the files and byte strings that fixtures are built from, and reads files back whole. The
 * string makers depend on their arguments alone, so a test can build the same bytes again to
 * compare. A failed open or write throws with the path.
 */
#include "tests/support/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace test_support {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat does not follow a link, so a link whose target is gone still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string Pattern(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    // Seed 1 gives 1, 8, 15; as 7 is odd, 256 bytes in a row all differ.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + seed);
    return s;
}

std::string LogBytes(const std::string& name, const std::vector<std::string>& pieces) {
    std::string bytes(1, static_cast<char>(name.size()));
    bytes += name;
    // The count goes low byte first: 300 pieces give 0x2C, 0x01.
    bytes += static_cast<char>(pieces.size() & 0xFF);
    bytes += static_cast<char>(pieces.size() >> 8);
    for (const std::string& piece : pieces) {
        bytes += static_cast<char>(piece.size());
        bytes += piece;
    }
    return bytes;
}

void WriteSparseFile(const std::string& path, std::uint64_t size, const std::string& tail) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    // Setting the size first leaves a hole, and the tail then ends it: 4 bytes in a size of 1000
    // go at 996. tail must not be longer than size, or the unsigned difference wraps.
    const bool written =
        ::ftruncate(fd, static_cast<off_t>(size)) == 0 &&
        ::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size())) ==
            static_cast<ssize_t>(tail.size());
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + path);
}

std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
}

bool HavePar2() {
    return std::system("command -v par2 >/dev/null 2>&1") == 0;
}

}  // namespace test_support
