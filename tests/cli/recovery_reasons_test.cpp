/*
 * Pins down the wording of the reasons why recovery data is refused or a rebuild fails, first on
 * the reason objects and then through the command line. A reason carries an id, its arguments as
 * strings and an errno value, and RecoveryReasonText turns these into a sentence in the asked
 * language. The first two tests build reasons directly and need no files. The last one prepares
 * sets of pieces in one folder and runs each command twice there, in the default locale and in a
 * Japanese one, so a run must leave the folder fit for the next.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_texts.h"
#include "engine/recovery/recovery_reason.h"
#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using cli_test::Contains;
using cli_test::Launch;
using cli_test::Result;
using cli_test::RunCli;
using test_support::RandomBytes;
using test_support::TempDir;
using test_support::WriteFile;
using Id = CRecoveryReason::Id;

// The cast matters where char is signed: a UTF-8 byte such as 0xE5 would be negative there and
// never reach 0x80.
bool AllAscii(const std::string& text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    // Empty text ends here too, so a reason with an empty Japanese form fails the check that uses
    // this.
    return true;
}

// A set of 4 pieces of 4000 bytes with recovery data for half of them.
void CutWithRecovery(const TempDir& dir, const std::string& name) {
    WriteFile(dir / name, RandomBytes(16000, 7));
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(RunCli(dir, {"cut", "-q", "--size", "4000", "--recovery", "50%", dir / name}).status,
              0);
}

}  // namespace

// The engine's words for each reason, which the English front end says as they are: those the
// command line and the window said before reasons had ids.
TEST(RecoveryReasons, TheEnglishIsTheEngineWords) {
    // Counts are passed as text, and each picks its own singular or plural: {"1", "2"} gives "1
    // file" and "2 pieces", {"3", "1"} gives "3 files" and "1 piece". The system's part comes from
    // strerror, so the expected text follows the platform's wording.
    const struct {
        CRecoveryReason reason;
        std::string english;
    } cases[] = {
        {{Id::kBlockSizeTooLarge, {"4194304"}},
         "its block size (4194304 bytes) is larger than its files can need"},
        {{Id::kSubfolders}, "its files are in subfolders, which are not supported"},
        {{Id::kNoIndex},
         "no intact PAR2 index of a recovery set (in it or in the volumes beside it)"},
        {{Id::kFileCountDiffers, {"1", "2"}},
         "the recovery data describes 1 file, the log 2 pieces"},
        {{Id::kFileCountDiffers, {"3", "1"}},
         "the recovery data describes 3 files, the log 1 piece"},
        {{Id::kFileNotInLog, {"a.000"}},
         "the recovery data describes a.000, which the log does not name"},
        {{Id::kLengthsDiffer},
         "most pieces there are not of the lengths the recovery data gives them"},
        {{Id::kNotThisSet}, "the recovery data is not the set of these pieces"},
        {{Id::kCannotRead, {"/d/a.001"}, EIO},
         "cannot read /d/a.001: " + std::string(std::strerror(EIO))},
        {{Id::kNotEnoughBlocks}, "not enough recovery blocks"},
        {{Id::kCannotKeep, {"/d/a.001", "/d/a.001.1"}, EACCES},
         "cannot keep /d/a.001 as /d/a.001.1: " + std::string(std::strerror(EACCES))},
        {{Id::kCannotPut, {"/d/a.001"}, EEXIST},
         "cannot put the rebuilt /d/a.001: " + std::string(std::strerror(EEXIST))},
        {{Id::kCannotWriteBeside, {"/d/a.001"}, EROFS},
         "cannot write beside /d/a.001: " + std::string(std::strerror(EROFS))},
        {{Id::kCannotWrite, {"/d/.a.001.1-0"}, ENOSPC},
         "cannot write /d/.a.001.1-0: " + std::string(std::strerror(ENOSPC))},
        {{Id::kDigestMismatch, {"/d/a.001"}}, "the rebuilt /d/a.001 does not match its digest"},
        {{Id::kUndetermined}, "the recovery blocks do not determine the missing slices"},
        {{Id::kStopped}, "stopped"},
        {{Id::kOutOfMemory}, std::strerror(ENOMEM)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.reason.English(), c.english);
        EXPECT_EQ(RecoveryReasonText(c.reason, Language::kEnglish), c.english);
    }
}

// A reason added to the engine without a Japanese form fails here, as does one whose Japanese
// drops a path or the system's reason.
TEST(RecoveryReasons, EveryReasonHasAJapaneseFormNamingWhatTheEnglishNames) {
    // Each id gets both paths, also those that use one or none: a path left out must then be
    // missing from both languages.
    const std::vector<std::string> args = {"/d/a.001", "/d/a.001.1"};
    // Value 0 is not tried. The ids have to run without gaps up to kCount, which must stay last
    // for a new one to be covered.
    for (std::size_t i = 1; i < static_cast<std::size_t>(Id::kCount); ++i) {
        const CRecoveryReason reason(static_cast<Id>(i), args, ENOSPC);
        const std::string english = RecoveryReasonText(reason, Language::kEnglish);
        const std::string japanese = RecoveryReasonText(reason, Language::kJapanese);
        SCOPED_TRACE("reason " + std::to_string(i) + ": " + english);
        EXPECT_FALSE(AllAscii(japanese)) << japanese;
        for (const std::string& arg : args) {
            EXPECT_EQ(Contains(english, arg), Contains(japanese, arg)) << japanese;
        }
        // The error is expected in parentheses whatever the id, since each reason here is given an
        // errno value.
        EXPECT_TRUE(Contains(japanese, " (" + std::string(std::strerror(ENOSPC)) + ")"))
            << japanese;
    }
    // Without an errno value the sentence stands alone, with no parentheses after it.
    EXPECT_EQ(RecoveryReasonText({Id::kNotEnoughBlocks}, Language::kJapanese),
              "復元用ﾌﾞﾛｯｸが足りません");
}

// What verify, join and repair pass on of the engine's reasons, in each language: recovery data
// of another set, one that holds no index, and a rebuilt piece that cannot be written.
TEST(RecoveryReasons, TheCommandsSayTheEngineReasonsInTheLocaleLanguage) {
    const TempDir dir;
    CutWithRecovery(dir, "a.bin");
    WriteFile(dir / "b.bin", RandomBytes(16000, 8));
    WriteFile(dir / "c.bin", RandomBytes(16000, 9));
    ASSERT_EQ(RunCli(dir, {"cut", "-q", "--size", "4000", dir / "b.bin", dir / "c.bin"}).status, 0);
    // The index is intact but describes a.000 and its fellows, while b.kpl names b.000 and so on.
    std::filesystem::copy_file(dir / "a.par2", dir / "b.par2");
    WriteFile(dir / "c.par2", RandomBytes(100, 10));
    // One piece of four is lost and there is recovery data for half, so the repair gets as far as
    // writing the rebuilt piece.
    std::filesystem::remove(dir / "a.001");

    const struct {
        const char* what;
        std::vector<std::string> args;
        Launch launch;
        // The same in both languages. The join ends with 0 although it refuses the recovery data,
        // because the pieces of b are all there.
        int status;
        // Matched as a part of the output; the repair's text stops at "/.a.001." because the rest
        // of the temporary name is not fixed.
        std::string english;  // on standard error
        std::string japanese;
    } cases[] = {
        {"verify, another set's data",
         {"verify", dir / "b.kpl"},
         {},
         1,
         "kestrup-cli: " + (dir / "b.par2") +
             ": not used: the recovery data describes a.000, which the log does not name\n",
         "kestrup-cli: " + (dir / "b.par2") +
             ": 使いません: 復元用ﾃﾞｰﾀが記す a.000 は、ﾛｸﾞﾌｧｲﾙにありません\n"},
        {"join, another set's data",
         {"join", "--out", "j", dir / "b.kpl"},
         {},
         0,
         "kestrup-cli: recovery data not used: the recovery data describes a.000, which the log "
         "does not name\n",
         "kestrup-cli: 復元用ﾃﾞｰﾀは使いません: 復元用ﾃﾞｰﾀが記す a.000 は、ﾛｸﾞﾌｧｲﾙにありません\n"},
        {"verify, no index",
         {"verify", dir / "c.kpl"},
         {},
         1,
         "kestrup-cli: " + (dir / "c.par2") +
             ": no intact PAR2 index of a recovery set (in it or in the volumes beside it)\n",
         "kestrup-cli: " + (dir / "c.par2") +
             ": 復元用ﾃﾞｰﾀの完全な PAR2 ｲﾝﾃﾞｯｸｽがありません (このﾌｧｲﾙにも横のﾎﾞﾘｭｰﾑにも)\n"},
        {"repair, no room for the rebuilt piece",
         {"repair", dir / "a.kpl"},
         Launch::FailingWrites("a.001", ENOSPC),
         1,
         ": repair failed: cannot write " + dir.Path() + "/.a.001.",
         ": 復元できませんでした: " + dir.Path() + "/.a.001."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied so that the failing writes of the repair case stay in force and only the locale
        // changes.
        Launch japaneseLaunch = c.launch;
        japaneseLaunch.locale = "ja_JP.UTF-8";
        const Result english = RunCli(dir, c.args, c.launch);
        // The join's first run leaves its output in j, which would be in the way of the second,
        // run without --yes. For the other commands there is no such folder, and remove_all takes
        // that as no error.
        std::filesystem::remove_all(dir / "j");
        const Result japanese = RunCli(dir, c.args, japaneseLaunch);
        EXPECT_EQ(english.status, c.status);
        EXPECT_EQ(japanese.status, c.status);
        EXPECT_TRUE(Contains(english.err, c.english)) << english.err;
        EXPECT_TRUE(Contains(japanese.err, c.japanese)) << japanese.err;
        // Catches an English reason passed through untranslated inside a Japanese message.
        EXPECT_FALSE(Contains(japanese.err, "recovery data")) << japanese.err;
        if (c.args.front() == "repair") {
            const std::string reason = std::strerror(ENOSPC);
            EXPECT_TRUE(Contains(english.err, ": " + reason + "\n")) << english.err;
            // Checked only up to the parenthesis, so the test does not depend on how the system
            // words the error in that locale.
            EXPECT_TRUE(Contains(japanese.err, " に書き込めません (")) << japanese.err;
        }
    }
    // Nothing was put in the lost piece's place.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.001"));
}
