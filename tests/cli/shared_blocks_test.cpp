// Cuts and joins on file systems that share blocks (XFS with reflink, btrfs), on small sparse
// loop images: the bytes are the source's, and where the sizes fall on blocks no data block is
// written. Where they do not, or the file system cannot share, the bytes are copied as before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::RunCli;
using cli_test::Shell;
using test_support::ReadFile;
using test_support::TempDir;

namespace {

constexpr std::uint64_t kMi = std::uint64_t{1} << 20;

// The bytes of path's extents the file system marks as shared with another file.
std::uint64_t SharedBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    constexpr unsigned kExtents = 512;
    std::vector<std::uint8_t> buffer(sizeof(fiemap) + kExtents * sizeof(fiemap_extent));
    auto* map = reinterpret_cast<fiemap*>(buffer.data());
    std::uint64_t shared = 0;
    std::uint64_t start = 0;
    for (bool last = false; !last;) {
        std::memset(buffer.data(), 0, buffer.size());
        map->fm_start = start;
        map->fm_length = FIEMAP_MAX_OFFSET - start;
        map->fm_flags = FIEMAP_FLAG_SYNC;
        map->fm_extent_count = kExtents;
        if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0) break;
        for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
            const fiemap_extent& extent = map->fm_extents[i];
            if (extent.fe_flags & FIEMAP_EXTENT_SHARED) shared += extent.fe_length;
            last = extent.fe_flags & FIEMAP_EXTENT_LAST;
            start = extent.fe_logical + extent.fe_length;
        }
    }
    ::close(fd);
    return shared;
}

// A file system made on a sparse image and mounted for the test's life.
class LoopImage {
public:
    // Empty Mount() when it cannot be had here (not root, no tools, no loop devices): why().
    explicit LoopImage(const std::string& kind) {
        const std::string image = m_dir / "image";
        const std::string mkfs =
            kind == "xfs" ? "mkfs.xfs -q -m reflink=1 image" : "mkfs.btrfs -q image";
        if (::geteuid() != 0) {
            m_why = "not root";
        } else if (Shell(m_dir.Path(), "truncate -s 320M image && " + mkfs) != 0) {
            m_why = "no mkfs for " + kind + ": " + ReadFile(m_dir / "out.txt");
        } else if (Shell(m_dir.Path(), "mkdir mnt && mount -o loop image mnt") != 0) {
            m_why = "no loop mount: " + ReadFile(m_dir / "out.txt");
        } else {
            m_mount = m_dir / "mnt";
        }
    }
    ~LoopImage() {
        // mount -o loop let the loop device go with the mount.
        if (!m_mount.empty()) Shell(m_dir.Path(), "umount mnt");
    }
    LoopImage(const LoopImage&) = delete;
    LoopImage& operator=(const LoopImage&) = delete;

    const std::string& Mount() const { return m_mount; }
    const std::string& Why() const { return m_why; }
    // Bytes in use on the file system, once what is written has reached it.
    std::uint64_t Used() const {
        Shell(m_dir.Path(), "sync -f mnt");
        struct statfs fs {};
        if (::statfs(m_mount.c_str(), &fs) != 0) return 0;
        return (fs.f_blocks - fs.f_bfree) * static_cast<std::uint64_t>(fs.f_bsize);
    }

private:
    TempDir m_dir;
    std::string m_mount;
    std::string m_why;
};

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
