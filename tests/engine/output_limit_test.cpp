/*
 * Checks that a cut aimed at a FAT volume is refused before it writes when a piece would pass the
 * largest file size FAT holds. The fixture mounts a small image under the test's folder and
 * unmounts it afterwards; where FUSE or the tools are absent, the tests are skipped. One test asks
 * the platform layer for the limit, the other runs cut jobs against it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/jobs/cut_file.h"
#include "platform/file_system.h"
#include "res/resource.h"
#include "tests/support/file_util.h"
#include "tests/support/job_test.h"
#include "tests/support/scripted_prompt.h"

using test_support::ScriptedPrompt;

namespace {

// A FAT image mounted through FUSE in the test's folder, as fusefat (running as root) makes it.
class OutputLimitTest : public test_support::JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        if (::access("/dev/fuse", R_OK | W_OK) != 0 ||
            std::system("command -v fusefat >/dev/null && command -v mkfs.vfat >/dev/null") != 0) {
            GTEST_SKIP() << "no /dev/fuse, fusefat or mkfs.vfat here: no FAT image to mount";
        }
        // The steps are chained with &&, so a failure at one of them gives a non-zero status and
        // m_mounted stays false.
        const std::string command = "cd '" + m_dir.Path() +
                                    "' && mkdir fat && truncate -s 32M fat.img && "
                                    "mkfs.vfat fat.img >/dev/null && "
                                    "fusefat -o rw+ fat.img fat >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted) {
            // Unmounted before the base class tears down, since a folder with a live mount in it
            // cannot be removed. TearDown also runs after a skipped SetUp, hence the flag.
            EXPECT_EQ(std::system(("fusermount -u '" + (m_dir / "fat") + "'").c_str()), 0);
        }
        JobTest::TearDown();
    }

    bool m_mounted = false;
};

TEST_F(OutputLimitTest, FatHoldsFilesBelowFourGiB) {
    // 0xFFFFFFFF is 4 GiB less one byte.
    EXPECT_EQ(platform::GetLargestFileSize(m_dir / "fat"), 0xFFFFFFFFu);
    // tmpfs among them, whatever pathconf says.
    for (const std::string& other : {m_dir.Path(), std::string("/dev/shm"), std::string("/")}) {
        EXPECT_GT(platform::GetLargestFileSize(other), std::uint64_t{1} << 40) << other;
    }
}

// The window's cut goes through here: the question is its message, before any piece.
TEST_F(OutputLimitTest, PiecesLargerThanTheOutputHoldsAreRefusedFirst) {
    const std::string source = m_dir / "movie.avi";
    // Sparse, so it takes almost no disk space. Its 4,718,592,000 bytes exceed the limit of
    // 4,294,967,295 even as one piece.
    ASSERT_EQ(std::system(("truncate -s 4500M '" + source + "'").c_str()), 0);
    const struct {
        std::uint64_t cutSize;
        std::uint64_t pieceCount;
        bool refused;
    } cases[] = {
        {std::uint64_t{4} << 30, 0, true},
        {0xFFFFFFFF, 0, false},  // the largest that fits: the disk fills instead
        {0, 1, true},            // one piece of the whole
    };
    for (const auto& c : cases) {
        CutSettings settings;
        // A size of 0 in the table keeps the default, for the case that cuts by piece count.
        settings.cutSize = c.cutSize != 0 ? c.cutSize : settings.cutSize;
        settings.pieceCount = c.pieceCount;
        settings.writeDir = m_dir / "fat";
        CCutFile job(source, settings);
        EXPECT_EQ(job.OutputFileLimit() != 0, c.refused) << c.cutSize;
        // The accepted case is not run: its pieces would not fit in the 32 MiB image.
        if (!c.refused) continue;
        {
            ScriptedPrompt prompt(
                {{IDP_PIECE_TOO_LARGE, MB_OK | MB_ICONEXCLAMATION, IDOK, {}, m_dir / "fat/"}});
            job.Cut();
        }
        EXPECT_EQ(job.GetRunEnd(), RunEnd::kFailed);
        EXPECT_FALSE(test_support::Exists(m_dir / "fat/movie.000"));
        EXPECT_FALSE(test_support::Exists(m_dir / "fat/movie.kpl"));
    }
}

}  // namespace
