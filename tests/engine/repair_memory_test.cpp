/*
 * Repairs damaged sets under several memory limits and checks that rebuilding in more passes gives
 * the same bytes as rebuilding in one. MakeSet writes the pieces and their recovery blocks, unlink
 * and Flip do the damage, and a check then goes through Load, Verify and Repair in that order,
 * with the limit as Repair's last argument. Where par2 is at hand, its repair of the same damage
 * must agree. A stopped repair must leave the folder as it was, and the plan that splits missing
 * slices into groups is tested alone, without files.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/recovery/recovery_check.h"
#include "engine/recovery/recovery_creator.h"
#include "engine/recovery/slice_solver.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using test_support::HavePar2;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

constexpr unsigned kThreads = 3;
constexpr std::size_t kSlice = 1024;
constexpr std::size_t kBlocks = 16;

// Six pieces of eight slices, the last short, with sixteen recovery blocks: what a repair
// must give back.
std::vector<std::string> MakeSet(const TempDir& dir) {
    // Five pieces of 8192 bytes make 40 slices and the last, of 5000, makes 5 (four full and one
    // of 904 bytes), 45 in all.
    std::vector<std::string> bytes;
    std::vector<CRecoveryCreator::Planned> plans(6);
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const std::string name = "m.00" + std::to_string(i);
        bytes.push_back(RandomBytes(i + 1 < plans.size() ? 8 * kSlice : 5000, 20 + i));
        WriteFile(dir / name, bytes.back());
        EXPECT_TRUE(CRecoveryCreator::Plan(dir / name, name, plans[i]));
    }
    CRecoveryCreator creator(plans, kSlice, kBlocks, kThreads);
    for (std::size_t i = 0; i < plans.size(); ++i) {
        EXPECT_TRUE(creator.AddFile(i, dir / ("m.00" + std::to_string(i))));
    }
    std::vector<std::string> written;
    EXPECT_TRUE(creator.Write(dir / "m", 1, false, written));
    return bytes;
}

// XOR with a nonzero value is sure to change the byte, while a second flip at the same place would
// undo the first. The position must lie inside the file.
void Flip(const std::string& path, std::size_t at) {
    std::string bytes = ReadFile(path);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x21);
    WriteFile(path, bytes);
}

// copy_file throws when the target exists, so the receiving folder must not yet hold files of
// these names.
void CopyFolder(const TempDir& from, const TempDir& to) {
    for (const auto& entry : std::filesystem::directory_iterator(from.Path())) {
        std::filesystem::copy_file(entry.path(), to / entry.path().filename().string());
    }
}

std::vector<std::string> Listing(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so two listings can be compared only once sorted.
    std::sort(names.begin(), names.end());
    return names;
}

struct Damage {
    const char* name;
    std::vector<std::size_t> lost;                           // pieces deleted
    std::vector<std::pair<std::size_t, std::size_t>> flips;  // piece, byte
    // A damaged slice counts once, so the flips of a case fall in different slices. In the last
    // case the lost piece gives 8 and the flips 8 more, such as bytes 0 and 7000 of piece 3 in
    // slices 0 and 6: 16, as many as there are blocks.
    std::size_t missing;                                     // slices
};

// Each case in one pass and in groups of 1, 3 and 8 slices (the last over two files).
const std::vector<Damage> kDamage = {
    {"a whole piece", {2}, {}, 8},
    {"the short last piece and one before it", {4, 5}, {}, 13},
    {"scattered bytes", {}, {{0, 5}, {0, 3000}, {1, 100}, {2, 8191}, {3, 4096}, {5, 4999}}, 6},
    {"as much as the blocks rebuild",
     {1},
     {{0, 1}, {2, 2048}, {3, 0}, {3, 7000}, {4, 1500}, {5, 10}, {5, 1100}, {5, 4000}},
     16},
};
// Three slices is the least that holds a group of one, one slice in flight and one more.
const std::vector<std::uint64_t> kMemory = {kRecoveryMemory, 3 * kSlice, 5 * kSlice, 12 * kSlice};

}  // namespace

TEST(RepairMemoryTest, GroupsRebuildTheSameBytesAsOnePassAndAsPar2) {
    for (const Damage& damage : kDamage) {
        SCOPED_TRACE(damage.name);
        TempDir damaged;
        const std::vector<std::string> bytes = MakeSet(damaged);
        for (const std::size_t piece : damage.lost) {
            unlink((damaged / ("m.00" + std::to_string(piece))).c_str());
        }
        for (const auto& [piece, at] : damage.flips) {
            Flip(damaged / ("m.00" + std::to_string(piece)), at);
        }
        for (const std::uint64_t memory : kMemory) {
            SCOPED_TRACE(memory);
            // A repair changes its folder, so each limit starts from a fresh copy of the same
            // damage.
            TempDir dir;
            CopyFolder(damaged, dir);
            CRecoveryCheck check;
            ASSERT_EQ(check.Load(dir / "m.par2"), CRecoveryCheck::LoadResult::kRead);
            ASSERT_EQ(check.Verify(kThreads).missingSlices, damage.missing);
            std::string error;
            ASSERT_TRUE(check.Repair(kThreads, error, nullptr, memory)) << error;
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                // Comparing inside ASSERT_TRUE keeps the binary contents out of a failure message;
                // the index tells which piece differs.
                ASSERT_TRUE(ReadFile(dir / ("m.00" + std::to_string(i))) == bytes[i]) << i;
            }
        }
        if (!HavePar2()) continue;
        TempDir dir;
        CopyFolder(damaged, dir);
        const std::string command =
            "cd '" + dir.Path() + "' && OMP_NUM_THREADS=1 par2 repair -q m.par2 >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // The shell's status is that of the last command run, so a failed cd fails here as a
        // failed repair does.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            ASSERT_TRUE(ReadFile(dir / ("m.00" + std::to_string(i))) == bytes[i]) << i;
        }
    }
}

namespace {

// Stops the rebuilding once it has counted some of its bytes.
class CStopAfter : public CRunProgress {
public:
    explicit CStopAfter(std::uint64_t bytes) : m_bytes(bytes) {}
    void BeginPhase(Phase phase, std::uint64_t) override { m_in = phase == Phase::kRebuilding; }
    void AddBytes(std::uint64_t bytes) override {
        if (m_in) m_done += bytes;
    }
    // Bytes of other phases are not counted and cannot stop the run. The count is never reset, so
    // each repair needs an object of its own.
    bool Stopped() const override { return m_in && m_done >= m_bytes; }

private:
    std::uint64_t m_bytes;
    // Atomic, so that bytes may be added on one thread while another asks whether to stop.
    std::atomic<bool> m_in{false};
    std::atomic<std::uint64_t> m_done{0};
};

}  // namespace

// A piece of eight slices rebuilt one slice a pass is in its temporary in part from the first
// pass on: a stop in any pass leaves neither that nor a piece put in place.
TEST(RepairMemoryTest, AStopInAnyPassLeavesNothingHalfWritten) {
    TempDir dir;
    MakeSet(dir);
    // The lost piece is 8 slices and the flip below spoils one more: 9 missing, within the 16
    // blocks.
    unlink((dir / "m.001").c_str());
    Flip(dir / "m.003", 10);
    const std::string damaged = ReadFile(dir / "m.003");
    const std::vector<std::string> before = Listing(dir);
    // A pass reads 9 recovery blocks and 36 intact slices; the last one ends in the writing.
    constexpr std::uint64_t kPass = 45 * kSlice;
    // With one slice a pass there are nine passes of 46080 bytes. The stops fall on the first
    // bytes counted, just into the second pass, at the end of the fifth and just past nine full
    // passes.
    for (const std::uint64_t after : {std::uint64_t{1}, kPass + 1, 5 * kPass, 9 * kPass + 1}) {
        SCOPED_TRACE(after);
        CStopAfter stop(after);
        CRecoveryCheck check;
        ASSERT_EQ(check.Load(dir / "m.par2"), CRecoveryCheck::LoadResult::kRead);
        ASSERT_TRUE(check.Verify(kThreads).Repairable());
        std::string error;
        EXPECT_FALSE(check.Repair(kThreads, error, &stop, 3 * kSlice));
        EXPECT_EQ(error, "stopped");
        // The folder is shared by all the rounds, so the next one also relies on the stop having
        // left the files as they were.
        EXPECT_EQ(Listing(dir), before);
        EXPECT_TRUE(ReadFile(dir / "m.003") == damaged);
    }
}

TEST(RepairMemoryTest, APlanHoldsNoMoreBlocksThanTheMemoryHas) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    struct Case {
        std::size_t missing;
        std::size_t slice;
        std::uint64_t memory;
        std::size_t passes;
    };
    // For the limit of 1 << 30, which is 1024 slices of 1 MiB, a group of 1000 leaves 24: 23 in
    // flight and the one more that the bound below counts.
    for (const Case& c : std::vector<Case>{
             {10, kMiB, kRecoveryMemory, 1},
             {100, kMiB, kRecoveryMemory, 1},  // fewer in flight, still one pass
             {1000, kMiB, kRecoveryMemory, 11},
             {1000, kMiB, std::uint64_t{1} << 30, 1},  // 23 in flight
             {3000, 64 * 1024, kRecoveryMemory, 2},
             {5, 200 * kMiB, kRecoveryMemory, 5},  // not even one slice fits: one at a time
         }) {
        SCOPED_TRACE(std::to_string(c.missing) + " of " + std::to_string(c.slice));
        const CSliceSolver::Plan plan = CSliceSolver::PlanFor(c.missing, c.slice, c.memory);
        EXPECT_EQ(plan.Passes(c.missing), c.passes);
        // A group of zero would never finish the missing slices, so both figures stay at least 1
        // even when the memory is too small.
        EXPECT_GE(plan.group, 1U);
        EXPECT_GE(plan.inFlight, 1U);
        // The smallest plan, one and one, already takes (1 + 1 + 1) slices, so the bound can be
        // asked for only from three slices up.
        if (c.memory >= 3 * c.slice) {
            EXPECT_LE((plan.group + plan.inFlight + 1) * c.slice, c.memory);
        }
    }
}
