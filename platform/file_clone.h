#pragma once

#include <cstdint>
#include <string>

namespace platform {

class File;

// Sharing blocks between files on file systems that can (XFS with reflink, btrfs, bcachefs,
// OCFS2, NFS 4.2 and SMB servers that clone): no byte is copied, and the files take the room
// once until one of them is changed.
enum class CloneResult {
    kCloned,
    // Not this range: unaligned, past from's end, no room for the file system's own records,
    // or the two files on different file systems.
    kRefused,
    // Never between files of to's file system: it cannot share blocks.
    kCannot,
};

// Makes length bytes of to, from toOffset, the very blocks that hold from's from fromOffset.
// Offsets and length in whole blocks (CloneBlockSize), but for a length that ends at from's
// end. Neither file's position moves; on kRefused and kCannot to is as it was.
CloneResult CloneRange(const File& from, std::uint64_t fromOffset, std::uint64_t length,
                       const File& to, std::uint64_t toOffset);

// The unit a clone's offsets go by on the file system that holds file; 0 when it cannot be
// told.
std::uint64_t CloneBlockSize(const File& file);

// Whether the folder at path is on the file system (the same device) that holds file.
bool OnFileSystemOf(const File& file, const std::string& path);

}  // namespace platform
