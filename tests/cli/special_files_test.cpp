#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::CliProcess;
using cli_test::Contains;
using cli_test::Launch;
using cli_test::RunCli;
using test_support::Pattern;
using test_support::TempDir;

namespace {

// A named pipe at path that a writer of the test's holds open and never writes to: a read of
// it waits for good.
class SilentPipe {
public:
    explicit SilentPipe(const std::string& path) {
        if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
        // Read and write: the open does not wait for a reader.
        m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0) throw std::runtime_error("cannot open the FIFO");
    }
    ~SilentPipe() { ::close(m_fd); }
    SilentPipe(const SilentPipe&) = delete;
    SilentPipe& operator=(const SilentPipe&) = delete;

private:
    int m_fd = -1;
};

// Where the address space can be limited (not under a sanitizer, which reserves terabytes),
// a program that reads without bound fails at once instead of taking the machine's memory.
Launch Bounded() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return {};
#else
    return Launch::Limited(RLIMIT_AS, std::uint64_t{2} << 30);
#endif
}

}  // namespace

// A side file or piece that is a device, a pipe that never speaks or a file far too large is
// named as unreadable at once, and the run goes on as it would without it.
TEST(CliSpecialFiles, NoReadOfAFileThatIsNoRegularFileWaitsOrGrowsWithoutBound) {
    const struct {
        const char* what;
        const char* planted;  // in place of a file of the cut a.bin -> a.000..a.002, a.kpl
        std::function<std::optional<SilentPipe>(const std::string& path)> plant;
        const char* command;
        const char* expected;
    } cases[] = {
        {"checksum file -> /dev/zero", "a.sha256",
         [](const std::string& path) {
             std::filesystem::create_symlink("/dev/zero", path);
             return std::nullopt;
         },
         "join", "a.sha256: cannot be read"},
        {"checksum file -> /dev/zero", "a.sha256",
         [](const std::string& path) {
             std::filesystem::create_symlink("/dev/zero", path);
             return std::nullopt;
         },
         "verify", "a.sha256: cannot be read"},
        {"checksum file a silent pipe", "a.sha256",
         [](const std::string& path) { return std::optional<SilentPipe>(std::in_place, path); },
         "join", "a.sha256: cannot be read"},
        {"checksum file of 16 GiB", "a.sha256",
         [](const std::string& path) {
             test_support::WriteSparseFile(path, std::uint64_t{16} << 30, "\n");
             return std::nullopt;
         },
         "join", "a.sha256: cannot be read"},
        {"log file -> /dev/zero", "a.kpl",
         [](const std::string& path) {
             std::filesystem::create_symlink("/dev/zero", path);
             return std::nullopt;
         },
         "show", "cannot open the log file '"},
        {"log file a silent pipe", "a.kpl",
         [](const std::string& path) { return std::optional<SilentPipe>(std::in_place, path); },
         "join", "cannot open the log file '"},
        {"piece a silent pipe", "a.001",
         [](const std::string& path) { return std::optional<SilentPipe>(std::in_place, path); },
         "join", "1 of 3 pieces joined, failed"},
        {"piece a silent pipe", "a.001",
         [](const std::string& path) { return std::optional<SilentPipe>(std::in_place, path); },
         "verify", "a.001: FAILED: missing or cannot be read"},
        {"piece -> /dev/zero", "a.001",
         [](const std::string& path) {
             std::filesystem::create_symlink("/dev/zero", path);
             return std::nullopt;
         },
         "verify", "a.001: FAILED: missing or cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.command);
        TempDir dir;
        test_support::WriteFile(dir / "a.bin", Pattern(2500, 3));
        ASSERT_EQ(RunCli(dir, {"cut", "--size", "1K", "--checksum", dir / "a.bin"}).status, 0);
        std::filesystem::remove(dir / c.planted);
        const std::optional<SilentPipe> pipe = c.plant(dir / c.planted);
        std::vector<std::string> args = {c.command, dir / "a.kpl"};
        if (args[0] == "join") args.insert(args.begin() + 1, "--yes");
        CliProcess process(dir, args, Bounded());
        const std::optional<int> status = process.WaitFor(std::chrono::seconds(20));
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_EQ(*status, 1) << process.Err();
        const std::string said = process.Err() + process.Out();
        EXPECT_TRUE(Contains(said, c.expected)) << said;
        // The join goes on unchecked, as for a checksum file that does not parse.
        if (std::string(c.planted) == "a.sha256" && std::string(c.command) == "join") {
            EXPECT_TRUE(Contains(said, "3 of 3 pieces joined, completed\n")) << said;
            EXPECT_EQ(test_support::ReadFile(dir / "a.bin"), Pattern(2500, 3));
        }
    }
}
