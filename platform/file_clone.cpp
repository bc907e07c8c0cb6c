/*
 * Wraps the kernel's block sharing and device checks without keeping state: FileCopier::Share
 * remembers the block size and a kCannot answer for its target.
 */
#include "platform/file_clone.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>

#include "platform/file.h"

namespace platform {

CloneResult CloneRange(const File& from, std::uint64_t fromOffset, std::uint64_t length,
                       const File& to, std::uint64_t toOffset) {
    // A length of 0 would mean up to from's end.
    if (length == 0) return CloneResult::kRefused;
    file_clone_range range{};
    range.src_fd = from.Descriptor();
    range.src_offset = fromOffset;
    range.src_length = length;
    range.dest_offset = toOffset;
    // The call goes to the target's descriptor and leaves its position alone, so Share seeks past
    // the range itself.
    if (::ioctl(to.Descriptor(), FICLONERANGE, &range) == 0) return CloneResult::kCloned;
    switch (errno) {
        // No remap at all on this file system, or not for this kind of file.
        case EOPNOTSUPP:
        case ENOTTY:
        case ENOSYS:
        case EBADF:
            return CloneResult::kCannot;
        // Holds for this range only: Share copies this piece and may still clone the next.
        default:
            return CloneResult::kRefused;
    }
}

std::uint64_t CloneBlockSize(const File& file) {
    struct statfs fs {};
    // Tested before the cast, which would turn a negative size huge; on 0 Share never divides by
    // it.
    if (::fstatfs(file.Descriptor(), &fs) != 0 || fs.f_bsize <= 0) return 0;
    return static_cast<std::uint64_t>(fs.f_bsize);
}

bool OnFileSystemOf(const File& file, const std::string& path) {
    File::Id id;
    struct stat st {};
    // stat follows links, so a link counts as its destination.
    return path.find('\0') == std::string::npos && file.GetId(id) == Error::kNone &&
           ::stat(path.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_dev) == id.device;
}

}  // namespace platform
