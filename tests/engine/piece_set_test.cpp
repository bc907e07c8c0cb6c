/*
 * Checks how a path becomes a set of numbered pieces and then a job that joins them. Named splits
 * the path into folder and stem or gives nothing, Gather looks in the folder for the pieces and
 * reports whether they form an unbroken run, and MakeJob takes over the list that was gathered.
 * The tests call them in that order, since the job's list comes from Gather.
 */
#include "engine/jobs/piece_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/jobs/append_file.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using test_support::TempDir;
using test_support::WriteFile;

TEST(PieceSet, OnlyANumberAsACutWritesItNamesASet) {
    // A number has at least three digits, and more than three only without a leading zero: 017 and
    // 1000 pass, 00 and 01000 do not. The stem may not be empty, a number too large for a 32-bit
    // int is refused, and digits in a folder's name do not count.
    const struct {
        const char* path;
        bool named;
        const char* stem;
    } cases[] = {
        {"/d/movie.000", true, "movie"}, {"/d/movie.avi.017", true, "movie.avi"},
        {"/d/m.999", true, "m"},         {"/d/m.1000", true, "m"},
        {"/d/m.12345", true, "m"},       {"/d/m.00", false, ""},
        {"/d/m.0001", false, ""},        {"/d/m.01000", false, ""},
        {"/d/m.kpl", false, ""},         {"/d/m.00a", false, ""},
        {"/d/.000", false, ""},          {"/d/m", false, ""},
        {"/d/m.99999999999", false, ""}, {"/d.000/m", false, ""},
    };
    for (const auto& c : cases) {
        const auto set = CPieceSet::Named(c.path);
        ASSERT_EQ(set.has_value(), c.named) << c.path;
        if (!set) continue;
        EXPECT_EQ(set->GetFolder(), "/d/") << c.path;
        EXPECT_EQ(set->GetStem(), c.stem) << c.path;
    }
    const auto relative = CPieceSet::Named("movie.003");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->GetFolder(), std::filesystem::current_path().string() + "/");
}

TEST(PieceSet, GathersConsecutivePiecesFromTheFirstNumber) {
    // The number is the last piece of a complete run, the first one missing at a gap (000, 001,
    // 003 give 2), or -1 without a first piece. The list is filled only for a complete run, which
    // may start at 000 or 001.
    const struct {
        const char* label;
        std::vector<std::string> files;
        CPieceSet::Status status;
        std::vector<int> pieces;
        int number;
    } cases[] = {
        {"from .000",
         {"m.000", "m.001", "m.002", "m.kpl", "m.avi", "mx.003", "m.0003"},
         CPieceSet::Status::kComplete,
         {0, 1, 2},
         2},
        {"from .001", {"m.001", "m.002"}, CPieceSet::Status::kComplete, {1, 2}, 2},
        {"a gap", {"m.000", "m.001", "m.003", "m.007"}, CPieceSet::Status::kGap, {}, 2},
        {"no first piece", {"m.002", "m.003"}, CPieceSet::Status::kNoFirst, {}, -1},
        {"none at all", {"m.kpl"}, CPieceSet::Status::kNoFirst, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        for (const std::string& file : c.files) WriteFile(dir / file, file);
        // The name alone makes the set: m.000 need not exist, and in several cases it does not.
        auto set = CPieceSet::Named(dir / "m.000");
        ASSERT_TRUE(set);
        EXPECT_EQ(set->Gather(), c.status);
        std::vector<std::string> expected;
        for (const int n : c.pieces) expected.push_back(set->PiecePath(n));
        EXPECT_EQ(set->GetPieces(), expected);
        EXPECT_EQ(set->GetNumber(), c.number);
    }
}

TEST(PieceSet, NineHundredNinetyNineIsFollowedByOneThousand) {
    TempDir dir;
    const auto named = CPieceSet::Named(dir / "m.000");
    for (int n = 0; n <= 1001; ++n) WriteFile(named->PiecePath(n), "");
    // Starting from the last piece's name must still gather from 000. The order is by number, as
    // sorting by text would put m.1000 before m.999.
    auto set = CPieceSet::Named(dir / "m.1001");
    ASSERT_EQ(set->Gather(), CPieceSet::Status::kComplete);
    ASSERT_EQ(set->GetPieces().size(), 1002u);
    EXPECT_EQ(set->GetPieces()[999], dir / "m.999");
    EXPECT_EQ(set->GetPieces()[1000], dir / "m.1000");

    const std::unique_ptr<CAppendFile> job = set->MakeJob("m.bin");
    EXPECT_EQ(job->GetName(), "m.bin");
    EXPECT_EQ(job->GetLogDir(), dir.Path() + "/");
    EXPECT_EQ(job->GetPieceList().size(), 1002u);
    EXPECT_EQ(job->GetPieceList().back(), dir / "m.1001");
}
