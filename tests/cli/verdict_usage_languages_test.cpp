/*
 * Runs the command-line program under its default locale and a Japanese one, and checks exit
 * statuses and the wording on standard error. The first two tests start it directly through
 * RunCli, while the interrupt test needs a shell script to hold a pipe open and send the signal.
 * Each test works in its own temporary folder, and cases that share a folder clear what the
 * previous run left. The statuses expected are 0 for a match, 1 for a mismatch, 2 for a usage
 * error and 130 after an interrupt.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using cli_test::Contains;
using cli_test::Launch;
using cli_test::Result;
using cli_test::RunCli;
using cli_test::Shell;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// The arguments stay the same in both languages; this launch setting is the one difference between
// the paired runs.
const Launch kJapanese = Launch::InLocale("ja_JP.UTF-8");

}  // namespace

// The verdict a join adds once its file has been checked against the checksum file, to a file
// and to standard output, in both languages.
TEST(CliVerdictLanguages, TheChecksumVerdictFollowsTheLocale) {
    const TempDir dir;
    WriteFile(dir / "a.bin", test_support::Pattern(10000, 2));
    // The 10000 bytes become pieces of 4000, 4000 and 2000, and a.sha256 is written along with
    // them.
    ASSERT_EQ(RunCli(dir, {"cut", "-q", "--size", "4000", "--checksum", dir / "a.bin"}).status, 0);
    const std::string sums = ReadFile(dir / "a.sha256");
    std::string wrong = sums;
    // The whole file's line is the last; its first digit changed.
    const std::size_t last = wrong.rfind('\n', wrong.size() - 2) + 1;
    // The search starts before the final newline, so it finds the one that ends the line above.
    // Swapping one digit for another keeps the line well formed, so the join reports a mismatch
    // and not an unreadable file.
    wrong[last] = wrong[last] == '0' ? '1' : '0';

    // Both mismatches end with status 1, but the wording differs: a joined file can be kept, while
    // bytes sent to standard output are already gone.
    const struct {
        const char* what;
        std::string sums;
        std::vector<std::string> args;
        int status;
        std::string english;
        std::string japanese;
    } cases[] = {
        {"matches",
         sums,
         {"join", "--out", "j", dir / "a.kpl"},
         0,
         ", matches a.sha256\n",
         "、a.sha256 と一致しました\n"},
        {"differs, into a file",
         wrong,
         {"join", "--out", "j", dir / "a.kpl"},
         1,
         ", DOES NOT MATCH a.sha256 (the joined file is kept)\n",
         "、a.sha256 と一致しません (結合したﾌｧｲﾙは残しています)\n"},
        {"differs, to standard output",
         wrong,
         {"join", "--out", "-", dir / "a.kpl"},
         1,
         ", DOES NOT MATCH a.sha256 (the reader already has the bytes)\n",
         "、a.sha256 と一致しません (読み手はすでにﾃﾞｰﾀを受け取っています)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, because the first needs the true sums and the others the
        // altered ones.
        WriteFile(dir / "a.sha256", c.sums);
        for (const bool japanese : {false, true}) {
            // The second language must not meet the output of the first. When the join goes to
            // standard output there is no such file, and remove_all does nothing.
            std::filesystem::remove_all(dir / "j");
            const Result join = RunCli(dir, c.args, japanese ? kJapanese : Launch{});
            EXPECT_EQ(join.status, c.status) << join.err;
            EXPECT_TRUE(Contains(join.err, japanese ? c.japanese : c.english)) << join.err;
        }
    }
}

// cut's usage errors of its recovery options, in both languages.
TEST(CliVerdictLanguages, TheRecoveryUsageErrorsFollowTheLocale) {
    const TempDir dir;
    WriteFile(dir / "a.bin", "bytes");
    // The first two cases break a range just outside its limits, 101 above 100 and 0 below 1. In
    // the third each value is fine alone and the combination is refused.
    const struct {
        std::vector<std::string> args;
        std::string english;
        std::string japanese;
    } cases[] = {
        {{"--recovery", "101%"},
         "--recovery takes a percentage from 0% to 100%, not 101%",
         "--recovery は 0% から 100% までの割合です (101% ではありません)"},
        {{"--recovery-blocks", "0"},
         "--recovery-blocks takes 1 to 32768, not 0",
         "--recovery-blocks は 1 から 32768 までです (0 ではありません)"},
        {{"--recovery", "5%", "--recovery-blocks", "3"},
         "--recovery and --recovery-blocks cannot be used together",
         "--recovery と --recovery-blocks は同時に指定できません"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"cut"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(dir / "a.bin");
        const Result english = RunCli(dir, args);
        const Result japanese = RunCli(dir, args, kJapanese);
        EXPECT_EQ(english.status, 2);
        EXPECT_EQ(japanese.status, 2);
        // The message must be the whole first line; more text may follow it.
        EXPECT_TRUE(english.err.starts_with("kestrup-cli cut: " + c.english + "\n")) << english.err;
        EXPECT_TRUE(japanese.err.starts_with("kestrup-cli cut: " + c.japanese + "\n"))
            << japanese.err;
    }
    // cut would name its set a.kpl, so its absence shows that the errors came before anything was
    // written under that name.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.kpl"));
}

// Ctrl+C in a stream's cut removes the piece under way, and says so, not that it is finished:
// the cut waits for bytes in the middle of its fourth piece when it comes.
TEST(CliVerdictLanguages, CtrlCInAStreamSaysItsPieceUnderWayIsRemoved) {
    const TempDir dir;
    // With pieces of 64K, that is 65536 bytes, this fills x.000 to x.002 and leaves 100 bytes for
    // the fourth.
    WriteFile(dir / "data", test_support::Pattern(3 * 65536 + 100, 4));
    ASSERT_EQ(Shell(dir.Path(), "mkfifo feed"), 0);
    const struct {
        const char* locale;
        const char* says;
    } cases[] = {
        {"C.UTF-8", "kestrup-cli: cancelled; the piece under way is removed\n"},
        {"ja_JP.UTF-8", "kestrup-cli: 中止します。書き込み中のﾌｧｲﾙは削除します\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Old pieces are removed first, or the wait for x.002 would end at once in the second
        // locale. The sleep holds the pipe's write end open, so cut sees no end of input. LC_ALL
        // and LANGUAGE are emptied to let LANG decide. A script's background commands start with
        // SIGINT ignored, so cut has to install its own handler for the kill to work.
        WriteFile(dir / "run.sh", std::string("rm -f x.*\n"
                                              "{ cat data; exec sleep 60; } > feed &\n"
                                              "writer=$!\n"
                                              "LANG=") +
                                      c.locale +
                                      " LC_ALL= LANGUAGE= " KESTRUP_CLI_PATH
                                      " cut --size 64K --name x - < feed 2> err.txt &\n"
                                      "cut=$!\n"
                                      "for i in $(seq 600); do [ -e x.002 ] && break; sleep "
                                      "0.1; done\n"
                                      "kill -INT $cut\n"
                                      "wait $cut; status=$?\n"
                                      "kill $writer\n"
                                      "exit $status\n");
        // 130 is 128 plus 2, the number of SIGINT; the script passes on the status of cut.
        EXPECT_EQ(Shell(dir.Path(), "bash run.sh"), 130) << ReadFile(dir / "err.txt");
        const std::string err = ReadFile(dir / "err.txt");
        EXPECT_TRUE(Contains(err, c.says)) << err;
        // These phrases, one for each language, would promise that the piece is completed, the
        // opposite of what happens here.
        EXPECT_FALSE(Contains(err, "finished first")) << err;
        EXPECT_FALSE(Contains(err, "最後まで書きます")) << err;
        // Numbering starts at 000, so this is the fourth piece, the one under way.
        EXPECT_FALSE(std::filesystem::exists(dir / "x.003"));
    }
}
