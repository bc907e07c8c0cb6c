// Cuts and joins on file systems that share blocks (XFS with reflink, btrfs), on small sparse
// loop images: the bytes are the source's, and where the sizes fall on blocks no data block is
// written. Where they do not, or the file system cannot share, the bytes are copied as before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/loop_image.h"
#include "tests/support/temp_dir.h"

using cli_test::RunCli;
using cli_test::Shell;
using test_support::LoopImage;
using test_support::ReadFile;
using test_support::SharedBytes;
using test_support::TempDir;

namespace {

constexpr std::uint64_t kMi = std::uint64_t{1} << 20;

class SharedBlocks : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_image = std::make_unique<LoopImage>(GetParam());
        if (m_image->Mount().empty()) GTEST_SKIP() << GetParam() << ": " << m_image->Why();
        m_source = m_image->Mount() + "/movie.bin";
        // Not a whole number of blocks: the last piece ends in part of one.
        m_bytes = test_support::RandomBytes(24 * kMi + 1000, 7);
        test_support::WriteFile(m_source, m_bytes);
    }

    // Runs kestrup-cli on the image; its status.
    int Cli(const std::vector<std::string>& args) {
        const cli_test::Result result = RunCli(m_home, args);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.status;
    }

    std::string Piece(int number) const {
        const std::string digits = std::to_string(number);
        return m_image->Mount() + "/movie." + std::string(3 - digits.size(), '0') + digits;
    }

    TempDir m_home;
    std::unique_ptr<LoopImage> m_image;
    std::string m_source;
    std::string m_bytes;
};

// Pieces of whole megabytes, then joined again on the same file system: each shares every block
// with the source, the join with the pieces, and neither writes the data a second time.
TEST_P(SharedBlocks, AlignedCutAndJoinShareEveryBlock) {
    const std::uint64_t before = m_image->Used();
    ASSERT_EQ(Cli({"cut", "-q", "--size", "1M", "--checksum", m_source}), 0);
    const std::uint64_t cut = m_image->Used();
    for (int n = 0; n <= 24; ++n) {
        const std::string piece = ReadFile(Piece(n));
        const std::uint64_t length = n < 24 ? kMi : 1000;
        ASSERT_EQ(piece, m_bytes.substr(n * kMi, length)) << n;
        EXPECT_GE(SharedBytes(Piece(n)), length) << n;
    }
    // Some metadata, no copy of 24 MiB.
    EXPECT_LT(cut - before, 2 * kMi) << "used before " << before << ", after " << cut;
    ASSERT_EQ(Cli({"verify", "-q", m_image->Mount() + "/movie.kpl"}), 0);

    const std::string out = m_image->Mount() + "/joined";
    ASSERT_EQ(Cli({"join", "-q", "--out", out, m_image->Mount() + "/movie.kpl"}), 0);
    EXPECT_EQ(ReadFile(out + "/movie.bin"), m_bytes);
    EXPECT_GE(SharedBytes(out + "/movie.bin"), m_bytes.size());
    EXPECT_LT(m_image->Used() - cut, 2 * kMi);
}

// Sizes off the blocks, and text cuts (pieces end after a line feed anywhere), are copied as
// before, and a join of them shares at most its first piece.
TEST_P(SharedBlocks, PiecesOffTheBlocksAreCopied) {
    const struct {
        std::vector<std::string> options;
        const char* what;
    } cases[] = {
        {{"--size", "1000000"}, "unaligned size"},
        {{"--size", "1M", "--text"}, "text cut"},
        {{"--pieces", "7"}, "pieces spread evenly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = m_image->Used();
        std::vector<std::string> args = {"cut", "-q", "--yes"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(m_source);
        ASSERT_EQ(Cli(args), 0);
        const std::uint64_t cut = m_image->Used();
        std::string pieces;
        std::uint64_t shared = 0;
        for (int n = 0; test_support::Exists(Piece(n)); ++n) {
            pieces += ReadFile(Piece(n));
            shared += SharedBytes(Piece(n));
        }
        EXPECT_EQ(pieces, m_bytes);
        // The first piece starts on a block, the others do not; only the text cut's first one
        // could share, and does not.
        EXPECT_EQ(shared, 0U);
        EXPECT_GE(cut - before, m_bytes.size() * 9 / 10);

        const std::string out = m_image->Mount() + "/joined";
        ASSERT_EQ(Cli({"join", "-q", "--yes", "--out", out, m_image->Mount() + "/movie.kpl"}), 0);
        EXPECT_EQ(ReadFile(out + "/movie.bin"), m_bytes);
        EXPECT_LE(SharedBytes(out + "/movie.bin"), m_bytes.size() / 3);
        ASSERT_EQ(Shell(m_image->Mount(), "rm -rf joined movie.0*"), 0);
    }
}

// Pieces cut into, or joined onto, another file system are copied, whole.
TEST_P(SharedBlocks, AnotherFileSystemGetsCopies) {
    TempDir other;
    ASSERT_EQ(Cli({"cut", "-q", "--size", "1M", "--out", other.Path(), m_source}), 0);
    ASSERT_EQ(Cli({"join", "-q", "--out", m_image->Mount() + "/joined", other / "movie.kpl"}), 0);
    EXPECT_EQ(ReadFile(m_image->Mount() + "/joined/movie.bin"), m_bytes);
    EXPECT_EQ(SharedBytes(m_image->Mount() + "/joined/movie.bin"), 0U);
}

INSTANTIATE_TEST_SUITE_P(LoopImages, SharedBlocks, testing::Values("xfs", "btrfs"));

// Where nothing can be shared (this machine's ext4 under TMPDIR, tmpfs), the aligned pieces and
// their join take the copy's path and come out whole.
TEST(SharedBlocksFallback, FileSystemsThatCannotShare) {
    for (const char* root : {"", "/dev/shm"}) {
        if (*root != '\0' && ::access(root, W_OK) != 0) continue;
        SCOPED_TRACE(*root != '\0' ? root : "TMPDIR");
        TempDir dir{root};
        TempDir home;
        const std::string bytes = test_support::RandomBytes(8 * kMi + 5, 3);
        test_support::WriteFile(dir / "movie.bin", bytes);
        ASSERT_EQ(RunCli(home, {"cut", "-q", "--size", "1M", dir / "movie.bin"}).status, 0);
        ASSERT_EQ(RunCli(home, {"join", "-q", "--out", dir / "j", dir / "movie.kpl"}).status, 0);
        EXPECT_EQ(ReadFile(dir / "j/movie.bin"), bytes);
    }
}

}  // namespace
