#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using cli_test::Contains;
using cli_test::Result;
using cli_test::RunCli;
using cli_test::Shell;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

}  // namespace

// A piece that is there but cannot be opened (a folder at its name) is no missing piece: show
// says so with the system's reason, in its lines and its JSON, and ends with status 1; a piece
// that is not there leaves the status 0.
TEST(CliShowReport, AnUnreadablePieceIsToldWithItsReason) {
    const TempDir dir;
    WriteFile(dir / "m.bin", RandomBytes(3000, 1));
    ASSERT_EQ(RunCli(dir, {"cut", "-q", "--size", "1000", dir / "m.bin"}).status, 0);
    std::filesystem::remove(dir / "m.002");
    Result r = RunCli(dir, {"show", dir / "m.kpl"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Contains(r.out, "       missing  " + (dir / "m.002") + "\n")) << r.out;

    std::filesystem::remove(dir / "m.001");
    ASSERT_EQ(::mkdir((dir / "m.001").c_str(), 0755), 0);
    r = RunCli(dir, {"show", dir / "m.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "target: m.bin\nlog folder: " + dir.Path() + "/\n" + "          1000  " +
                         (dir / "m.000") + "\n" + "    unreadable  " + (dir / "m.001") +
                         ": Is a directory\n" + "       missing  " + (dir / "m.002") + "\n" +
                         "total: 3 pieces, 1000 bytes, 1 missing, 1 unreadable\n");
    r = RunCli(dir, {"show", "--json", dir / "m.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        Contains(r.out, R"(.001","size":null,"state":"unreadable","reason":"Is a directory"})"))
        << r.out;
    EXPECT_TRUE(Contains(r.out, R"(.002","size":null,"state":"missing","reason":null})")) << r.out;
}

// A log file that cannot be read is named once, with the system's reason.
TEST(CliShowReport, RepairNamesALogItCannotReadOnce) {
    const TempDir dir;
    const Result r = RunCli(dir, {"repair", dir / "none.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrup-cli: cannot open the log file '" + (dir / "none.kpl") +
                         "': No such file or directory\n");
}

// A pipe, a FIFO, /dev/null and /dev/zero, given where a log file or a piece is read, are named
// as no regular file at once (a FIFO nobody writes to included), never "No such device"; show
// and verify name a pipe or a FIFO a stream, which holds no set to look at.
TEST(CliShowReport, ALogOrPieceThatIsNoRegularFileIsSaidToBeNone) {
    const struct {
        const char* what;
        const char* source;  // "fifo" is a FIFO of the test's folder
        const char* feed;    // what the shell pipes into the program
        bool stream;
    } sources[] = {
        {"pipe", "/dev/stdin", "printf 'some data' | ", true},
        {"FIFO without a writer", "fifo", "", true},
        {"/dev/null", "/dev/null", "", false},
        {"/dev/zero", "/dev/zero", "", false},
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.what);
        const TempDir dir;
        ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
        const std::string input = s.feed[0] != '\0' ? "" : " </dev/null";
        for (const char* command : {"show", "show --json", "verify", "repair"}) {
            SCOPED_TRACE(command);
            const std::string name = std::string(command).substr(0, std::string(command).find(' '));
            const bool refusedAsStream = s.stream && name != "repair";
            // The timeout only keeps a fault from hanging the suite.
            // Standard error alone is kept: show --json writes its document meanwhile.
            EXPECT_EQ(
                Shell(dir.Path(), std::string(s.feed) + "{ timeout 60 " KESTRUP_CLI_PATH " " +
                                      command + " " + s.source + input + " 2>&1 >/dev/null; }"),
                refusedAsStream ? 2 : 1);
            EXPECT_EQ(ReadFile(dir / "out.txt"),
                      refusedAsStream
                          ? "kestrup-cli " + name + ": '" + s.source + "' is a stream: " + name +
                                " reads a set's log file or pieces\nTry 'kestrup-cli " + name +
                                " --help' for more information.\n"
                          : std::string("kestrup-cli: cannot open the log file '") + s.source +
                                "' (it is not a regular file)\n");
        }
        // As the second piece of a set: the join stops there.
        WriteFile(dir / "p.000", "first");
        ASSERT_EQ(::symlink(s.source, (dir / "p.001").c_str()), 0);
        EXPECT_EQ(
            Shell(dir.Path(), std::string(s.feed) +
                                  "timeout 60 " KESTRUP_CLI_PATH " join --out j p.000" + input),
            1);
        EXPECT_TRUE(Contains(
            ReadFile(dir / "out.txt"),
            "kestrup-cli: cannot read '" + (dir / "p.001") + "': it is not a regular file\n"))
            << ReadFile(dir / "out.txt");
    }
}
