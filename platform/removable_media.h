#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace platform {

// Tells whether a file system lies on a medium that can leave the machine while it runs: a
// block device whose sysfs entry says removable, or one on the USB, MMC/SD, FireWire or
// Thunderbolt bus (or behind a port the kernel marks removable). A loop device follows its
// backing file, a mapped or RAID device the devices under it. A file system on no block device
// (tmpfs, a network share) has no medium to take out; a block device sysfs cannot describe
// counts as removable, so that nothing is lost when it cannot be told.
class RemovableMedia {
public:
    // The roots are the system's own; tests put a tree of their own there.
    explicit RemovableMedia(std::string sysfsRoot = "/sys",
                            std::string mountInfo = "/proc/self/mountinfo");

    // Whether the file system holding path (a file or a folder) may leave the machine; false
    // when path cannot be looked at.
    bool Holds(const std::string& path) const;
    // The same for a device number (st_dev) of a file system.
    bool IsRemovable(std::uint64_t device) const;

private:
    bool DeviceRemovable(std::uint64_t device, std::set<std::uint64_t>& seen) const;
    bool BlockRemovable(const std::string& block, std::set<std::uint64_t>& seen) const;
    // The block device behind a file system that has no device number of its own (btrfs), from
    // the mount table; 0 when there is none.
    std::uint64_t MountedDevice(std::uint64_t device) const;

    std::string m_strSysfsRoot;
    std::string m_strMountInfo;
};

}  // namespace platform
