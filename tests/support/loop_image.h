#pragma once

#include <cstdint>
#include <string>

#include "tests/support/temp_dir.h"

namespace test_support {

// A file system of kind ("xfs" with reflink, "btrfs") made on a small sparse image and mounted
// for the object's life. Where it cannot be had (not root, no mkfs, no loop devices) Mount() is
// empty and Why() says why, for the test to skip.
class LoopImage {
public:
    explicit LoopImage(const std::string& kind);
    ~LoopImage();
    LoopImage(const LoopImage&) = delete;
    LoopImage& operator=(const LoopImage&) = delete;

    const std::string& Mount() const { return m_mount; }
    const std::string& Why() const { return m_why; }
    // Bytes in use on the file system, once what is written has reached it.
    std::uint64_t Used() const;

private:
    // The command's status, run in the image's folder; what it says goes to out.txt there.
    int Run(const std::string& command) const;

    TempDir m_dir;
    std::string m_mount;
    std::string m_why;
};

// The bytes of path's extents that its file system marks as shared with another file.
std::uint64_t SharedBytes(const std::string& path);

}  // namespace test_support
