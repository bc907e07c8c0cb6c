/*
 * Runs the join and show commands as a user would and compares exit status, output and files with
 * what is expected. Most tests build pieces and a .kpl log in a fresh folder with MakeLog, or
 * write crafted log bytes directly, and then run the program to its end with RunCli. Tests that
 * must act while it runs, by typing an answer or sending a signal, use CliProcess and wait for a
 * message before each step. Without a terminal a question gets its answer from the program itself,
 * which prints it after "->". Exit status 0 is success, 1 a failed or incomplete run and 2 a usage
 * error.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "res/resource.h"
#include "res/string_table.h"
#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::CliProcess;
using cli_test::ConfigHome;
using cli_test::Contains;
using cli_test::Result;
using cli_test::RunCli;
using test_support::Exists;
using test_support::LogBytes;
using test_support::Pattern;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// Pieces base.000... of the given contents and their log base.kpl naming the target name.
std::string MakeLog(const TempDir& dir, const std::string& base, const std::string& name,
                    const std::vector<std::string>& contents) {
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        // The index is appended to ".00", so the names keep three digits for up to ten pieces.
        pieces.push_back(base + ".00" + std::to_string(i));
        WriteFile(dir / pieces.back(), contents[i]);
    }
    WriteFile(dir / (base + ".kpl"), LogBytes(name, pieces));
    return dir / (base + ".kpl");
}

}  // namespace

TEST(CliJoin, JoinsEachLogIntoItsTargetWithOneLinePerLog) {
    TempDir dir;
    const std::string a = MakeLog(dir, "a", "a.bin", {Pattern(300, 1), Pattern(300, 2), "end"});
    const std::string b = MakeLog(dir, "b", "b.txt", {"only\n"});
    const Result r = RunCli(dir, {"join", a, b});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "a.bin"), Pattern(300, 1) + Pattern(300, 2) + "end");
    EXPECT_EQ(ReadFile(dir / "b.txt"), "only\n");
    // The whole of stderr is compared: one line for each log, in the order of the arguments, and
    // nothing else.
    EXPECT_EQ(r.err, "kestrup-cli: " + (dir / "a.bin") + ": 3 of 3 pieces joined, completed\n" +
                         "kestrup-cli: " + (dir / "b.txt") + ": 1 of 1 pieces joined, completed\n");
    EXPECT_EQ(r.out, "");
}

TEST(CliJoin, TheJoinFolderComesFromOutOrTheSavedSetting) {
    TempDir dir;
    const std::string log = MakeLog(dir, "m", "m.avi", {"ab", "cd"});
    TempDir restore;
    // The setting is saved before the program starts, in the profile folder that RunCli gives it.
    std::filesystem::create_directories(ConfigHome(dir) + "/Orlenby");
    WriteFile(ConfigHome(dir) + "/Orlenby/Kestrup.conf",
              "[Settings]\nAppendWriteDir=" + restore.Path() + "\n");
    // Without --out the saved folder is used. --out goes before it: a relative folder is taken
    // from the test's folder, an absolute one as it is, and an empty one means the log's own
    // folder again. The test creates neither out nor abs. Each case has its own target, so none
    // meets the question about an existing file.
    const struct {
        std::vector<std::string> args;
        std::string written;
    } cases[] = {
        {{"join", log}, restore / "m.avi"},
        {{"join", "--out", "out", log}, dir / "out/m.avi"},
        {{"join", "--out=" + (dir / "abs"), log}, dir / "abs/m.avi"},
        {{"join", "--out", "", log}, dir / "m.avi"},
    };
    for (const auto& c : cases) {
        const Result r = RunCli(dir, c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(c.written), "abcd") << c.written;
        EXPECT_TRUE(Contains(r.err, c.written + ": 2 of 2 pieces joined, completed")) << r.err;
    }
}

TEST(CliJoin, WithoutATerminalAnExistingTargetIsKeptUnlessYes) {
    TempDir dir;
    const std::string log = MakeLog(dir, "m", "m.avi", {"ab", "cd"});
    // Longer than the joined "abcd", so a replacement that left the old end in place would show in
    // the last comparison.
    WriteFile(dir / "m.avi", "a longer file that is already there");
    Result r = RunCli(dir, {"join", log});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(
        r.err, "kestrup-cli: '" + (dir / "m.avi") + "' already exists. Replace it? -> No\n"))
        << r.err;
    // The refusal comes before any piece is joined, hence 0 of 2 and an untouched file.
    EXPECT_TRUE(Contains(r.err, ": 0 of 2 pieces joined, stopped: the file already exists"));
    EXPECT_EQ(ReadFile(dir / "m.avi"), "a longer file that is already there");

    r = RunCli(dir, {"join", "--yes", log});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "m.avi"), "abcd");
}

TEST(CliJoin, AMissingPieceIsRetriedWhenThePersonPressesR) {
    TempDir dir;
    const std::string log = MakeLog(dir, "m", "m.avi", {"ab", "cd", "ef"});
    std::filesystem::remove(dir / "m.001");
    CliProcess process(dir, {"join", log}, cli_test::Launch::OnTerminal());
    const std::string question = "kestrup-cli: cannot open '" + (dir / "m.001") +
                                 "': No such file or directory [r]etry/[c]ancel";
    ASSERT_TRUE(process.WaitForErr(question)) << process.Err();
    process.Type("r\n");  // not there yet: asked again
    // Waits for the question twice in a row. Waiting for it once would match the first one at
    // once, and the piece could then be written before the retry that is meant to fail.
    ASSERT_TRUE(process.WaitForErr(question + " " + question)) << process.Err();
    WriteFile(dir / "m.001", "cd");
    process.Type("r\n");
    EXPECT_EQ(process.Wait(), 0) << process.Err();
    EXPECT_EQ(ReadFile(dir / "m.avi"), "abcdef");
}

TEST(CliJoin, WithoutATerminalAMissingPieceEndsTheRun) {
    TempDir dir;
    const std::string log = MakeLog(dir, "m", "m.avi", {"ab", "cd", "ef"});
    std::filesystem::remove(dir / "m.001");
    const Result r = RunCli(dir, {"join", log});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "kestrup-cli: cannot open '" + (dir / "m.001") +
                                    "': No such file or directory -> Cancel\n"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, ": 1 of 3 pieces joined, failed")) << r.err;
    // The piece before the gap stays in the target, and m.002 is not appended after the missing
    // one.
    EXPECT_EQ(ReadFile(dir / "m.avi"), "ab");
}

// Ctrl+C finishes the piece under way; SIGTERM and SIGHUP stop it between chunks and take it
// back out (a FIFO cannot be cut back: what reached it is some start of the piece, and only
// the outcome shows the rest) and keep the whole pieces before it.
TEST(CliJoin, ASignalEndsTheRunAfterTheWholePiecesSoFar) {
    const struct {
        int signal;
        const char* said;
        const char* outcome;
        bool bWholePiece;
    } cases[] = {
        {SIGINT, "cancelled; the piece under way is finished first",
         "1 of 2 pieces joined, cancelled", true},
        {SIGTERM, "terminated; the piece under way is removed", "0 of 2 pieces joined, terminated",
         false},
        {SIGHUP, "terminated; the piece under way is removed", "0 of 2 pieces joined, terminated",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        TempDir dir;
        // 204800 bytes a piece.
        const std::size_t kPiece = 200 << 10;
        const std::string log =
            MakeLog(dir, "m", "m.avi", {Pattern(kPiece, 1), Pattern(kPiece, 2)});
        const std::string later = MakeLog(dir, "z", "z.avi", {"later"});
        // The signal comes while the first piece is under way into the target, which replaces
        // an earlier file.
        WriteFile(dir / "m.avi", "earlier");
        // The order of the steps makes the timing certain: the first write into m.avi is held, the
        // signal is sent, the program says it has seen it, and only then does the write go on.
        // Released earlier, the piece could be finished before the signal was noticed.
        const cli_test::WriteHold hold(dir.Path());
        CliProcess process(dir, {"join", "--yes", log, later},
                           cli_test::Launch::HoldingWrite("m.avi", 0, hold));
        ASSERT_TRUE(hold.WaitUntilHeld()) << process.Err();
        process.Signal(c.signal);
        ASSERT_TRUE(process.WaitForErr(c.said)) << process.Err();
        hold.Release();
        // The status is the shell's convention for a signal: 130 for SIGINT, 143 for SIGTERM and
        // 129 for SIGHUP.
        EXPECT_EQ(process.Wait(), 128 + c.signal) << process.Err();
        const std::string joined = ReadFile(dir / "m.avi");
        const std::string first = Pattern(kPiece, 1);
        if (c.bWholePiece) {
            // Compared inside EXPECT_TRUE, so a failure does not print two strings of 200 KiB.
            EXPECT_TRUE(joined == first);
        } else {
            EXPECT_TRUE(joined.size() <= first.size() && first.starts_with(joined));
        }
        // The second log is not begun after a signal, although its pieces are complete.
        EXPECT_FALSE(Exists(dir / "z.avi"));
        EXPECT_TRUE(Contains(process.Err(), std::string(": ") + c.outcome)) << process.Err();
    }
}

TEST(CliJoinShow, MalformedLogFilesAreReportedAndTheOthersStillRun) {
    TempDir dir;
    const std::string good = MakeLog(dir, "g", "g.bin", {"good"});
    std::filesystem::create_directory(dir / "folder.kpl");
    // The lengths are passed explicitly because the bytes contain zeros. short.kpl declares two
    // pieces and a first name of 4 bytes, but its 12 bytes end after 3 of them ("g.0"). count.kpl
    // ends right after its count, with no piece name at all. length.kpl ends inside its first
    // name, with a single x after the length bytes.
    const struct {
        std::string name;
        std::string bytes;  // none: not written
        const char* reason;
    } cases[] = {
        {"missing.kpl", "", ": No such file or directory"},
        {"folder.kpl", "", ": Is a directory"},
        {"empty.kpl", std::string(), " (it ends before the contents it declares)"},
        {"short.kpl", std::string("\x05g.bin\x02\x00\x04g.00", 12),
         " (it ends before the contents it declares)"},
        {"count.kpl", std::string("\x05g.bin\xFF\xFF\xFF\xFF\xFF\x7F", 12),
         " (it ends before the contents it declares)"},
        {"length.kpl", std::string("\xFF\xFF\xFF\x00\x00\x00\x01x", 8),
         " (it ends before the contents it declares)"},
    };
    std::vector<std::string> logs;
    for (const auto& c : cases) {
        // The start of the reason tells the cases apart: one with a space is about contents, so
        // the file is written, even if empty; one with a colon is a system error, for a file that
        // must stay missing or a name that is already a folder.
        if (c.reason[0] == ' ') WriteFile(dir / c.name, c.bytes);
        logs.push_back(dir / c.name);
    }
    // The good log comes last, so it is reached only if none of the bad ones ends the run.
    logs.push_back(good);
    for (const char* command : {"show", "join"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args{command};
        args.insert(args.end(), logs.begin(), logs.end());
        const Result r = RunCli(dir, args);
        EXPECT_EQ(r.status, 1);
        for (const auto& c : cases) {
            const std::string line =
                "kestrup-cli: cannot open the log file '" + (dir / c.name) + "'" + c.reason + "\n";
            EXPECT_TRUE(Contains(r.err, line)) << line << r.err;
        }
    }
    // Only join writes this file; the status is 1 all the same because of the other logs.
    EXPECT_EQ(ReadFile(dir / "g.bin"), "good");
}

// A crafted log's pieces are shown as the join reads them: reduced to their names in the
// log's folder, a NUL byte shown and counting as a missing piece.
TEST(CliShow, CraftedPieceNamesAreShownAsTheJoinReadsThem) {
    TempDir dir;
    // p.000 exists with 3 bytes, so a name cut off at its NUL byte would be listed with size 3.
    // The expected output has it missing, and the total of 2 bytes comes from hostname alone.
    WriteFile(dir / "p.000", "abc");
    WriteFile(dir / "hostname", "12");
    WriteFile(dir / "x.kpl",
              LogBytes("x", {"../../etc/hostname", "/etc/passwd", std::string("p.000\0hid", 9)}));
    const Result r = RunCli(dir, {"show", dir / "x.kpl"});
    // Missing pieces are part of what show reports and do not make it fail.
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string folder = dir.Path() + "/";
    EXPECT_EQ(r.out, "target: x\nlog folder: " + folder + "\n" + "             2  " + folder +
                         "hostname\n" + "       missing  " + folder + "passwd\n" +
                         "       missing  " + folder + "p.000\\x00hid\n" +
                         "total: 3 pieces, 2 bytes, 2 missing\n");
}

TEST(CliJoin, ATargetNameFromTheLogCannotSteerTheTerminal) {
    TempDir dir;
    // The name holds an escape sequence that clears a terminal's screen. The file on disk gets the
    // name byte for byte, while messages print the escape byte as \x1B.
    const std::string log = MakeLog(dir, "odd", "x\x1b[2Jy", {"data"});
    const Result r = RunCli(dir, {"join", log});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "x\x1b[2Jy"), "data");
    EXPECT_EQ(r.err,
              "kestrup-cli: " + (dir / "x\\x1B[2Jy") + ": 1 of 1 pieces joined, completed\n");

    // A question names the joined file escaped once: its backslashes are the escapes' own.
    const Result again = RunCli(dir, {"join", log});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(Contains(again.err, "kestrup-cli: '" + (dir / "x\\x1B[2Jy") +
                                        "' already exists. Replace it? -> No\n"))
        << again.err;
}

TEST(CliShow, PrintsTheTargetItsFolderAndEachPieceWithItsSize) {
    TempDir dir;
    const std::string m = MakeLog(dir, "m", "m.avi", {Pattern(1000), "", "tail"});
    // Removed after MakeLog wrote it, so m.001 is missing rather than an empty piece.
    std::filesystem::remove(dir / "m.001");
    WriteFile(dir / "odd.kpl", LogBytes("x\x1b[2Jy", {"a\nb"}));
    const Result r = RunCli(dir, {"show", m, dir / "odd.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string folder = dir.Path() + "/";
    // Sizes and the word "missing" are set to the right in 14 columns. The total adds up the
    // pieces that are there, 1000 + 4 = 1004 bytes. An empty line separates two logs, and a single
    // piece is counted as "1 piece".
    EXPECT_EQ(r.out,
              "target: m.avi\n"
              "log folder: " +
                  folder + "\n" + "          1000  " + folder + "m.000\n" + "       missing  " +
                  folder + "m.001\n" + "             4  " + folder + "m.002\n" +
                  "total: 3 pieces, 1004 bytes, 1 missing\n"
                  "\n"
                  "target: x\\x1B[2Jy\n"
                  "log folder: " +
                  folder + "\n" + "       missing  " + folder + "a\\x0Ab\n" +
                  "total: 1 piece, 0 bytes, 1 missing\n");
    EXPECT_EQ(r.err, "");
}

TEST(CliJoinShow, UsageErrorsExitWith2AndHelpWith0) {
    TempDir dir;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"join"},
                                               {"join", "--out"},
                                               {"join", "--bogus", "x.kpl"},
                                               {"show"},
                                               {"show", "--bogus", "x.kpl"}}) {
        const Result r = RunCli(dir, args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        // The hint must be the last line and name the command that was used.
        EXPECT_TRUE(r.err.ends_with("\nTry 'kestrup-cli " + args[0] + " --help' for more information.\n")) << r.err;
    }
    for (const char* command : {"join", "show"}) {
        const Result r = RunCli(dir, {command, "--help"});
        EXPECT_EQ(r.status, 0);
        // Help that was asked for goes to stdout, unlike the hint after an error.
        EXPECT_TRUE(Contains(r.out, std::string("usage: kestrup-cli ") + command)) << r.out;
    }
    // Without a command, the help lists the commands.
    const Result r = RunCli(dir, {"--help"});
    EXPECT_TRUE(Contains(r.out, "  join ") && Contains(r.out, "  show ")) << r.out;
}

TEST(CliJoin, PiecesWithoutALogAreGatheredFromTheirFolder) {
    TempDir dir;
    std::string whole;
    for (int n = 0; n < 3; ++n) {
        const std::string piece = Pattern(100, static_cast<unsigned>(n + 1));
        WriteFile(dir / ("movie.00" + std::to_string(n)), piece);
        whole += piece;
    }
    // What movie.* gives beside the pieces: their log, their source, another set's piece.
    WriteFile(dir / "movie.kpl", LogBytes("movie.avi", {"movie.000", "movie.001", "movie.002"}));
    WriteFile(dir / "movie.avi", "source");
    WriteFile(dir / "other.001", "other");

    // One piece, here the last, is enough to find the whole set, which is joined in the order of
    // its numbers into a file named like the pieces without their number. The source and the log
    // are passed over without making the run fail.
    Result r = RunCli(dir, {"join", dir / "movie.002", dir / "movie.avi", dir / "movie.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "movie"), whole);
    EXPECT_EQ(ReadFile(dir / "movie.avi"), "source");
    EXPECT_TRUE(Contains(r.err, "movie.kpl: left out")) << r.err;
    EXPECT_TRUE(Contains(r.err, (dir / "movie") + ": 3 of 3 pieces joined, completed")) << r.err;

    // --name replaces that file name and --out the folder.
    r = RunCli(dir, {"join", "--name", "film.bin", "--out", "out", dir / "movie.000"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "out/film.bin"), whole);

    // The same questions as a join from a log: movie exists, and is kept without a terminal.
    r = RunCli(dir, {"join", dir / "movie.000", dir / "other.001"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "movie: 0 of 3 pieces joined, stopped: the file already exists"))
        << r.err;
    EXPECT_EQ(ReadFile(dir / "movie"), whole);
    EXPECT_EQ(ReadFile(dir / "other"), "other");
}

TEST(CliJoin, ASetWithAGapOrWithoutItsFirstPieceIsNotJoined) {
    TempDir dir;
    // a has a gap at 002, and its highest piece has a number of four digits. b starts at 002, so
    // its beginning is missing.
    for (const char* name : {"a.000", "a.001", "a.003", "a.1000", "b.002", "b.003"}) {
        WriteFile(dir / name, name);
    }
    WriteFile(dir / "notes.txt", "text");
    // The three arguments fail for three different reasons, and each is reported in the same run.
    // No target is created, not even from the pieces before the gap.
    const Result r = RunCli(dir, {"join", dir / "a.003", dir / "b.003", dir / "notes.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "a.*: a.002 is missing (pieces up to a.1000 are there)")) << r.err;
    EXPECT_TRUE(Contains(r.err, "b.*: neither b.000 nor b.001 is there")) << r.err;
    EXPECT_TRUE(Contains(r.err, "notes.txt: neither a log file (.kpl) nor a numbered piece"))
        << r.err;
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_FALSE(Exists(dir / "b"));
}

TEST(CliJoin, NameIsOneFileNameForOneSet) {
    TempDir dir;
    WriteFile(dir / "a.000", "a");
    WriteFile(dir / "b.000", "b");
    // One name cannot serve two sets, and it must be a plain file name: neither a path nor "..".
    // The last list lacks the value. The first list spells out its type because the type of the
    // others is deduced from it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"join", "--name", "x", dir / "a.000", dir / "b.000"},
          {"join", "--name", "sub/x", dir / "a.000"},
          {"join", "--name", "..", dir / "a.000"},
          {"join", "--name"}}) {
        const Result r = RunCli(dir, args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        EXPECT_TRUE(Contains(r.err, "Try 'kestrup-cli join --help' for more information.")) << r.err;
    }
    // Nothing was joined under the name, although a.000 alone is a complete set.
    EXPECT_FALSE(Exists(dir / "x"));
}

TEST(CliShow, NamesFromALogMadeOnWindowsAreShownDecoded) {
    TempDir dir;
    // The first piece lies on disk under its UTF-8 name and the second under the CP932 bytes the
    // log holds; both must be found, and both are shown decoded. The second byte of the first
    // name, 0x5C, is also the ASCII backslash, so taking it for a path separator before decoding
    // would break the name.
    WriteFile(dir / "表.000", "abc");
    WriteFile(dir / "\x93\xAE\x89\xE6.001", "de");
    WriteFile(dir / "w.kpl",
              LogBytes("\xC3\xBD\xC4.txt", {"\x95\x5C.000", "\x93\xAE\x89\xE6.001"}));
    const Result r = RunCli(dir, {"show", dir / "w.kpl"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string folder = dir.Path() + "/";
    // With no piece missing, the total leaves out the count of missing ones.
    EXPECT_EQ(r.out, "target: ﾃｽﾄ.txt\nlog folder: " + folder + "\n             3  " + folder +
                         "表.000\n             2  " + folder +
                         "動画.001\ntotal: 2 pieces, 5 bytes\n");
}

TEST(CliCut, LogEncodingCp932WritesShiftJisAndRefusesWhatItCannotHold) {
    TempDir dir;
    WriteFile(dir / "ﾃｽﾄ.txt", "text");
    WriteFile(dir / "表.bin", "table");
    WriteFile(dir / "😀.bin", "smile");
    // The name that cannot be encoded stands in the middle, which shows that the files after it
    // are still cut although the status is 1.
    Result r = RunCli(
        dir, {"cut", "--log-encoding", "cp932", dir / "ﾃｽﾄ.txt", dir / "😀.bin", dir / "表.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFile(dir / "ﾃｽﾄ.kpl"),
              std::string("\x07\xC3\xBD\xC4.txt\x01\x00\x07\xC3\xBD\xC4.000", 18));
    EXPECT_EQ(ReadFile(dir / "表.kpl"), LogBytes("\x95\x5C.bin", {"\x95\x5C.000"}));
    EXPECT_TRUE(Contains(r.err,
                         "😀.bin: not cut: its name cannot be written in the log file as "
                         "CP932"))
        << r.err;
    // The refusal comes before anything is written: neither a piece nor a log is left.
    EXPECT_FALSE(Exists(dir / "😀.000"));
    EXPECT_FALSE(Exists(dir / "😀.kpl"));

    // The default stays UTF-8, and a log read back joins.
    r = RunCli(dir, {"cut", "--yes", "--log-encoding=UTF-8", dir / "表.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "表.kpl"), LogBytes("表.bin", {"表.000"}));
    // An encoding the option does not know is a usage error.
    r = RunCli(dir, {"cut", "--log-encoding", "latin1", dir / "表.bin"});
    EXPECT_EQ(r.status, 2);
}
