#include <gtest/gtest.h>

#include <string>

#include "cli/cut_options.h"
#include "engine/jobs/cut_file.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

// A size past 4 GiB reaches the job whole: a DVD's or a BD's pieces, planned over a sparse
// source (writing them would write gigabytes).
TEST(CutSizes, SizesPast4GiBPlanTheirPieces) {
    constexpr std::uint64_t kGi = std::uint64_t{1} << 30;
    test_support::TempDir dir;
    const std::string source = dir / "movie.iso";
    test_support::WriteSparseFile(source, 6 * kGi);
    const struct {
        const char* size;
        std::uint64_t pieces;
    } cases[] = {
        {"5G", 2}, {"4.7GB", 2}, {"4294967297", 2}, {"6G", 1}, {"25GB", 1}, {"1G", 6}, {"2049M", 3},
    };
    for (const auto& c : cases) {
        CutOptions options = DefaultCutOptions();
        std::string error;
        ASSERT_EQ(ParseCutArguments({"--size", c.size, source}, options, error), ParseResult::kRun)
            << error;
        const CCutFile job(source, options.settings);
        EXPECT_EQ(job.GetFileSize(), 6 * kGi);
        EXPECT_EQ(job.GetPieceCount(), c.pieces) << c.size;
    }
}
