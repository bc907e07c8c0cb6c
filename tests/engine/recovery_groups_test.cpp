#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/jobs/cut_file.h"
#include "engine/recovery/recovery_creator.h"
#include "engine/recovery/recovery_feed.h"
#include "engine/recovery/region_combiner.h"
#include "engine/recovery/run_progress.h"
#include "res/resource.h"
#include "tests/support/file_util.h"
#include "tests/support/job_test.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_dir.h"
#include "tests/support/write_hook.h"

using test_support::Exists;
using test_support::HavePar2;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

constexpr std::uint64_t kPiece = 64 << 10;
constexpr std::size_t kPieces = 40;
// 30 % of the 640 slices of 4 KiB: 192 blocks, in four groups of 48 within room for 64.
constexpr unsigned kPercent = 30;
constexpr std::uint64_t kSmall = 64 * 4096;

// The recovery files in folder, by name, with their bytes.
std::map<std::string, std::string> RecoveryFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".par2")) files[name] = ReadFile(entry.path().string());
    }
    return files;
}

std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("m.0")) names.push_back(name);
    }
    return names;
}

int Shell(const std::string& folder, const std::string& command, std::string& output) {
    const std::string out = folder + "/.shell-out";
    const int status =
        std::system(("cd '" + folder + "' && " + command + " >'" + out + "' 2>&1").c_str());
    output = ReadFile(out);
    std::filesystem::remove(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RecoveryGroupsTest : public test_support::JobTest {
protected:
    // movie.avi cut into kPieces pieces with recovery data kept within memory bytes; the
    // recovery files.
    std::map<std::string, std::string> CutWithin(const std::string& folder, std::uint64_t memory,
                                                 RunEnd end = RunEnd::kCompleted) {
        std::filesystem::create_directories(folder);
        WriteFile(folder + "/movie.avi", RandomBytes(kPiece * kPieces - 1000, 9));
        CutSettings settings;
        settings.cutSize = kPiece;
        settings.recoveryPercent = kPercent;
        settings.recoveryMemory = memory;
        CCutFile job(folder + "/movie.avi", settings);
        job.Cut();
        EXPECT_EQ(job.GetRunEnd(), end);
        return RecoveryFiles(folder);
    }
};

// Tells the bytes of the phase, and stops once stopAfter bytes are told.
class CountingProgress : public CRunProgress {
public:
    explicit CountingProgress(std::uint64_t stopAfter = UINT64_MAX) : m_nStopAfter(stopAfter) {}
    void BeginPhase(Phase, std::uint64_t total) override {
        m_nTotal = total;
        m_nDone = 0;
    }
    void AddBytes(std::uint64_t bytes) override { m_nDone += bytes; }
    bool Stopped() const override { return m_nDone >= m_nStopAfter; }

    std::uint64_t m_nTotal = 0;
    std::atomic<std::uint64_t> m_nDone{0};

private:
    std::uint64_t m_nStopAfter;
};

// Pieces m.000... of a set, and a feed of them within memory bytes, each piece written.
struct Fed {
    Fed(const TempDir& dir, std::uint64_t memory) {
        std::vector<CRecoveryCreator::Planned> plans(kPieces);
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < kPieces; ++i) {
            const std::string name = "m.0" + std::to_string(10 + i);
            paths.push_back(dir / name);
            WriteFile(paths.back(), RandomBytes(kPiece, static_cast<unsigned>(i)));
            EXPECT_TRUE(CRecoveryCreator::Plan(paths.back(), name, plans[i]));
        }
        CRecoveryFeed::Settings settings;
        settings.percent = kPercent;
        settings.volumeLimit = kPiece;
        settings.threads = 4;
        settings.memory = memory;
        feed = std::make_unique<CRecoveryFeed>(plans, paths, settings);
        for (const std::string& path : paths) feed->Written(path);
        pieces = paths;
    }
    std::unique_ptr<CRecoveryFeed> feed;
    std::vector<std::string> pieces;
};

}  // namespace

// The fewest groups within the bound, the room left to inputs in flight, and never less than
// one output beside one input.
TEST(RecoveryGrouping, FewestGroupsWithinTheBound) {
    const struct {
        std::size_t blocks;
        std::uint64_t blockSize;
        std::uint64_t memory;
        CRecoveryCreator::Grouping expected;
    } cases[] = {
        {100, 1 << 20, 256 << 20, {100, 64, 1}},  // all fit beside the most in flight
        {200, 1 << 20, 128 << 20, {100, 28, 2}},  // 16 kept in flight, 112 for outputs
        {192, 4096, kSmall, {48, 16, 4}},
        {5, 64 << 20, 128 << 20, {1, 1, 5}},   // a block alone takes half the bound
        {3, 256 << 20, 128 << 20, {1, 1, 3}},  // nor does one block fit: one beside one
        {0, 4096, kSmall, {0, 64, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blocks << " blocks of " << c.blockSize);
        const CRecoveryCreator::Grouping got =
            CRecoveryCreator::Group(c.blocks, c.blockSize, c.memory);
        EXPECT_EQ(got.perGroup, c.expected.perGroup);
        EXPECT_EQ(got.inFlight, c.expected.inFlight);
        EXPECT_EQ(got.groups, c.expected.groups);
        EXPECT_GE(got.perGroup * got.groups, c.blocks);
        EXPECT_LE((got.perGroup + got.inFlight) * c.blockSize,
                  std::max<std::uint64_t>(c.memory, 2 * c.blockSize));
    }
}

// Four groups, the volumes of 1, 2, 4... blocks across their bounds, give the very bytes of
// one group; par2 takes the grouped set, and rebuilds a piece from it.
TEST_F(RecoveryGroupsTest, GroupedRecoveryFilesAreTheSameBytes) {
    ASSERT_EQ(CRecoveryCreator::Group(192, 4096, kSmall).groups, 4U);
    const auto whole = CutWithin(m_dir / "whole", kRecoveryMemory);
    const auto grouped = CutWithin(m_dir / "grouped", kSmall);
    ASSERT_GE(whole.size(), 5U);
    EXPECT_TRUE(whole == grouped);
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed";
    const std::string folder = m_dir / "grouped";
    std::string output;
    ASSERT_EQ(Shell(folder, "OMP_NUM_THREADS=1 par2 verify movie.par2", output), 0) << output;
    std::filesystem::remove(folder + "/movie.017");
    ASSERT_EQ(Shell(folder, "OMP_NUM_THREADS=1 par2 repair movie.par2", output), 0) << output;
    EXPECT_EQ(ReadFile(folder + "/movie.017"), ReadFile(m_dir / "whole/movie.017"));
}

// A piece changed after the first group is told as such, about the piece: the cut writes no
// recovery data and no log that would vouch for the pieces.
TEST_F(RecoveryGroupsTest, APieceChangedBeforeTheNextGroupEndsTheCutWithItsReason) {
    const std::string folder = m_dir / "changed";
    const std::string piece = folder + "/movie.010";
    test_support::ScriptedPrompt prompt({{IDP_PIECE_CHANGED_WHILE_CUT, MB_OK, IDOK, {}, piece}});
    std::atomic<bool> changed{false};
    std::map<std::string, std::string> files;
    {
        // The first volume is written once the first group is done, before the next reads.
        test_support::WriteHook hook([&](std::string_view name) {
            if (name == "movie.vol000+001.par2" && !changed.exchange(true)) {
                std::string bytes = ReadFile(piece);
                bytes[100] ^= 0x20;
                WriteFile(piece, bytes);
            }
            return 0;
        });
        files = CutWithin(folder, kSmall, RunEnd::kFailed);
    }
    EXPECT_TRUE(changed);
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(Exists(folder + "/movie.kpl"));
    EXPECT_TRUE(Exists(piece));
}

// The reading again is work the phase counts: every byte told, none beyond its total.
TEST(RecoveryGroups, TheProgressCountsEveryReadingAgain) {
    for (const std::uint64_t memory : {kSmall, kRecoveryMemory}) {
        SCOPED_TRACE(memory);
        TempDir dir;
        Fed fed(dir, memory);
        CountingProgress progress;
        ASSERT_EQ(fed.feed->Finish(progress), CRecoveryFeed::Outcome::kDone);
        std::vector<std::string> written;
        ASSERT_EQ(fed.feed->Write(dir / "m", progress, written), CRecoveryFeed::Outcome::kDone);
        const std::uint64_t reads = memory == kSmall ? 4 : 1;
        EXPECT_GE(progress.m_nTotal, reads * kPieces * kPiece);
        EXPECT_EQ(progress.m_nDone.load(), progress.m_nTotal);
    }
}

// A stop while a further group reads the pieces, a piece changed since the first read (a
// byte, or its length), or one gone: nothing of the recovery data is left, and the reason is
// the piece's.
TEST(RecoveryGroups, AStopOrAChangedPieceLeavesNoRecoveryData) {
    using Kind = CRecoveryCreator::Problem::Kind;
    const struct {
        const char* label;
        void (*change)(const std::string& piece);
        CRecoveryFeed::Outcome outcome;
        Kind kind;
    } cases[] = {
        {"stopped", nullptr, CRecoveryFeed::Outcome::kStopped, Kind::kStopped},
        {"a byte changed",
         [](const std::string& piece) {
             std::string bytes = ReadFile(piece);
             bytes[bytes.size() / 2] ^= 1;
             WriteFile(piece, bytes);
         },
         CRecoveryFeed::Outcome::kFailed, Kind::kChanged},
        {"shorter",
         [](const std::string& piece) { std::filesystem::resize_file(piece, kPiece - 4); },
         CRecoveryFeed::Outcome::kFailed, Kind::kChanged},
        {"removed", [](const std::string& piece) { std::filesystem::remove(piece); },
         CRecoveryFeed::Outcome::kFailed, Kind::kUnreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        Fed fed(dir, kSmall);
        // Past the first reading and into the second.
        CountingProgress progress(c.change == nullptr ? kPieces * kPiece * 3 / 2 : UINT64_MAX);
        ASSERT_EQ(fed.feed->Finish(progress), CRecoveryFeed::Outcome::kDone);
        if (c.change != nullptr) c.change(fed.pieces[kPieces - 3]);
        std::vector<std::string> written;
        EXPECT_EQ(fed.feed->Write(dir / "m", progress, written), c.outcome);
        EXPECT_TRUE(written.empty());
        EXPECT_EQ(Leftovers(dir.Path()), std::vector<std::string>());
        if (c.change != nullptr) {
            EXPECT_EQ(fed.feed->Problem().kind, c.kind);
            EXPECT_EQ(fed.feed->Problem().path, fed.pieces[kPieces - 3]);
        }
    }
}
