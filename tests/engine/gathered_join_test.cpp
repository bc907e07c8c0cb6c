// A join reads small pieces into one buffer and writes them to the target together: every
// byte lands in order across the buffer's bounds and the larger pieces copied between, and
// each piece is reported joined.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/archive/archive.h"
#include "engine/jobs/append_file.h"
#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/job_test.h"

namespace {

using test_support::ReadFile;
using test_support::WriteFile;

class GatheredJoinTest : public test_support::JobTest {
protected:
    // Pieces of the given sizes and their log in the test's folder; returns the whole.
    std::string MakeSet(CAppendFile& job, const std::vector<std::size_t>& sizes) {
        std::string whole;
        std::vector<std::string> names;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "movie.%03zu", i);
            names.push_back(name);
            const std::string bytes =
                test_support::Pattern(sizes[i], static_cast<unsigned>(i * 31 + 1));
            WriteFile(m_dir / name, bytes);
            whole += bytes;
        }
        WriteFile(m_dir / "movie.kpl", test_support::LogBytes("movie.avi", names));
        platform::File log;
        EXPECT_EQ(log.OpenForRead(m_dir / "movie.kpl"), platform::Error::kNone);
        CArchive ar(log, CArchive::load, m_dir / "movie.kpl");
        job.Serialize(ar);
        return whole;
    }
};

TEST_F(GatheredJoinTest, EveryByteLandsInOrderAndEveryPieceIsReported) {
    constexpr std::size_t kKiB = 1024;
    const struct {
        const char* layout;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"more pieces than one write takes", std::vector<std::size_t>(200, 100)},
        {"pieces that fill the buffer first", std::vector<std::size_t>(40, 60 * kKiB)},
        {"larger pieces between small ones",
         {10, 20, 64 * kKiB, 30, 64 * kKiB + 1, 40, 1024 * kKiB, 50, 60, 70, 4 * kKiB}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        CAppendFile job;
        const std::string whole = MakeSet(job, c.sizes);
        job.Append();
        EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
        EXPECT_TRUE(ReadFile(m_dir / "movie.avi") == whole);
        EXPECT_EQ(job.GetProgressDlg().GetStepsShown(), c.sizes.size());
        std::filesystem::remove(m_dir / "movie.avi");
    }
}

}  // namespace
