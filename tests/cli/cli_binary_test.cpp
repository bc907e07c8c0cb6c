/*
 * Runs the built kestrup-cli as a user would and checks its exit status, its messages and the
 * files it leaves. RunCli serves runs that need no one at the keyboard, while CliProcess serves
 * those where the test types an answer or interrupts midway. Each test works in its own temporary
 * folder, which also holds the program's configuration, so the settings of the person running the
 * tests play no part. The expected statuses are 0 for success, 1 when something was refused or
 * skipped, 2 for wrong usage and 130 after Ctrl+C.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "res/resource.h"
#include "res/string_table.h"
#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using test_support::Exists;
using test_support::LogBytes;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

using cli_test::CliProcess;
using cli_test::ConfigHome;
using cli_test::Contains;
using cli_test::Result;
using cli_test::RunCli;

TEST(CliCut, CutsEachFileInOrderWithOneLinePerFile) {
    TempDir dir;
    const std::string a = test_support::Pattern(2500, 3);
    const std::string b = "one line\nand another\n";
    // 2500 bytes at 1K make pieces of 1024, 1024 and 452 bytes, while the 21 bytes of b.txt fit in
    // one.
    WriteFile(dir / "a.bin", a);
    WriteFile(dir / "b.txt", b);
    const Result r = RunCli(dir, {"cut", "--size", "1K", dir / "a.bin", dir / "b.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "a.000"), a.substr(0, 1024));
    EXPECT_EQ(ReadFile(dir / "a.001"), a.substr(1024, 1024));
    EXPECT_EQ(ReadFile(dir / "a.002"), a.substr(2048));
    EXPECT_FALSE(Exists(dir / "a.003"));
    EXPECT_EQ(ReadFile(dir / "a.kpl"), LogBytes("a.bin", {"a.000", "a.001", "a.002"}));
    EXPECT_EQ(ReadFile(dir / "b.000"), b);
    EXPECT_EQ(ReadFile(dir / "b.kpl"), LogBytes("b.txt", {"b.000"}));
    // The whole of standard error is compared, so an extra progress line would fail here. Messages
    // go there and leave standard output empty.
    EXPECT_EQ(r.err, "kestrup-cli: " + (dir / "a.bin") + ": 3 pieces, completed\n" +
                         "kestrup-cli: " + (dir / "b.txt") + ": 1 piece, completed\n");
    EXPECT_EQ(r.out, "");
}

TEST(CliCut, OptionsReachTheEngine) {
    TempDir dir;
    std::string text(300, 'x');
    // In text mode a piece runs on to the end of the line it is in. With a size of 100 and the
    // line feed at index 120, the first piece takes 121 bytes; the other 179 hold no line feed and
    // stay one piece although they exceed the size.
    text[120] = '\n';
    WriteFile(dir / "notes.txt", text);
    const Result r = RunCli(dir, {"cut", "--size=100", "--text", "--start", "1", "--out", "parts",
                                  "--no-log", dir / "notes.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The folder "parts" is expected beside the source although the program is not started there,
    // and --start 1 makes .001 the first name.
    EXPECT_EQ(ReadFile(dir / "parts/notes.001"), text.substr(0, 121));
    EXPECT_EQ(ReadFile(dir / "parts/notes.002"), text.substr(121));
    EXPECT_FALSE(Exists(dir / "parts/notes.kpl"));
}

// The settings the program saved are the defaults; options still override them.
TEST(CliCut, TheSavedSettingsAreTheDefaults) {
    TempDir dir;
    // CliProcess passes this folder to the program as XDG_CONFIG_HOME, so the file must be in
    // place before the run.
    std::filesystem::create_directories(ConfigHome(dir) + "/Orlenby");
    WriteFile(ConfigHome(dir) + "/Orlenby/Kestrup.conf",
              "[Settings]\nSize=4\nFreeSize=100\nExt=1\nLogging=0\nCutWriteDir=parts\n");
    // 250 bytes at the stored 100 give 100, 100 and 50, and Ext=1 numbers them m.001 to m.003.
    // Logging=0 is why no log appears.
    const std::string bytes = test_support::Pattern(250);
    WriteFile(dir / "m.avi", bytes);
    Result r = RunCli(dir, {"cut", dir / "m.avi"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "parts/m.001"), bytes.substr(0, 100));
    EXPECT_EQ(ReadFile(dir / "parts/m.003"), bytes.substr(200));
    EXPECT_FALSE(Exists(dir / "parts/m.kpl"));

    // The options undo the stored size, first number and folder, so the 250 bytes become a single
    // m.000 beside the source. The stored file itself is not touched in between.
    r = RunCli(dir, {"cut", "--size", "1K", "--start", "0", "--out", "", dir / "m.avi"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "m.000"), bytes);
    EXPECT_FALSE(Exists(dir / "m.001"));
}

TEST(CliCut, WithoutATerminalQuestionsAreAnsweredNoUnlessYes) {
    TempDir dir;
    const std::string bytes = test_support::Pattern(250);
    WriteFile(dir / "m.avi", bytes);
    // The second piece's name is taken, so the run gets through m.000 before it meets a question.
    WriteFile(dir / "m.001", "keep");
    // The question names the piece that exists, not the file being cut.
    const std::string question =
        "kestrup-cli: '" + (dir / "m.001") + "' already exists. Replace it?";

    Result r = RunCli(dir, {"cut", "--size", "100", dir / "m.avi"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, question + " -> No")) << r.err;
    // The count covers what was written before the refusal: m.000 stays, and no log is written for
    // an unfinished cut.
    EXPECT_TRUE(Contains(r.err, ": 1 piece, stopped at an existing piece")) << r.err;
    EXPECT_EQ(ReadFile(dir / "m.001"), "keep");
    EXPECT_FALSE(Exists(dir / "m.kpl"));

    // m.000 is left from the first run, so this run replaces two pieces, not one. The question is
    // still printed, with the answer given for the user.
    r = RunCli(dir, {"cut", "--size", "100", "--yes", dir / "m.avi"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, question + " -> Yes")) << r.err;
    EXPECT_EQ(ReadFile(dir / "m.001"), bytes.substr(100, 100));
    EXPECT_EQ(ReadFile(dir / "m.kpl"), LogBytes("m.avi", {"m.000", "m.001", "m.002"}));
}

TEST(CliCut, FilesThatCannotBeCutAreSkippedAndTheRestIsCut) {
    TempDir dir;
    WriteFile(dir / "good.bin", "data");
    WriteFile(dir / "empty.bin", "");
    // The usable file comes after two bad ones and is repeated, so the run must go on past errors,
    // cut it once and still report failure in its status.
    const Result r = RunCli(
        dir, {"cut", dir / "missing.bin", dir / "empty.bin", dir / "good.bin", dir / "good.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "kestrup-cli: cannot open '" + (dir / "missing.bin") +
                                    "': No such file or directory\n"))
        << r.err;
    EXPECT_TRUE(Contains(
        r.err, "kestrup-cli: cannot read '" + (dir / "empty.bin") + "': the file is empty\n"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "kestrup-cli: '" + (dir / "good.bin") + "' is named twice\n"))
        << r.err;
    EXPECT_EQ(ReadFile(dir / "good.000"), "data");
    EXPECT_TRUE(Exists(dir / "good.kpl"));
}

TEST(CliCut, CtrlCFinishesThePieceUnderWayAndEndsTheRun) {
    TempDir dir;
    // 204800 bytes, the same as the "200K" given to the program, so m.avi would make exactly three
    // pieces.
    const std::size_t kPiece = 200 << 10;
    const std::string bytes = test_support::Pattern(3 * kPiece);
    WriteFile(dir / "m.avi", bytes);
    WriteFile(dir / "z.avi", "later");
    // Ctrl+C comes while the second piece, over an earlier one, is under way.
    WriteFile(dir / "m.001", "earlier");
    // The hold stops the program at a write to m.001 until released, so the signal arrives at a
    // known point and not after a guessed delay.
    const cli_test::WriteHold hold(dir.Path());
    CliProcess process(dir, {"cut", "--size", "200K", "--yes", dir / "m.avi", dir / "z.avi"},
                       cli_test::Launch::HoldingWrite("m.001", 0, hold));
    ASSERT_TRUE(hold.WaitUntilHeld()) << process.Err();
    // The message must be seen before the release. Released earlier, the program could finish the
    // piece, and perhaps the third, before it notices the signal.
    process.Interrupt();
    ASSERT_TRUE(process.WaitForErr("cancelled; the piece under way is finished first"))
        << process.Err();
    hold.Release();
    // This is 130 with SIGINT being 2. Wait returns the same number for a program that exits with
    // it and for one killed by the signal, so the file checks below are what show an orderly end.
    EXPECT_EQ(process.Wait(), 128 + SIGINT) << process.Err();
    // The piece under way is complete and has replaced the earlier one. What was not begun is
    // absent: the third piece, the log and the whole of z.avi.
    EXPECT_EQ(ReadFile(dir / "m.001"), bytes.substr(kPiece, kPiece));
    EXPECT_EQ(ReadFile(dir / "m.000"), bytes.substr(0, kPiece));
    EXPECT_FALSE(Exists(dir / "m.002"));
    EXPECT_FALSE(Exists(dir / "m.kpl"));
    EXPECT_FALSE(Exists(dir / "z.000"));
    EXPECT_TRUE(Contains(process.Err(), ": 2 pieces, cancelled")) << process.Err();
}

TEST(CliCut, PiecesCutsEachFileIntoThatMany) {
    TempDir dir;
    const std::string a = test_support::Pattern(10, 1);
    const std::string b = test_support::Pattern(1000, 2);
    WriteFile(dir / "a.bin", a);
    WriteFile(dir / "b.bin", b);
    // Equal pieces of 2 bytes would use up a.bin's 10 bytes after five, so the sizes have to
    // differ by one: a.000 gets 2 bytes and a.005 the last 1. Likewise b.bin starts with 167 bytes
    // and ends with 166, since 4 x 167 + 166 = 834 is where b.005 begins.
    Result r = RunCli(dir, {"cut", "--pieces", "6", dir / "a.bin", dir / "b.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "a.000"), a.substr(0, 2));
    EXPECT_EQ(ReadFile(dir / "a.005"), a.substr(9));
    EXPECT_FALSE(Exists(dir / "a.006"));
    EXPECT_EQ(ReadFile(dir / "b.000"), b.substr(0, 167));
    EXPECT_EQ(ReadFile(dir / "b.005"), b.substr(834));
    EXPECT_TRUE(Contains(r.err, "b.bin: 6 pieces, completed")) << r.err;

    // One file too small for the count: nothing at all is cut.
    TempDir small;
    WriteFile(small / "big.bin", b);
    WriteFile(small / "tiny.bin", "abc");
    // big.bin comes first and could be cut, so its missing piece shows that the counts of the
    // files are checked before anything is written.
    r = RunCli(small, {"cut", "--pieces=4", small / "big.bin", small / "tiny.bin"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Contains(r.err, "tiny.bin has 3 bytes, too few for 4 pieces")) << r.err;
    EXPECT_FALSE(Exists(small / "big.000"));
}

TEST(CliCut, MoreThanTenThousandPiecesAreCutOnlyOnceConfirmed) {
    TempDir dir;
    const std::string bytes = test_support::Pattern(10001);
    // One byte per piece puts m.bin one above the limit of 10000, and ok.bin exactly on it, which
    // needs no question. Its last piece is therefore ok.9999.
    WriteFile(dir / "m.bin", bytes);
    WriteFile(dir / "ok.bin", test_support::Pattern(10000));

    // No terminal: refused with the count and the limit; a file under the limit is still cut.
    Result r = RunCli(dir, {"cut", "--size", "1", dir / "m.bin", dir / "ok.bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, "10001 pieces will be written. Continue? [y/N] -> No")) << r.err;
    EXPECT_TRUE(Contains(r.err, "not cut (10001 pieces, more than the limit of 10000")) << r.err;
    EXPECT_FALSE(Exists(dir / "m.000"));
    EXPECT_TRUE(Exists(dir / "ok.9999"));

    // An empty line counts as No, the capital letter in "[y/N]". The accepting answer has to be
    // last: its pieces would otherwise still be there when the refusals check that m.10000 does
    // not exist.
    for (const char* answer : {"n\n", "\n", "y\n"}) {
        CliProcess process(dir, {"cut", "--pieces", "10001", dir / "m.bin"},
                           cli_test::Launch::OnTerminal());
        ASSERT_TRUE(process.WaitForErr("Continue? [y/N] ")) << process.Err();
        process.Type(answer);
        const bool yes = answer[0] == 'y';
        EXPECT_EQ(process.Wait(), yes ? 0 : 1) << process.Err();
        EXPECT_EQ(Exists(dir / "m.10000"), yes) << answer;
    }
    EXPECT_EQ(ReadFile(dir / "m.10000"), bytes.substr(10000));

    // Here --yes drops the question altogether, unlike the one about replacing a piece, which is
    // printed with its answer. The run also replaces the pieces the accepted one left.
    r = RunCli(dir, {"cut", "--size", "1", "--yes", dir / "m.bin"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Contains(r.err, "Continue?")) << r.err;

    // In text mode the count is the one the lines give: 20000 bytes without a line feed are
    // one piece, and 10001 lines of 2 bytes are 10001 pieces, not 20002.
    WriteFile(dir / "line.txt", std::string(20000, 'a'));
    std::string lines;
    for (int i = 0; i < 10001; ++i) lines += "a\n";
    WriteFile(dir / "lines.txt", lines);
    r = RunCli(dir, {"cut", "--text", "--size", "1", dir / "line.txt", dir / "lines.txt"});
    // The status is 1 because lines.txt was refused, though line.txt was cut in the same run.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "line.txt: 1 piece, completed")) << r.err;
    EXPECT_TRUE(Contains(r.err, "lines.txt: 10001 pieces will be written. Continue? [y/N] -> No"))
        << r.err;
    EXPECT_FALSE(Contains(r.err, "20000")) << r.err;
    EXPECT_FALSE(Contains(r.err, "20002")) << r.err;
    EXPECT_FALSE(Exists(dir / "lines.000"));
}

// One file by two names (./m.avi and m.avi, or a link to it) is named twice: cut once.
TEST(CliCut, OneFileByTwoNamesIsCutOnce) {
    TempDir dir;
    WriteFile(dir / "m.avi", "movie");
    std::filesystem::create_symlink(dir / "m.avi", dir / "link.avi");
    // The program starts in the folder so that relative names work. The first of the three names
    // is the one cut and reported, and the other two are found to be the same file, the link by
    // what it points to.
    const Result r =
        RunCli(dir, {"cut", "./m.avi", "m.avi", "link.avi"}, cli_test::Launch::In(dir.Path()));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(Contains(r.err, "kestrup-cli: '" + (dir / "m.avi") + "' is named twice\n"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "kestrup-cli: '" + (dir / "link.avi") + "' is named twice\n"))
        << r.err;
    // The reported path keeps its "./": names are made full, not tidied.
    EXPECT_TRUE(Contains(r.err, (dir / "./m.avi") + ": 1 piece, completed")) << r.err;
    EXPECT_FALSE(Exists(dir / "link.000"));
}

// Relative names are made full paths before the pieces are named from them: "./a" has no
// extension, and its folder's dot is none either.
TEST(CliCut, RelativeNamesAreCutBesideTheirFiles) {
    TempDir dir;
    std::filesystem::create_directories(dir / "sub");
    std::filesystem::create_directories(dir / "d");
    WriteFile(dir / "a", "first");
    WriteFile(dir / "b", "second");
    WriteFile(dir / "d/README", "readme");
    // If the dot of "./" were taken for an extension, both files would have pieces named .000, and
    // --yes would let the second replace the first without stopping. The checks for .000 and .kpl
    // below rule that out.
    Result r = RunCli(dir, {"cut", "--yes", "./a", "./b"}, cli_test::Launch::In(dir.Path()));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "a.000"), "first");
    EXPECT_EQ(ReadFile(dir / "a.kpl"), LogBytes("a", {"a.000"}));
    EXPECT_EQ(ReadFile(dir / "b.000"), "second");
    EXPECT_EQ(ReadFile(dir / "b.kpl"), LogBytes("b", {"b.000"}));
    EXPECT_FALSE(Exists(dir / ".000"));
    EXPECT_FALSE(Exists(dir / ".kpl"));
    EXPECT_TRUE(Contains(r.err, "kestrup-cli: " + (dir / "./a") + ": 1 piece, completed")) << r.err;

    r = RunCli(dir, {"cut", "../d/README"}, cli_test::Launch::In(dir / "sub"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "d/README.000"), "readme");
    EXPECT_EQ(ReadFile(dir / "d/README.kpl"), LogBytes("README", {"README.000"}));
    // This is the name that would result from cutting "sub/../d/README" at its last dot: what is
    // left, "sub/.", followed by ".000".
    EXPECT_FALSE(Exists(dir / "sub/..000"));
}

// Names given on the command line reach the terminal with their control bytes escaped, in
// the questions, the progress text and the outcome line alike.
TEST(CliCut, ControlBytesOfAFileNameCannotSteerTheTerminal) {
    TempDir dir;
    const std::string name = "evil\x1b]0;title\x07\x1b[2J.avi";
    WriteFile(dir / name, "data");
    // The piece exists already, which brings up the question about replacing it and so puts the
    // name into that text too.
    WriteFile(dir / "evil\x1b]0;title\x07\x1b[2J.000", "old");
    CliProcess process(dir, {"cut", dir / name}, cli_test::Launch::OnTerminal());
    ASSERT_TRUE(process.WaitForErr("[y]es/[n]o")) << process.Err();
    process.Type("y\n");
    EXPECT_EQ(process.Wait(), 0) << process.Err();
    const std::string err = process.Err();
    // Standard error is a file even when input is a terminal, so the raw bytes can be searched
    // for. The escape byte 0x1B must appear as the four characters \x1B.
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
    EXPECT_EQ(err.find('\x07'), std::string::npos) << err;
    EXPECT_TRUE(Contains(err, "evil\\x1B]0;title\\x07\\x1B[2J.avi: 1 piece, completed")) << err;

    // The piece-count question and a --pieces count too large for the file name it as well.
    WriteFile(dir / "many\x1b[2J.bin", test_support::Pattern(10001));
    // Both counts go wrong by one: 10001 pieces of a byte exceed the limit, and 10002 pieces
    // exceed the 10001 bytes there are. Without a terminal the first question answers itself, so
    // neither run waits.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"cut", "--size", "1", dir / "many\x1b[2J.bin"},
          std::vector<std::string>{"cut", "--pieces", "10002", dir / "many\x1b[2J.bin"}}) {
        const Result r = RunCli(dir, args);
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
        EXPECT_TRUE(Contains(r.err, "many\\x1B[2J.bin")) << r.err;
    }
}

TEST(CliUsage, ErrorsExitWith2AndHelpWith0) {
    TempDir dir;
    WriteFile(dir / "f", "x");
    // f holds one byte, which is why the last row, two pieces, is an error although its syntax is
    // right. The long number does not fit in 64 bits, and --pieces and --size exclude each other.
    const std::vector<std::vector<std::string>> errors = {
        {},
        {"split", dir / "f"},
        {"cut"},
        {"cut", "--size", "0", dir / "f"},
        {"cut", "--size", "4.7G", dir / "f"},
        {"cut", "--start", "5", dir / "f"},
        {"cut", "--bogus", dir / "f"},
        {"cut", "--pieces", "0", dir / "f"},
        {"cut", "--pieces", "2x", dir / "f"},
        {"cut", "--pieces", "99999999999999999999", dir / "f"},
        {"cut", "--pieces", "2", "--size", "1K", dir / "f"},
        {"cut", "--pieces", "2", dir / "f"},
    };
    for (const auto& args : errors) {
        const Result r = RunCli(dir, args);
        EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
        // The error in one line, then where the help is: not the whole usage.
        const bool cut = !args.empty() && args[0] == "cut";
        const std::string help = cut ? "kestrup-cli cut --help" : "kestrup-cli --help";
        EXPECT_TRUE(r.err.ends_with("\nTry '" + help + "' for more information.\n")) << r.err;
        // Two line feeds mean two lines: an error that spread over more, or a usage text in
        // between, would fail here.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    }
    EXPECT_FALSE(Exists(dir / "f.000"));

    // No settings are stored in this folder, so the size shown as current is the default.
    Result r = RunCli(dir, {"cut", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Contains(r.out, "usage: kestrup-cli cut [--size SIZE | --pieces N]"));
    EXPECT_TRUE(Contains(r.out, "(now 1.44MB)"));
    r = RunCli(dir, {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Contains(r.out, "  cut "));
    for (const char* option : {"--version", "-V"}) {
        r = RunCli(dir, {option});
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_TRUE(r.out.starts_with("kestrup-cli (Kestrup) 2.1.0.0\n")) << r.out;
    }
}
