// Where a cut flushes, no piece takes its name before its data are synced, and a piece whose
// sync fails leaves the pieces before it whole under their names and none after it.

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/archive/path_rules.h"
#include "engine/jobs/cut_file.h"
#include "res/resource.h"
#include "tests/support/file_util.h"
#include "tests/support/flush_recorder.h"
#include "tests/support/job_test.h"
#include "tests/support/scripted_prompt.h"

namespace {

// The order of a run's syncs and renames, by the last part of each name.
struct Events {
    std::mutex mutex;
    std::set<std::string> synced;
    std::vector<std::string> renamedUnsynced;
    std::size_t renames = 0;
    std::size_t folderSyncs = 0;
    std::size_t folderSyncsAfterLastRename = 0;
    // The sync of the temporary file whose name starts so fails with EIO.
    std::string failing;
};
std::atomic<Events*> g_events{nullptr};

std::string NameOf(int fd) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path);
    if (n <= 0) return {};
    const std::string full(path, static_cast<std::size_t>(n));
    return full.substr(full.rfind('/') + 1);
}

std::string LastPart(const char* path) {
    const std::string full(path);
    return full.substr(full.rfind('/') + 1);
}

// Where the run's file system syncs whole (platform::SyncsWhole): every file in the folder of
// fd, and its names; EIO where the failing one is among them.
int SyncWhole(Events& events, int fd) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const std::filesystem::path folder = std::filesystem::read_symlink(link).parent_path();
    std::lock_guard lock(events.mutex);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!events.failing.empty() && name.starts_with(events.failing)) return EIO;
        events.synced.insert(name);
    }
    ++events.folderSyncs;
    ++events.folderSyncsAfterLastRename;
    return 0;
}

}  // namespace

extern "C" int fdatasync(int fd) {
    if (Events* events = g_events.load()) {
        const std::string name = NameOf(fd);
        std::lock_guard lock(events->mutex);
        if (!events->failing.empty() && name.starts_with(events->failing)) {
            errno = EIO;
            return -1;
        }
        events->synced.insert(name);
    }
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

extern "C" int fsync(int fd) {
    if (Events* events = g_events.load()) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            std::lock_guard lock(events->mutex);
            ++events->folderSyncs;
            ++events->folderSyncsAfterLastRename;
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) {
    if (Events* events = g_events.load()) {
        std::lock_guard lock(events->mutex);
        ++events->renames;
        events->folderSyncsAfterLastRename = 0;
        if (events->synced.count(LastPart(from)) == 0) events->renamedUnsynced.push_back(to);
    }
    return static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

namespace {

class HeldPiecesTest : public test_support::JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        m_settings.flush = COutputFlush::Mode::kAlways;
        m_settings.cutSize = 1000;
        m_settings.jobs = 4;
        m_bytes = test_support::Pattern(kPieces * 1000);
        test_support::WriteFile(m_dir / "movie.avi", m_bytes);
    }
    void TearDown() override {
        g_events.store(nullptr);
        JobTest::TearDown();
    }
    std::vector<std::string> HiddenFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(".")) names.push_back(name);
        }
        return names;
    }
    // More than one batch of pieces (256 at most).
    static constexpr std::size_t kPieces = 600;
    CutSettings m_settings;
    std::string m_bytes;
    Events m_events;
};

TEST_F(HeldPiecesTest, EveryPieceIsSyncedBeforeItsNameAndTheNamesAfterTheLast) {
    for (const unsigned jobs : {1U, 4U}) {
        SCOPED_TRACE(jobs);
        m_settings.jobs = jobs;
        for (std::size_t i = 0; i < kPieces; ++i) {
            std::filesystem::remove(m_dir /
                                    ("movie" + engine::PieceExtension(static_cast<int>(i))));
        }
        std::filesystem::remove(m_dir / "movie.kpl");
        Events events;
        CCutFile job(m_dir / "movie.avi", m_settings);
        g_events.store(&events);
        {
            test_support::FlushRecorder whole([&](int fd) { return SyncWhole(events, fd); });
            job.Cut();
        }
        g_events.store(nullptr);
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
        EXPECT_EQ(events.renamedUnsynced, std::vector<std::string>{});
        // The pieces and the log.
        EXPECT_EQ(events.renames, kPieces + 1);
        // The names of each batch before the next batch's, and the last ones before the end.
        EXPECT_GE(events.folderSyncs, 3U);
        EXPECT_GE(events.folderSyncsAfterLastRename, 1U);
        EXPECT_EQ(test_support::ReadFile(m_dir / "movie.599"), m_bytes.substr(599000));
    }
}

TEST_F(HeldPiecesTest, APieceWhoseSyncFailsEndsTheRunAfterThePiecesBeforeIt) {
    // In the second batch, or the third.
    m_events.failing = ".movie.299.";
    CCutFile job(m_dir / "movie.avi", m_settings);
    g_events.store(&m_events);
    {
        test_support::FlushRecorder whole([&](int fd) { return SyncWhole(m_events, fd); });
        test_support::ScriptedPrompt prompt({{IDP_WRITE_FAILED, MB_OK, IDOK}});
        job.Cut();
    }
    g_events.store(nullptr);
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
    for (int i = 0; i < 299; ++i) {
        const std::string piece = m_dir / ("movie" + engine::PieceExtension(i));
        ASSERT_EQ(test_support::ReadFile(piece), m_bytes.substr(std::size_t(i) * 1000, 1000))
            << piece;
    }
    for (int i = 299; i < static_cast<int>(kPieces); ++i) {
        EXPECT_FALSE(test_support::Exists(m_dir / ("movie" + engine::PieceExtension(i)))) << i;
    }
    EXPECT_FALSE(test_support::Exists(m_dir / "movie.kpl"));
    EXPECT_EQ(HiddenFiles(), std::vector<std::string>{});
}

}  // namespace
