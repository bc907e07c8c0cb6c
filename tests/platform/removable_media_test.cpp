/*
 * Decides, over a fake sysfs tree, whether a device number belongs to removable media. Each case
 * builds devices and block entries in a FakeSysfs and then asks its Media() object, by device
 * number or by folder. The answer may come from the disk's own flag, from a bus or port above it,
 * or from another device reached through a slaves link, a loop backing file or the mount table.
 * Tests that use real files need a temporary folder on a real block device, and skip otherwise.
 */
#include "platform/removable_media.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fake_sysfs.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using test_support::FakeSysfs;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

namespace fs = std::filesystem;

// Takes st_dev, the number of the file system holding the path, not st_rdev, which is the number a
// device node itself stands for.
std::uint64_t DeviceOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_dev;
}

// Whether the temporary folders lie on a block device of their own number (not on overlayfs
// or btrfs, whose files carry a number of no device).
bool TempOnBlockDevice() {
    TempDir dir;
    return major(DeviceOf(dir.Path())) != 0;
}

// Major 8 is the Linux SCSI disk major with 16 minors to a disk, so minor 16 is sdb and 17 is its
// first partition, as in the paths below.
const std::uint64_t kDisk = makedev(8, 16);
const std::uint64_t kPart = makedev(8, 17);

}  // namespace

// Each row names a device number to ask about and the tree to find it in. The rows vary one thing
// at a time: the flag, the bus, the port, or a device stacked on another.
TEST(RemovableMedia, TheRemovableFlagOrAHotPlugBusAnywhereAboveTheDisk) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; all they build
        // goes through the FakeSysfs they are given.
        void (*build)(FakeSysfs&);
        std::uint64_t device;
        bool removable;
    };
    const std::vector<Case> cases = {
        {"a virtio disk",
         [](FakeSysfs& s) {
             s.Device("pci0000:00/0000:00:02.0", "pci");
             s.Device("pci0000:00/0000:00:02.0/virtio1", "virtio");
             s.Block("pci0000:00/0000:00:02.0/virtio1/block/sdb", kDisk, "0");
         },
         kDisk, false},
        {"a disk that says it is removable",
         [](FakeSysfs& s) {
             s.Device("pci0000:00/0000:00:17.0", "pci");
             s.Block("pci0000:00/0000:00:17.0/ata1/host0/block/sdb", kDisk, "1");
         },
         kDisk, true},
        {"a partition of a USB disk that says it is fixed",
         [](FakeSysfs& s) {
             // The question is about the partition, which has its own number and an empty flag.
             // The disk above it says 0, so only the usb devices further up can make the answer
             // true.
             s.Device("pci0000:00/0000:00:14.0", "pci");
             s.Device("pci0000:00/0000:00:14.0/usb2", "usb");
             s.Device("pci0000:00/0000:00:14.0/usb2/2-1", "usb");
             s.Device("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0", "scsi");
             const std::string disk =
                 "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";
             s.Block(disk, kDisk, "0");
             s.Block(disk + "/sdb1", kPart, "", true);
         },
         kPart, true},
        {"an SD card",
         [](FakeSysfs& s) {
             // The flag is 0 here too; the mmc bus alone makes it removable.
             s.Device("platform/fe320000.mmc/mmc_host/mmc0/mmc0:aaaa", "mmc");
             s.Block("platform/fe320000.mmc/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0", kDisk, "0");
         },
         kDisk, true},
        {"a FireWire disk",
         [](FakeSysfs& s) {
             s.Device("pci0000:00/0000:00:1e.0/fw1/fw1.0", "firewire");
             s.Block("pci0000:00/0000:00:1e.0/fw1/fw1.0/host7/block/sdb", kDisk, "0");
         },
         kDisk, true},
        {"an NVMe disk behind a port that faces outwards (Thunderbolt)",
         [](FakeSysfs& s) {
             s.Device("pci0000:00/0000:00:1d.0", "pci");
             const fs::path port = s.Device("pci0000:00/0000:00:1d.0/0000:05:00.0", "pci");
             // The port's file holds a word, not the 0 or 1 of a disk's flag. The next case has
             // the same kind of disk with the word "fixed" and expects the opposite answer.
             WriteFile((port / "removable").string(), "removable\n");
             s.Block("pci0000:00/0000:00:1d.0/0000:05:00.0/nvme/nvme0/nvme0n1", kDisk, "0");
         },
         kDisk, true},
        {"an NVMe disk behind a fixed port",
         [](FakeSysfs& s) {
             const fs::path port = s.Device("pci0000:00/0000:00:1d.0", "pci");
             WriteFile((port / "removable").string(), "fixed\n");
             s.Block("pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1", kDisk, "0");
         },
         kDisk, false},
        {"a mapped device (an encrypted stick) over a USB disk",
         [](FakeSysfs& s) {
             // Nothing above dm-0 in the virtual folder tells of a bus. The answer has to follow
             // slaves/sdb to the disk and climb from there to usb2.
             s.Device("pci0000:00/0000:00:14.0/usb2", "usb");
             const fs::path usb = s.Block("pci0000:00/0000:00:14.0/usb2/2-1/block/sdb", kDisk, "0");
             const fs::path dm = s.Block("virtual/block/dm-0", makedev(254, 3), "0");
             fs::create_directories(dm / "slaves");
             fs::create_directory_symlink(fs::relative(usb, dm / "slaves"), dm / "slaves" / "sdb");
         },
         makedev(254, 3), true},
        {"a block device the tree does not describe", [](FakeSysfs&) {}, kDisk, true},
        {"a file system on no block device, not in the mount table", [](FakeSysfs&) {},
         makedev(0, 42), false},
    };
    // The last two rows build nothing: an unknown number with a real major counts as removable,
    // while major 0 without a mount entry counts as fixed.
    for (const Case& c : cases) {
        // Several cases reuse kDisk for different hardware, so each needs a tree of its own.
        FakeSysfs sysfs;
        c.build(sysfs);
        EXPECT_EQ(sysfs.Media().IsRemovable(c.device), c.removable) << c.what;
    }
}

// A loop device is where its backing file is: an image on a stick is removable, an image on
// the system disk is not, whatever the loop device's own flag (0) says.
TEST(RemovableMedia, ALoopDeviceFollowsItsBackingFile) {
    if (!TempOnBlockDevice()) GTEST_SKIP() << "the temporary folder is on no block device";
    TempDir images;
    const std::string image = images / "disk.img";
    WriteFile(image, "image");
    const std::uint64_t loop = makedev(7, 0);
    for (const bool onStick : {true, false}) {
        FakeSysfs sysfs;
        // The image is a real file with a real device number, so the fake tree must describe that
        // number, once as a stick and once as fixed.
        sysfs.PutFileSystemOf(image, onStick);
        const fs::path dir = sysfs.Block("virtual/block/loop0", loop, "0");
        fs::create_directories(dir / "loop");
        WriteFile((dir / "loop" / "backing_file").string(), image + "\n");
        EXPECT_EQ(sysfs.Media().IsRemovable(loop), onStick) << (onStick ? "on a stick" : "fixed");
    }

    // An image inside the file system it backs (a loop of loops) ends, as fixed.
    FakeSysfs cycle;
    // loop0 gets the number of the file system its own image lies on, so following the backing
    // file leads straight back to loop0.
    const fs::path dir = cycle.Block("virtual/block/loop0", DeviceOf(image), "0");
    fs::create_directories(dir / "loop");
    WriteFile((dir / "loop" / "backing_file").string(), image + "\n");
    EXPECT_FALSE(cycle.Media().IsRemovable(DeviceOf(image)));
}

// The decision for a real folder, through the device number of its file system.
TEST(RemovableMedia, AFolderIsDecidedByTheDeviceOfItsFileSystem) {
    if (!TempOnBlockDevice()) GTEST_SKIP() << "the temporary folder is on no block device";
    TempDir folder;
    for (const bool usb : {true, false}) {
        FakeSysfs sysfs;
        sysfs.PutFileSystemOf(folder.Path(), usb);
        EXPECT_EQ(sysfs.Media().Holds(folder.Path()), usb);
        // A path that does not exist gives false even when its folder is on a stick.
        EXPECT_EQ(sysfs.Media().Holds(folder / "m.000"), false) << "a name not there yet";
    }
}

// A file system whose files carry a number of no device (btrfs) is looked up in the mount
// table, and decided by the block device mounted there.
TEST(RemovableMedia, AFileSystemWithoutADeviceNumberIsFoundInTheMountTable) {
    std::string node;
    struct stat st {};
    // Any block node will do, since only its path and number are used. Leaving the loop at the
    // first match keeps that node's data in st for the st_rdev below.
    for (const fs::directory_entry& entry : fs::directory_iterator("/dev")) {
        if (::stat(entry.path().c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
            node = entry.path();
            break;
        }
    }
    if (node.empty()) GTEST_SKIP() << "no block device node in /dev to mount";
    const std::uint64_t anonymous = makedev(0, 77);
    for (const char* flag : {"1", "0"}) {
        FakeSysfs sysfs;
        // No hot-plug bus stands in this path, so the flag alone decides.
        sysfs.Block("virtio1/block/vdb", st.st_rdev, flag);
        // The lookup goes from 0:77 to the second line, from there to node, from node's number to
        // vdb, and then to the flag. The first line is another file system that must be passed
        // over.
        WriteFile(sysfs.MountInfo(),
                  "22 28 0:21 / /proc rw - proc proc rw\n"
                  "31 28 0:77 / /media/stick rw,relatime shared:1 - btrfs " +
                      node + " rw\n");
        EXPECT_EQ(sysfs.Media().IsRemovable(anonymous), flag == std::string("1")) << flag;
    }
}
