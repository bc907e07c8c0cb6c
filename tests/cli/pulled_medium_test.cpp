// A cut and a join onto a medium pulled at points across the run: a FUSE file system that keeps
// only what was synced (tests/support/forgetful_fs.cpp) ends itself after the N-th changing
// operation, and what it leaves must be whole or absent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

extern char** environ;

using cli_test::CliProcess;
using cli_test::Result;
using cli_test::RunCli;
using test_support::Exists;
using test_support::Pattern;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

namespace fs = std::filesystem;

#ifdef KESTRUP_FORGETFUL_FS_PATH
constexpr const char* kServer = KESTRUP_FORGETFUL_FS_PATH;
#else
constexpr const char* kServer = nullptr;
#endif

constexpr int kCrashPoints = 50;

// One mount of the forgetful file system over backing.
class Medium {
public:
    Medium(std::string backing, std::string mount, std::uint64_t crashAfter,
           const std::string& countFile, const std::string& log)
        : m_mount(std::move(mount)) {
        // Names written back on their own every few operations, as a kernel does: a crash finds
        // renames on the medium that no sync of the program's asked for.
        std::vector<std::string> args = {kServer,
                                         "--crash-after=" + std::to_string(crashAfter),
                                         "--names-every=5",
                                         "--count-file=" + countFile,
                                         std::move(backing),
                                         m_mount,
                                         "-f",
                                         "-s"};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&m_pid, kServer, &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 500 && m_pid > 0 && !m_bMounted; ++i) {
            struct statfs st;
            m_bMounted = ::statfs(m_mount.c_str(), &st) == 0 && st.f_type == 0x65735546;
            if (!m_bMounted) {
                if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) m_pid = -1;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    ~Medium() { Remove(); }
    Medium(const Medium&) = delete;
    Medium& operator=(const Medium&) = delete;

    bool Mounted() const { return m_bMounted; }
    // Unmounts (a server that ended itself left a mount no one answers) and waits for the
    // server, which writes the count file at a clean unmount. What was not synced is lost.
    void Remove() {
        if (m_bMounted) {
            if (::umount2(m_mount.c_str(), MNT_DETACH) != 0) {
                cli_test::Shell(fs::path(m_mount).parent_path(),
                                "fusermount3 -u -z '" + m_mount + "'");
            }
            m_bMounted = false;
        }
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    std::string m_mount;
    pid_t m_pid = -1;
    bool m_bMounted = false;
};

std::string Names(const std::map<std::string, std::string>& files) {
    std::string names;
    for (const auto& [name, bytes] : files) names += name + " ";
    return names;
}

class PulledMedium : public ::testing::Test {
protected:
    void SetUp() override {
        if (kServer == nullptr) GTEST_SKIP() << "built without libfuse3 (scripts/install-deps)";
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            GTEST_SKIP() << "no /dev/fuse to open here: the pulled-medium tests need FUSE";
        }
        fs::create_directory(m_dir / "backing");
        fs::create_directory(m_dir / "mnt");
        fs::create_directory(m_dir / "ref");
        m_source = Pattern(150001, 7);
        WriteFile(m_dir / "ref/m.bin", m_source);
        {
            Medium probe(m_dir / "backing", m_dir / "mnt", 0, m_dir / "count", m_dir / "server");
            if (!probe.Mounted()) {
                GTEST_SKIP() << "cannot mount a FUSE file system here (permission?): "
                             << ReadFile(m_dir / "server");
            }
        }
        ClearBacking();
    }

    std::string Backing() const { return m_dir / "backing"; }
    std::string Mount() const { return m_dir / "mnt"; }

    void ClearBacking() const {
        for (const auto& entry : fs::directory_iterator(Backing())) fs::remove_all(entry.path());
    }

    // What a run left on the medium, by name.
    std::map<std::string, std::string> Left() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(Backing())) {
            files[entry.path().filename()] = ReadFile(entry.path());
        }
        return files;
    }

    // The run onto the medium, to its end: its exit status.
    int RunOnto(const std::vector<std::string>& args) {
        CliProcess run(m_dir, args);
        const std::optional<int> status = run.WaitFor(std::chrono::seconds(60));
        EXPECT_TRUE(status.has_value()) << "the run did not end once the medium went";
        return status.value_or(-1);
    }

    // A whole run of args onto the medium as it stands, which is then pulled: what it leaves
    // must be expected (and may hold the run's lock, whose removal comes after the last sync).
    // Returns the run's changing operations.
    std::uint64_t CompletedRun(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& expected) {
        {
            Medium medium(Backing(), Mount(), 0, m_dir / "count", m_dir / "server");
            EXPECT_TRUE(medium.Mounted());
            EXPECT_EQ(RunOnto(args), 0);
        }
        std::map<std::string, std::string> left = Left();
        for (auto it = left.begin(); it != left.end();) {
            const bool lock = it->first.starts_with(".") && it->first.ends_with(".lock");
            it = lock ? left.erase(it) : std::next(it);
        }
        EXPECT_TRUE(left == expected) << "after a whole run: " << Names(left);
        ClearBacking();
        return std::stoull(ReadFile(m_dir / "count"));
    }

    // kCrashPoints points across a run of total operations. How many a run makes varies a
    // little with the writers' timing; a point past a run's end pulls the medium after it.
    static std::vector<std::uint64_t> CrashPoints(std::uint64_t total, unsigned seed) {
        std::mt19937_64 random(seed);
        std::uniform_int_distribution<std::uint64_t> pick(1, total);
        std::vector<std::uint64_t> points;
        while (points.size() < kCrashPoints) points.push_back(pick(random));
        return points;
    }

    bool TruePrefix(const std::string& bytes) const {
        return bytes.size() <= m_source.size() && m_source.compare(0, bytes.size(), bytes) == 0;
    }

    TempDir m_dir;
    std::string m_source;
};

TEST_F(PulledMedium, ACutLeavesEveryNameWholeAndTheNextCutClearsTheRest) {
    // With recovery data, whose volumes are written at the end as the log is.
    const std::vector<std::string> options = {"--size", "8K", "--checksum", "--recovery", "10%"};
    std::vector<std::string> cut = {"cut", "--sync", "--yes", "--out", Mount()};
    cut.insert(cut.end(), options.begin(), options.end());
    cut.push_back(m_dir / "ref/m.bin");
    std::vector<std::string> local = {"cut"};
    local.insert(local.end(), options.begin(), options.end());
    local.push_back(m_dir / "ref/m.bin");
    ASSERT_EQ(RunCli(m_dir, local).status, 0);
    std::map<std::string, std::string> reference;
    for (const auto& entry : fs::directory_iterator(m_dir / "ref")) {
        if (entry.path().filename() != "m.bin") {
            reference[entry.path().filename()] = ReadFile(entry.path());
        }
    }
    ASSERT_GT(reference.count("m.par2"), 0U);
    ASSERT_EQ(reference.count("m.018"), 1U);

    const std::uint64_t total = CompletedRun(cut, reference);
    ASSERT_GT(total, reference.size());
    // Points that left a set begun but not sealed, and joins of one that told what is missing:
    // the points must reach the middle of the run for the checks to mean anything.
    int partial = 0;
    int joinsRefused = 0;
    for (const std::uint64_t point : CrashPoints(total, 20261221)) {
        SCOPED_TRACE("pulled after operation " + std::to_string(point) + " of " +
                     std::to_string(total));
        {
            Medium medium(Backing(), Mount(), point, m_dir / "count", m_dir / "server");
            ASSERT_TRUE(medium.Mounted());
            RunOnto(cut);
        }
        const std::map<std::string, std::string> left = Left();
        for (const auto& [name, bytes] : left) {
            const auto expected = reference.find(name);
            if (expected != reference.end()) {
                // A piece, the log or the checksum file: whole, as the run meant it.
                EXPECT_TRUE(bytes == expected->second) << name << " is not whole: " << bytes.size()
                                                       << " bytes of " << expected->second.size();
            } else {
                // Otherwise only what the next run clears: temporaries and the run's lock.
                EXPECT_TRUE(name.starts_with(".m.")) << name;
            }
        }
        if (left.count("m.000") != 0 && left.count("m.kpl") == 0) ++partial;
        if (left.count("m.000") != 0) {
            // Joined without the log, what is there is the source's start, or the join says why
            // not.
            fs::remove_all(m_dir / "joined");
            fs::create_directory(m_dir / "joined");
            const Result join = RunCli(m_dir, {"join", "--name", "m.bin", "--out", m_dir / "joined",
                                               Backing() + "/m.000"});
            if (join.status == 0) {
                EXPECT_TRUE(TruePrefix(ReadFile(m_dir / "joined/m.bin")));
            } else {
                EXPECT_FALSE(join.err.empty());
                ++joinsRefused;
            }
        }
        // The next run clears what the crash left, temporaries too.
        CompletedRun(cut, reference);
    }
    EXPECT_GT(partial, 0);
    std::cout << partial << " of " << kCrashPoints << " points left a set begun, " << joinsRefused
              << " of those joins told what is missing\n";
}

// Small pieces from parallel writers: several batches, each synced while the next is written,
// whose names must reach the medium in order.
TEST_F(PulledMedium, ACutInManyBatchesLeavesTheFirstPiecesEachWhole) {
    ASSERT_EQ(RunCli(m_dir, {"cut", "--size", "256", m_dir / "ref/m.bin"}).status, 0);
    // The pieces by number, then the log.
    std::map<std::string, std::string> reference;
    for (const auto& entry : fs::directory_iterator(m_dir / "ref")) {
        if (entry.path().filename() != "m.bin") {
            reference[entry.path().filename()] = ReadFile(entry.path());
        }
    }
    ASSERT_GT(reference.size(), 512U);
    ASSERT_EQ(std::prev(reference.end())->first, "m.kpl");
    const std::vector<std::string> cut = {"cut",   "--sync",           "--yes", "--jobs",
                                          "4",     "--size",           "256",   "--out",
                                          Mount(), m_dir / "ref/m.bin"};
    const std::uint64_t total = CompletedRun(cut, reference);
    int partial = 0;
    for (const std::uint64_t point : CrashPoints(total, 20270103)) {
        SCOPED_TRACE("pulled after operation " + std::to_string(point) + " of " +
                     std::to_string(total));
        {
            Medium medium(Backing(), Mount(), point, m_dir / "count", m_dir / "server");
            ASSERT_TRUE(medium.Mounted());
            RunOnto(cut);
        }
        const std::map<std::string, std::string> left = Left();
        std::size_t pieces = 0;
        for (const auto& [name, bytes] : left) {
            const auto expected = reference.find(name);
            if (expected == reference.end()) {
                EXPECT_TRUE(name.starts_with(".m.")) << name;
                continue;
            }
            EXPECT_TRUE(bytes == expected->second) << name << " is not whole";
            if (name != "m.kpl") ++pieces;
        }
        // The run's first pieces, with no gap before the last.
        for (auto it = reference.begin(); it != std::next(reference.begin(), pieces); ++it) {
            EXPECT_EQ(left.count(it->first), 1U) << it->first << " missing of " << pieces;
        }
        if (pieces > 0 && pieces + 1 < reference.size()) ++partial;
        CompletedRun(cut, reference);
    }
    EXPECT_GT(partial, 0);
}

TEST_F(PulledMedium, AJoinLeavesTheStartOfTheSourceAndTheNextJoinTheWhole) {
    ASSERT_EQ(RunCli(m_dir, {"cut", "--size", "8K", m_dir / "ref/m.bin"}).status, 0);
    const std::vector<std::string> join = {"join",  "--sync", "--yes",
                                           "--out", Mount(),  m_dir / "ref/m.kpl"};
    const std::map<std::string, std::string> joined = {{"m.bin", m_source}};
    const std::uint64_t total = CompletedRun(join, joined);
    // Points before the join's last sync, which leave no joined file or only its start.
    int unfinished = 0;
    for (const std::uint64_t point : CrashPoints(total, 20261222)) {
        SCOPED_TRACE("pulled after operation " + std::to_string(point) + " of " +
                     std::to_string(total));
        {
            Medium medium(Backing(), Mount(), point, m_dir / "count", m_dir / "server");
            ASSERT_TRUE(medium.Mounted());
            RunOnto(join);
        }
        const std::map<std::string, std::string> left = Left();
        const auto target = left.find("m.bin");
        if (target != left.end()) {
            EXPECT_TRUE(TruePrefix(target->second)) << target->second.size() << " bytes";
        }
        if (target == left.end() || target->second.size() < m_source.size()) ++unfinished;
        CompletedRun(join, joined);
    }
    EXPECT_GT(unfinished, 0);
}

}  // namespace
