#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/removable_media.h"
#include "tests/support/temp_dir.h"

namespace test_support {

// A system tree laid out as the kernel lays out /sys, in a fresh folder: devices under
// devices/, each with the bus it sits on as its subsystem link, and dev/block/MAJOR:MINOR
// linking to each block device; a mount table beside it.
class FakeSysfs {
public:
    std::string Root() const { return m_root.Path(); }
    std::string MountInfo() const { return m_root / "mountinfo"; }

    // A device folder below devices/ (its parents made), on bus unless bus is empty.
    std::filesystem::path Device(const std::string& path, const std::string& bus = "");
    // A block device at path below devices/, numbered device: a disk with its removable flag,
    // or a partition (whose disk is the folder above) when partition is set.
    std::filesystem::path Block(const std::string& path, std::uint64_t device,
                                const std::string& removable, bool partition = false);
    // The file system holding path, as a USB disk (removable) or a virtio disk (not).
    void PutFileSystemOf(const std::string& path, bool removable);

    platform::RemovableMedia Media() const;

private:
    TempDir m_root;
};

}  // namespace test_support
