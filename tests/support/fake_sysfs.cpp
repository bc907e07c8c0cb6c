/*
 * Builds a small device tree on disk for platform::RemovableMedia to read in place of the real
 * one. Device makes a folder and its bus link, Block adds a block device's attribute files and its
 * number link, and PutFileSystemOf combines them around the device number of an existing path.
 */
#include "tests/support/fake_sysfs.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <stdexcept>

#include "tests/support/file_util.h"

namespace fs = std::filesystem;

namespace test_support {

fs::path FakeSysfs::Device(const std::string& path, const std::string& bus) {
    const fs::path dir = fs::path(Root()) / "devices" / path;
    fs::create_directories(dir);
    if (!bus.empty()) {
        const fs::path busDir = fs::path(Root()) / "bus" / bus;
        fs::create_directories(busDir);
        // The link is relative, so it resolves inside this tree. Creating it throws if it exists,
        // so a device can be given a bus just once.
        fs::create_directory_symlink(fs::relative(busDir, dir), dir / "subsystem");
    }
    return dir;
}

fs::path FakeSysfs::Block(const std::string& path, std::uint64_t device,
                          const std::string& removable, bool partition) {
    const fs::path dir = Device(path);
    // A device with major 8 and minor 16 gets "8:16" in its dev file and the link dev/block/8:16.
    const std::string number = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    WriteFile((dir / "dev").string(), number + "\n");
    if (partition) {
        WriteFile((dir / "partition").string(), "1\n");
    } else {
        WriteFile((dir / "removable").string(), removable + "\n");
    }
    const fs::path links = fs::path(Root()) / "dev" / "block";
    fs::create_directories(links);
    fs::create_directory_symlink(fs::relative(dir, links), links / number);
    return dir;
}

void FakeSysfs::PutFileSystemOf(const std::string& path, bool removable) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
    if (removable) {
        Device("pci0000:00/0000:00:14.0/usb2", "usb");
        // The removable flag is "0" for both disks, so only the bus of a parent folder tells the
        // USB disk from the virtio one.
        Block("pci0000:00/0000:00:14.0/usb2/2-1/block/sdb", st.st_dev, "0");
    } else {
        Device("pci0000:00/0000:00:02.0/virtio1", "virtio");
        Block("pci0000:00/0000:00:02.0/virtio1/block/vda", st.st_dev, "0");
    }
}

platform::RemovableMedia FakeSysfs::Media() const {
    return platform::RemovableMedia(Root(), MountInfo());
}

}  // namespace test_support
