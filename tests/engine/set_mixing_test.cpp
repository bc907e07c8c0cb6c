#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/archive/path_rules.h"
#include "engine/jobs/cut_file.h"
#include "engine/jobs/piece_set.h"
#include "res/resource.h"
#include "tests/support/file_util.h"
#include "tests/support/job_test.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_dir.h"

using engine::PieceExtension;
using test_support::Exists;
using test_support::LogBytes;
using test_support::Pattern;
using test_support::PromptStep;
using test_support::ReadFile;
using test_support::ScriptedPrompt;
using test_support::WriteFile;

namespace {

constexpr platform::PromptStyle kOk = MB_OK | MB_ICONEXCLAMATION;
constexpr platform::PromptStyle kYesNo = MB_YESNO | MB_ICONEXCLAMATION;

class SetMixingTest : public test_support::JobTest {
protected:
    std::string Piece(const std::string& stem, int n) const {
        return m_dir / (stem + PieceExtension(n));
    }
    // Yes to each of count overwrite questions.
    static std::vector<PromptStep> Overwrites(int count) {
        return std::vector<PromptStep>(static_cast<std::size_t>(count),
                                       PromptStep{IDP_OVERWRITE, kYesNo, IDYES});
    }
    // The set of the first piece, gathered whole.
    CPieceSet Gathered(const std::string& stem) const {
        std::optional<CPieceSet> set = CPieceSet::Named(Piece(stem, 0));
        EXPECT_TRUE(set);
        EXPECT_EQ(set->Gather(), CPieceSet::Status::kComplete);
        return *set;
    }
};

// The case that mixed two cuts: a re-cut into fewer pieces left the earlier cut's later pieces
// beside its own, and a join without the log took them all for one set. Now the re-cut removes
// them (its earlier log names them), and where no log named them the join asks.
TEST_F(SetMixingTest, ARecutIntoFewerPiecesLeavesNoneOfTheEarlierCutToJoin) {
    const std::string bytes = Pattern(2000);
    WriteFile(m_dir / "s.bin", bytes);
    for (const bool earlierLog : {true, false}) {
        SCOPED_TRACE(earlierLog ? "the earlier cut wrote a log" : "the earlier cut wrote none");
        CutSettings settings;
        settings.cutSize = 100;
        settings.logging = earlierLog;
        {
            CCutFile first(m_dir / "s.bin", settings);
            first.Cut();
            ASSERT_EQ(first.GetRunEnd(), CCutFile::RunEnd::kCompleted);
        }
        ASSERT_TRUE(Exists(Piece("s", 19)));
        settings.cutSize = 512;
        settings.logging = true;
        {
            ScriptedPrompt prompt(Overwrites(4));
            CCutFile second(m_dir / "s.bin", settings);
            second.Cut();
            ASSERT_EQ(second.GetRunEnd(), CCutFile::RunEnd::kCompleted);
        }
        EXPECT_EQ(Exists(Piece("s", 4)), !earlierLog);
        EXPECT_FALSE(earlierLog && Exists(Piece("s", 19)));
        // The join goes by the log the second cut wrote only when it is read; without it the
        // pieces must explain themselves.
        std::filesystem::remove(m_dir / "s.kpl");
        CPieceSet set = Gathered("s");
        if (earlierLog) {
            ScriptedPrompt prompt;
            EXPECT_EQ(set.GetPieces().size(), 4U);
            EXPECT_TRUE(set.ConfirmOneCut());
        } else {
            // The second cut's last piece, shorter than those before it, is not the last.
            ScriptedPrompt prompt({{IDP_SET_SIZES_DIFFER, kYesNo, IDNO, {}, Piece("s", 3)}});
            EXPECT_EQ(set.GetPieces().size(), 20U);
            EXPECT_FALSE(set.ConfirmOneCut());
        }
        for (int n = 0; n < 20; ++n) std::filesystem::remove(Piece("s", n));
    }
}

// Only what the earlier log names as a piece of this set's name, in this folder, that this run
// does not write goes, and only once the run changes its first piece.
TEST_F(SetMixingTest, ARecutRemovesOnlyTheEarlierPiecesItsLogNamesAndDoesNotWrite) {
    const std::string bytes = Pattern(300);
    WriteFile(m_dir / "m.avi", bytes);
    const test_support::TempDir outside;
    const std::vector<std::string> kept = {"m.0007", "other.005", "m.avi", "m.005/inside", "m.kpx"};
    for (const char* name : {"m.003", "m.004", "m.0007", "other.005", "m.kpx"}) {
        WriteFile(m_dir / name, "earlier");
    }
    WriteFile(outside / "m.006", "elsewhere");
    ASSERT_EQ(::symlink((outside / "m.006").c_str(), Piece("m", 6).c_str()), 0);
    std::filesystem::create_directory(m_dir / "m.005");
    WriteFile(m_dir / "m.005/inside", "a folder is not a piece");
    // A crafted log may name anything: names reduce to this folder, and only m.NNN counts.
    WriteFile(m_dir / "m.kpl",
              LogBytes("m.avi", {"m.000", "m.003",
                                 "../" + std::filesystem::path(outside.Path()).filename().string() +
                                     "/m.004",
                                 "m.005", "m.006", "m.0007", "other.005", "m.avi", "m.kpx"}));
    WriteFile(outside / "m.004", "outside");

    CutSettings settings;
    settings.cutSize = 100;
    CCutFile job(m_dir / "m.avi", settings);
    WriteFile(Piece("m", 0), "earlier");
    // No to the first piece: nothing has changed yet, nothing goes.
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDNO}});
        job.Cut();
    }
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kRefused);
    EXPECT_TRUE(Exists(Piece("m", 3)) && Exists(Piece("m", 4)));

    {
        ScriptedPrompt prompt(Overwrites(1));
        job.Cut();
    }
    ASSERT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
    EXPECT_EQ(ReadFile(Piece("m", 0)), bytes.substr(0, 100));
    EXPECT_EQ(ReadFile(Piece("m", 2)), bytes.substr(200));
    EXPECT_FALSE(Exists(Piece("m", 3)));
    EXPECT_FALSE(Exists(Piece("m", 4)));
    EXPECT_EQ(ReadFile(outside / "m.004"), "outside");
    // A link goes, not what it points to.
    EXPECT_FALSE(std::filesystem::is_symlink(Piece("m", 6)));
    EXPECT_EQ(ReadFile(outside / "m.006"), "elsewhere");
    for (const std::string& name : kept) EXPECT_TRUE(Exists(m_dir / name)) << name;
    EXPECT_EQ(ReadFile(m_dir / "m.avi"), bytes);
}

// In text cut mode the run may write fewer pieces than the most it could: an earlier piece
// past its last one goes too, one it writes is asked about as any.
TEST_F(SetMixingTest, ATextRecutCountsTheLinesToKnowWhichEarlierPiecesItKeeps) {
    // Lines of 150 bytes cut at 100: every piece runs on to its line's end.
    std::string text;
    for (int i = 0; i < 4; ++i) text += std::string(149, char('a' + i)) + "\n";
    WriteFile(m_dir / "t.txt", text);
    CutSettings settings;
    settings.cutSize = 100;
    settings.textCutMode = true;
    CCutFile job(m_dir / "t.txt", settings);
    ASSERT_EQ(job.CountPieces(), 4U);
    ASSERT_EQ(job.GetPieceCount(), 6U);
    std::vector<std::string> earlier;
    for (int n = 0; n < 6; ++n) {
        WriteFile(Piece("t", n), "earlier");
        earlier.push_back("t" + PieceExtension(n));
    }
    WriteFile(m_dir / "t.kpl", LogBytes("t.txt", earlier));
    {
        ScriptedPrompt prompt(Overwrites(4));
        job.Cut();
    }
    ASSERT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
    EXPECT_EQ(ReadFile(Piece("t", 3)), text.substr(450));
    EXPECT_FALSE(Exists(Piece("t", 4)));
    EXPECT_FALSE(Exists(Piece("t", 5)));
}

// Pieces joined without a log must look like one cut: by size, one size and a last piece no
// larger; into a count, sizes a byte apart at most; anything else only as a log beside them
// has it. The question names the file that shows why, and No joins nothing.
TEST_F(SetMixingTest, AJoinWithoutALogAsksWhenThePiecesDoNotLookLikeOneCut) {
    const struct Case {
        const char* label;
        std::vector<std::size_t> sizes;
        // The log beside: -1 none, else how many of the pieces it names.
        int logged;
        platform::StringId asked;  // kNoString: no question
        int named;                 // the piece named, -1 the log
    } cases[] = {
        {"a cut by size", {100, 100, 100, 40}, -1, platform::kNoString, 0},
        {"a cut into a count", {4, 4, 3, 3}, -1, platform::kNoString, 0},
        {"one piece", {7}, -1, platform::kNoString, 0},
        {"a short piece in the middle", {100, 100, 50, 100}, -1, IDP_SET_SIZES_DIFFER, 2},
        {"a later cut's larger pieces", {100, 100, 200}, -1, IDP_SET_SIZES_DIFFER, 2},
        {"a text cut, as its log has it", {120, 95, 130, 20}, 4, platform::kNoString, 0},
        {"a log naming fewer", {100, 100, 100, 100}, 2, IDP_SET_LOG_DIFFERS, -1},
        {"a log naming more", {100, 100}, 3, IDP_SET_LOG_DIFFERS, -1},
    };
    for (const Case& c : cases) {
        for (const platform::Answer answer : {IDYES, IDNO}) {
            SCOPED_TRACE(c.label);
            test_support::TempDir dir;
            std::vector<std::string> names;
            for (std::size_t n = 0; n < c.sizes.size(); ++n) {
                names.push_back("p" + PieceExtension(int(n)));
                WriteFile(dir / names.back(), Pattern(c.sizes[n]));
            }
            if (c.logged >= 0) {
                std::vector<std::string> logged(
                    names.begin(), names.begin() + std::min<int>(c.logged, int(names.size())));
                while (int(logged.size()) < c.logged)
                    logged.push_back("p" + PieceExtension(int(logged.size())));
                WriteFile(dir / "p.kpl", LogBytes("p.bin", logged));
            }
            std::optional<CPieceSet> set = CPieceSet::Named(dir / "p.000");
            ASSERT_TRUE(set);
            ASSERT_EQ(set->Gather(), CPieceSet::Status::kComplete);
            std::vector<PromptStep> steps;
            if (c.asked != platform::kNoString) {
                steps.push_back({c.asked,
                                 kYesNo,
                                 answer,
                                 {},
                                 c.named < 0 ? dir / "p.kpl" : dir / names[std::size_t(c.named)]});
            }
            ScriptedPrompt prompt(steps);
            EXPECT_EQ(set->ConfirmOneCut(), c.asked == platform::kNoString || answer == IDYES);
        }
    }
}

// Only the set's own log explains its pieces: a link to a log elsewhere, or a pipe of its name
// (which must not hold the question up), is none.
TEST_F(SetMixingTest, OnlyALogFileOfItsOwnNameExplainsThePieces) {
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a link");
        test_support::TempDir dir;
        const test_support::TempDir elsewhere;
        WriteFile(dir / "p.000", Pattern(100));
        WriteFile(dir / "p.001", Pattern(30));
        WriteFile(dir / "p.002", Pattern(100));
        if (pipe) {
            ASSERT_EQ(::mkfifo((dir / "p.kpl").c_str(), 0644), 0);
        } else {
            WriteFile(elsewhere / "p.kpl", LogBytes("p.bin", {"p.000", "p.001", "p.002"}));
            ASSERT_EQ(::symlink((elsewhere / "p.kpl").c_str(), (dir / "p.kpl").c_str()), 0);
        }
        std::optional<CPieceSet> set = CPieceSet::Named(dir / "p.000");
        ASSERT_EQ(set->Gather(), CPieceSet::Status::kComplete);
        EXPECT_FALSE(set->LoggedPieces());
        ScriptedPrompt prompt({{IDP_SET_SIZES_DIFFER, kYesNo, IDNO, {}, dir / "p.001"}});
        EXPECT_FALSE(set->ConfirmOneCut());
    }
}

// A folder or a pipe where the lock file goes would let a second cut in beside the first: the
// cut is refused, naming it, and writes nothing.
TEST_F(SetMixingTest, ACutWhoseLockNameIsTakenIsRefusedAndWritesNothing) {
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder" : "a pipe");
        test_support::TempDir dir;
        WriteFile(dir / "big.bin", Pattern(1000));
        WriteFile(dir / "big.kpl", "earlier");
        const std::string lock = dir / ".big.kpl.lock";
        ASSERT_EQ(folder ? ::mkdir(lock.c_str(), 0755) : ::mkfifo(lock.c_str(), 0644), 0);
        CutSettings settings;
        settings.cutSize = 100;
        CCutFile job(dir / "big.bin", settings);
        {
            ScriptedPrompt prompt({{IDP_LOCK_BLOCKED, kOk, IDOK, {}, lock}});
            job.Cut();
        }
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
        EXPECT_FALSE(Exists(dir / "big.000"));
        EXPECT_EQ(ReadFile(dir / "big.kpl"), "earlier");
    }
}

}  // namespace
