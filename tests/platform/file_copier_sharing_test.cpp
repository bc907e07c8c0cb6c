// The copier on file systems that share blocks (small sparse loop images): pieces of whole
// blocks are shared, and a target moved behind the copier's back still gets each piece at its
// own position.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/file_copier.h"
#include "tests/support/file_util.h"
#include "tests/support/loop_image.h"

using platform::Error;
using platform::File;
using platform::FileCopier;
using test_support::LoopImage;
using test_support::ReadFile;
using test_support::SharedBytes;

namespace {

constexpr std::size_t kMi = std::size_t{1} << 20;

class CopierSharing : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_image = std::make_unique<LoopImage>(GetParam());
        if (m_image->Mount().empty()) GTEST_SKIP() << GetParam() << ": " << m_image->Why();
    }

    std::string Path(const std::string& name) const { return m_image->Mount() + "/" + name; }

    // Appends the piece named, as a join does: opened afresh, its whole length.
    void Append(FileCopier& copier, File& target, const std::string& name) const {
        File piece;
        ASSERT_EQ(piece.OpenForRead(Path(name)), Error::kNone);
        Error error = Error::kOther;
        ASSERT_EQ(copier.Append(piece, target, piece.OpenedSize(), error),
                  FileCopier::Failure::kNone);
        ASSERT_EQ(error, Error::kNone);
    }

    std::unique_ptr<LoopImage> m_image;
};

// A join that rebuilds a damaged piece cuts its target back and joins again from there: the
// copier, which keeps the position it left the target at, must write where the target now
// stands, shared where that is on a block.
TEST_P(CopierSharing, ATargetCutBackGetsTheNextPieceAtItsOwnPosition) {
    const std::string pieces[] = {test_support::RandomBytes(kMi, 1),
                                  test_support::RandomBytes(kMi, 2),
                                  test_support::RandomBytes(2 * kMi, 3)};
    for (int i = 0; i < 3; ++i) test_support::WriteFile(Path("p" + std::to_string(i)), pieces[i]);
    for (const std::size_t back : {kMi, kMi + 100}) {
        SCOPED_TRACE("cut back to " + std::to_string(back));
        File target;
        bool existed = false;
        ASSERT_EQ(target.OpenAlways(Path("joined"), existed), Error::kNone);
        ASSERT_EQ(target.Truncate(0), Error::kNone);
        FileCopier copier;
        Append(copier, target, "p0");
        Append(copier, target, "p1");
        EXPECT_GE(SharedBytes(Path("joined")), 2 * kMi);
        ASSERT_EQ(target.Truncate(back), Error::kNone);
        ASSERT_EQ(target.Seek(back), Error::kNone);
        Append(copier, target, "p2");
        target.Close();
        const std::string expected = (pieces[0] + pieces[1]).substr(0, back) + pieces[2];
        EXPECT_EQ(ReadFile(Path("joined")), expected);
        // Off the blocks the kernel copies what it cannot share.
        if (back % 4096 == 0) {
            EXPECT_GE(SharedBytes(Path("joined")), back + pieces[2].size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LoopImages, CopierSharing, testing::Values("xfs", "btrfs"));

}  // namespace
