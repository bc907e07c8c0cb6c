/*
 * Makes a file system in an image file through shell commands, mounts it, and measures how much
 * space it uses and how much of a file is shared. The commands run in the object's own temporary
 * folder and leave their output in out.txt, from which a failure's reason is taken. The mount path
 * is set last, so it also tells the destructor whether there is something to unmount.
 */
#include "tests/support/loop_image.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/support/file_util.h"

namespace test_support {

LoopImage::LoopImage(const std::string& kind) {
    const std::string mkfs =
        kind == "xfs" ? "mkfs.xfs -q -m reflink=1 image" : "mkfs.btrfs -q image";
    if (::geteuid() != 0) {
        m_why = "not root";
    } else if (Run("truncate -s 320M image && " + mkfs) != 0) {
        // Read before another Run, which would overwrite out.txt.
        m_why = "no mkfs for " + kind + ": " + ReadFile(m_dir / "out.txt");
    } else if (Run("mkdir mnt && mount -o loop image mnt") != 0) {
        m_why = "no loop mount: " + ReadFile(m_dir / "out.txt");
    } else {
        m_mount = m_dir / "mnt";
    }
}

LoopImage::~LoopImage() {
    // mount -o loop lets the loop device go with the mount.
    if (!m_mount.empty()) Run("umount mnt");
}

std::uint64_t LoopImage::Used() const {
    // Blocks not yet allocated for written data would be missing from the count without this.
    Run("sync -f mnt");
    struct statfs fs {};
    if (::statfs(m_mount.c_str(), &fs) != 0) return 0;
    return (fs.f_blocks - fs.f_bfree) * static_cast<std::uint64_t>(fs.f_bsize);
}

int LoopImage::Run(const std::string& command) const {
    // The parentheses put the output of both sides of an && into out.txt. The folder's path must
    // hold no single quote.
    return std::system(("cd '" + m_dir.Path() + "' && (" + command + ") >out.txt 2>&1").c_str());
}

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
        // Each round asks from the end of the last extent seen: one at 0 of 131072 bytes moves
        // start to 131072. A file with no extents ends the loop at once with 0.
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

}  // namespace test_support
