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

// The order of a run's syncs and the names it gives (a rename, or a link of a file without a
// name), by the files' inodes: a piece may have no name until it takes its own.
struct Events {
    std::mutex mutex;
    std::set<ino_t> synced;
    std::vector<std::string> namedUnsynced;
    std::size_t names = 0;
    std::size_t folderSyncs = 0;
    std::size_t folderSyncsAfterLastName = 0;
    // The sync of the file whose bytes start so fails with EIO.
    std::string failing;
};
std::atomic<Events*> g_events{nullptr};

// Each piece's bytes start with its number, which tells it by any name or none.
constexpr std::size_t kNumberDigits = 4;

// Read through a descriptor of its own: the program's is open for writing only.
std::string StartOf(int fd) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const int reader = ::open(link, O_RDONLY | O_CLOEXEC);
    if (reader < 0) return {};
    std::string start(kNumberDigits, '\0');
    const ssize_t n = ::pread(reader, start.data(), start.size(), 0);
    ::close(reader);
    return n == static_cast<ssize_t>(start.size()) ? start : std::string();
}

// A name that takes a piece's or the log's place, not a hidden one given on the way.
void Named(Events& events, ino_t inode, const char* to) {
    const std::string full(to);
    if (full.substr(full.rfind('/') + 1).starts_with(".")) return;
    ++events.names;
    events.folderSyncsAfterLastName = 0;
    if (events.synced.count(inode) == 0) events.namedUnsynced.push_back(to);
}

// Where the run's file system syncs whole (platform::SyncsWhole): every file in the folder of
// fd, named or open without a name yet, and its names; EIO where the failing one is among them.
int SyncWhole(Events& events, int fd) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const std::filesystem::path folder = std::filesystem::read_symlink(link).parent_path();
    std::vector<std::pair<ino_t, std::string>> files;  // inode, the bytes it starts with
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        const int file = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (file < 0) continue;
        if (::fstat(file, &st) == 0 && S_ISREG(st.st_mode))
            files.emplace_back(st.st_ino, StartOf(file));
        ::close(file);
    }
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (error || target.parent_path() != folder) continue;
        const int file = std::stoi(entry.path().filename().string());
        struct stat st {};
        if (::fstat(file, &st) == 0 && S_ISREG(st.st_mode))
            files.emplace_back(st.st_ino, StartOf(file));
    }
    std::lock_guard lock(events.mutex);
    for (const auto& [inode, start] : files) {
        if (!events.failing.empty() && start == events.failing) return EIO;
    }
    for (const auto& file : files) events.synced.insert(file.first);
    ++events.folderSyncs;
    ++events.folderSyncsAfterLastName;
    return 0;
}

}  // namespace

extern "C" int fdatasync(int fd) {
    if (Events* events = g_events.load()) {
        struct stat st {};
        ::fstat(fd, &st);
        const std::string start = StartOf(fd);
        std::lock_guard lock(events->mutex);
        if (!events->failing.empty() && start == events->failing) {
            errno = EIO;
            return -1;
        }
        events->synced.insert(st.st_ino);
    }
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

extern "C" int fsync(int fd) {
    if (Events* events = g_events.load()) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            std::lock_guard lock(events->mutex);
            ++events->folderSyncs;
            ++events->folderSyncsAfterLastName;
        }
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) {
    if (Events* events = g_events.load()) {
        struct stat st {};
        ::lstat(from, &st);
        std::lock_guard lock(events->mutex);
        Named(*events, st.st_ino, to);
    }
    return static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    if (Events* events = g_events.load()) {
        struct stat st {};
        ::fstatat(fromFolder, from, &st,
                  (flags & AT_SYMLINK_FOLLOW) != 0 ? 0 : AT_SYMLINK_NOFOLLOW);
        std::lock_guard lock(events->mutex);
        Named(*events, st.st_ino, to);
    }
    return static_cast<int>(::syscall(SYS_linkat, fromFolder, from, toFolder, to, flags));
}

namespace {

class HeldPiecesTest : public test_support::JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        m_settings.flush = COutputFlush::Mode::kAlways;
        m_settings.cutSize = 1000;
        m_settings.jobs = 4;
        for (std::size_t i = 0; i < kPieces; ++i) {
            m_bytes += Number(i);
            m_bytes += test_support::Pattern(1000 - kNumberDigits, static_cast<unsigned>(i));
        }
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
    static std::string Number(std::size_t piece) {
        char number[kNumberDigits + 1];
        std::snprintf(number, sizeof number, "%04zu", piece);
        return number;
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
        EXPECT_EQ(events.namedUnsynced, std::vector<std::string>{});
        // The pieces and the log.
        EXPECT_EQ(events.names, kPieces + 1);
        // The names of each batch before the next batch's, and the last ones before the end.
        EXPECT_GE(events.folderSyncs, 3U);
        EXPECT_GE(events.folderSyncsAfterLastName, 1U);
        EXPECT_EQ(test_support::ReadFile(m_dir / "movie.599"), m_bytes.substr(599000));
    }
}

TEST_F(HeldPiecesTest, APieceWhoseSyncFailsEndsTheRunAfterThePiecesBeforeIt) {
    // In the second batch, or the third.
    m_events.failing = Number(299);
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
