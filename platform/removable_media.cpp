#include "platform/removable_media.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Loops through loop devices and stacked devices end long before this.
constexpr std::size_t kMostDevices = 32;

// The buses whose devices are plugged in and out while the machine runs.
constexpr std::array<std::string_view, 4> kHotPlugBuses = {"usb", "mmc", "firewire", "thunderbolt"};

// A sysfs attribute's first line; empty when it cannot be read.
std::string ReadAttribute(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool ParseDeviceNumber(const std::string& text, std::uint64_t& device) {
    unsigned major = 0;
    unsigned minor = 0;
    char colon = 0;
    std::istringstream in(text);
    if (!(in >> major >> colon >> minor) || colon != ':') return false;
    device = makedev(major, minor);
    return true;
}

bool OnHotPlugBus(const fs::path& device) {
    std::error_code ec;
    const fs::path subsystem = fs::read_symlink(device / "subsystem", ec);
    if (ec) return false;
    const std::string bus = subsystem.filename().string();
    for (const std::string_view hotPlug : kHotPlugBuses) {
        if (bus == hotPlug) return true;
    }
    // A port the kernel knows to face outwards (Thunderbolt and USB4 tunnels show as PCI).
    return ReadAttribute(device / "removable") == "removable";
}

}  // namespace

RemovableMedia::RemovableMedia(std::string sysfsRoot, std::string mountInfo)
    : m_strSysfsRoot(std::move(sysfsRoot)), m_strMountInfo(std::move(mountInfo)) {}

bool RemovableMedia::Holds(const std::string& path) const {
    struct stat st;
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) return false;
    return IsRemovable(st.st_dev);
}

bool RemovableMedia::IsRemovable(std::uint64_t device) const {
    std::set<std::uint64_t> seen;
    return DeviceRemovable(device, seen);
}

bool RemovableMedia::DeviceRemovable(std::uint64_t device, std::set<std::uint64_t>& seen) const {
    if (seen.size() >= kMostDevices || !seen.insert(device).second) return false;
    if (major(device) == 0) {
        const std::uint64_t block = MountedDevice(device);
        return block != 0 && DeviceRemovable(block, seen);
    }
    std::error_code ec;
    const fs::path entry =
        fs::canonical(fs::path(m_strSysfsRoot) / "dev" / "block" /
                          (std::to_string(major(device)) + ":" + std::to_string(minor(device))),
                      ec);
    // A block device the system does not describe: flushed, as if it could leave.
    if (ec) return true;
    return BlockRemovable(entry.string(), seen);
}

bool RemovableMedia::BlockRemovable(const std::string& block, std::set<std::uint64_t>& seen) const {
    std::error_code ec;
    fs::path disk = block;
    if (fs::exists(disk / "partition", ec)) disk = disk.parent_path();
    if (ReadAttribute(disk / "removable") == "1") return true;

    if (std::string backing = ReadAttribute(disk / "loop" / "backing_file"); !backing.empty()) {
        struct stat st;
        // A backing file deleted or out of sight cannot be told: flushed.
        if (::stat(backing.c_str(), &st) != 0) return true;
        return DeviceRemovable(st.st_dev, seen);
    }
    for (fs::directory_iterator it(disk / "slaves", ec), end; !ec && it != end; it.increment(ec)) {
        std::uint64_t under = 0;
        if (ParseDeviceNumber(ReadAttribute(it->path() / "dev"), under) &&
            DeviceRemovable(under, seen)) {
            return true;
        }
    }

    // The device and every device it hangs from, up to the top of the device tree.
    const std::string devices =
        fs::weakly_canonical(fs::path(m_strSysfsRoot) / "devices", ec).string() + "/";
    for (fs::path at = disk; at.string().starts_with(devices); at = at.parent_path()) {
        if (OnHotPlugBus(at)) return true;
    }
    return false;
}

std::uint64_t RemovableMedia::MountedDevice(std::uint64_t device) const {
    std::ifstream in(m_strMountInfo);
    const std::string number = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    for (std::string line; std::getline(in, line);) {
        // id parent major:minor root mount-point options [optional fields] - type source ...
        std::istringstream fields(line);
        std::string id;
        std::string parent;
        std::string mounted;
        if (!(fields >> id >> parent >> mounted) || mounted != number) continue;
        const std::size_t separator = line.find(" - ");
        if (separator == std::string::npos) continue;
        std::istringstream tail(line.substr(separator + 3));
        std::string type;
        std::string source;
        struct stat st;
        if (tail >> type >> source && !source.empty() && source[0] == '/' &&
            ::stat(source.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
            return st.st_rdev;
        }
    }
    return 0;
}

}  // namespace platform
