#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using Result = platform::FileLock::Result;

// Whatever has the lock file's name and is no regular file would switch the lock off for every
// run: it is refused, and left as it was.
TEST(FileLockInTheWay, AFolderAPipeOrALinkIsRefusedAndLeftAlone) {
    struct Case {
        const char* what;
        void (*plant)(const std::string& lock, const std::string& elsewhere);
    };
    const Case cases[] = {
        {"folder", [](const std::string& lock,
                      const std::string&) { ASSERT_EQ(::mkdir(lock.c_str(), 0755), 0); }},
        {"pipe", [](const std::string& lock,
                    const std::string&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }},
        {"link to a file",
         [](const std::string& lock, const std::string& elsewhere) {
             test_support::WriteFile(elsewhere, "keep");
             ASSERT_EQ(::symlink(elsewhere.c_str(), lock.c_str()), 0);
         }},
        {"dangling link",
         [](const std::string& lock, const std::string& elsewhere) {
             ASSERT_EQ(::symlink(elsewhere.c_str(), lock.c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir dir;
        test_support::TempDir other;
        const std::string lock = dir / ".big.kpl.lock";
        ASSERT_EQ(platform::FileLock::PathFor(dir / "big.kpl"), lock);
        c.plant(lock, other / "target");
        const auto before = std::filesystem::symlink_status(lock).type();
        const bool targetBefore = test_support::Exists(other / "target");

        platform::FileLock exclusive;
        platform::FileLock shared;
        EXPECT_EQ(exclusive.Lock(dir / "big.kpl", false), Result::kBlocked);
        EXPECT_EQ(shared.Lock(dir / "big.kpl", true), Result::kBlocked);
        EXPECT_EQ(std::filesystem::symlink_status(lock).type(), before);
        // Neither followed nor created through.
        EXPECT_EQ(test_support::Exists(other / "target"), targetBefore);
        if (targetBefore) {
            EXPECT_EQ(test_support::ReadFile(other / "target"), "keep");
        }
    }
}

// Where no lock file can be made (a read-only folder, a read-only disk) a run goes on without
// one; a lock file already there still serves, read-only.
TEST(FileLockInTheWay, AReadOnlyFolderGoesOnWithoutAndAnExistingLockStillHolds) {
    test_support::TempDir dir;
    // Only the two folders keep the user out.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string empty = dir / "empty";
    const std::string held = dir / "held";
    ASSERT_EQ(::mkdir(empty.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(held.c_str(), 0755), 0);
    test_support::WriteFile(held + "/.m.kpl.lock", "");
    ASSERT_EQ(::chmod((held + "/.m.kpl.lock").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(empty.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(held.c_str(), 0555), 0);

    platform::FileLock first;
    // Run as a user the folders do not let write: a child that gives up root when it is root.
    const auto inChild = [&](auto body) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0) ::_exit(100);
            ::_exit(body());
        }
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(inChild([&] {
                  platform::FileLock lock;
                  return static_cast<int>(lock.Lock(empty + "/m.kpl", false));
              }),
              static_cast<int>(Result::kUnavailable));
    EXPECT_FALSE(test_support::Exists(empty + "/.m.kpl.lock"));

    ASSERT_EQ(first.Lock(held + "/m.kpl", true), Result::kLocked);
    EXPECT_EQ(inChild([&] {
                  platform::FileLock lock;
                  return static_cast<int>(lock.Lock(held + "/m.kpl", false));
              }),
              static_cast<int>(Result::kBusy));
    first.Unlock();
    ::chmod(empty.c_str(), 0755);
    ::chmod(held.c_str(), 0755);
}

// A file with bytes at a lock's name (a crafted log may name one as a piece) serves as the
// lock and stays; an empty lock file goes with its last holder.
TEST(FileLockInTheWay, AFileWithBytesAtTheNameIsNotRemoved) {
    test_support::TempDir dir;
    const std::string lock = platform::FileLock::PathFor(dir / "x");
    test_support::WriteFile(lock, "a piece");
    {
        platform::FileLock held;
        EXPECT_EQ(held.Lock(dir / "x", false), Result::kLocked);
    }
    EXPECT_EQ(test_support::ReadFile(lock), "a piece");
    std::filesystem::remove(lock);
    {
        platform::FileLock held;
        EXPECT_EQ(held.Lock(dir / "x", false), Result::kLocked);
        EXPECT_TRUE(test_support::Exists(lock));
    }
    EXPECT_FALSE(test_support::Exists(lock));
}

}  // namespace
