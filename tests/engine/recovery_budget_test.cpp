#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/jobs/cut_file.h"
#include "engine/recovery/recovery_creator.h"
#include "tests/support/file_util.h"
#include "tests/support/job_test.h"

using test_support::HavePar2;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::WriteFile;

namespace {

std::vector<std::uint64_t> Pieces(std::size_t count, std::uint64_t size, std::uint64_t last) {
    std::vector<std::uint64_t> lengths(count, size);
    lengths.back() = last;
    return lengths;
}

int Shell(const std::string& folder, const std::string& command) {
    const int status =
        std::system(("cd '" + folder + "' && " + command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// par2 counts each file's last slice whole, so on many small pieces its size is above the
// set's bytes over its 2000 slices (the sizes below are what par2 create -r5 takes).
TEST(RecoveryBudget, TheSliceSizeIsNoSmallerThanPar2sOwn) {
    const struct {
        const char* label;
        std::vector<std::uint64_t> lengths;
        std::uint64_t expected;
    } cases[] = {
        // The bytes over 2000 give 32748: 16384 whole in a piece, 4000 slices.
        {"1000 x 64 KiB", Pieces(1000, 64 << 10, 43691), 32768},
        {"3 x 10000019", Pieces(3, 10000019, 1000), 10012},
        // Where the counts round alike, as before.
        {"20 x 1.44 MB", Pieces(20, 1457152, 971435), 11384},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CRecoveryCreator::ChooseSliceSize(c.lengths, c.lengths.front()), c.expected);
    }
}

class RecoveryBudgetTest : public test_support::JobTest {};

// 100 pieces of 160 KiB: one copy of the index is 0.38 % of the set, so the index file and
// two more in the volumes would pass P % + 1 %; the volumes then hold one, which par2 still
// repairs from with the index file lost.
TEST_F(RecoveryBudgetTest, ManySmallPiecesKeepToPPercentAndOne) {
    constexpr std::uint64_t kPiece = 160 << 10;
    for (const unsigned percent : {5U, 10U}) {
        SCOPED_TRACE(percent);
        const std::string folder = m_dir / ("p" + std::to_string(percent));
        std::filesystem::create_directories(folder);
        const std::string source = folder + "/movie.avi";
        WriteFile(source, RandomBytes(kPiece * 100 - 1000, percent));
        CutSettings settings;
        settings.cutSize = kPiece;
        settings.recoveryPercent = percent;
        CCutFile job(source, settings);
        job.Cut();
        ASSERT_EQ(job.GetRunEnd(), RunEnd::kCompleted);
        std::uint64_t recovery = 0;
        std::string volume;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".par2") continue;
            recovery += entry.file_size();
            if (entry.path().filename() != "movie.par2") volume = entry.path().filename();
        }
        EXPECT_LE(recovery, (kPiece * 100 - 1000) * (percent + 1) / 100);
        if (!HavePar2()) continue;
        EXPECT_EQ(Shell(folder, "par2 verify movie.par2"), 0);
        const std::string piece = ReadFile(folder + "/movie.042");
        std::filesystem::remove(folder + "/movie.par2");
        std::filesystem::remove(folder + "/movie.042");
        EXPECT_EQ(Shell(folder, "par2 repair '" + volume + "'"), 0);
        EXPECT_EQ(ReadFile(folder + "/movie.042"), piece);
    }
}
