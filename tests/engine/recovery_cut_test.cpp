#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/archive/path_rules.h"
#include "engine/jobs/cut_file.h"
#include "engine/recovery/par2_index.h"
#include "engine/recovery/par2_packet.h"
#include "engine/recovery/recovery_creator.h"
#include "engine/recovery/region_combiner.h"
#include "engine/recovery/run_progress.h"
#include "platform/prompt.h"
#include "platform/termination.h"
#include "res/resource.h"
#include "tests/support/file_util.h"
#include "tests/support/job_test.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/write_hook.h"

using engine::PieceExtension;
using test_support::Exists;
using test_support::HavePar2;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::ScriptedPrompt;
using test_support::WriteFile;

namespace {

class RecoveryCutTest : public test_support::JobTest {
protected:
    // The names in the test's folder.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::string> Named(std::string_view part) const {
        std::vector<std::string> names;
        for (const std::string& name : Names()) {
            if (name.find(part) != std::string::npos) names.push_back(name);
        }
        return names;
    }

    // movie.avi of bytes cut with settings; the run's end.
    RunEnd Cut(const std::string& bytes, const CutSettings& settings) {
        WriteFile(m_dir / "movie.avi", bytes);
        CCutFile job(m_dir / "movie.avi", settings);
        job.Cut();
        return job.GetRunEnd();
    }
};

bool SameIndex(const CPar2Index& a, const CPar2Index& b) {
    if (a.m_setId != b.m_setId || a.m_nSliceSize != b.m_nSliceSize ||
        a.m_files.size() != b.m_files.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.m_files.size(); ++i) {
        const CPar2Index::File& x = a.m_files[i];
        const CPar2Index::File& y = b.m_files[i];
        if (x.id != y.id || x.md5 != y.md5 || x.md5Head != y.md5Head || x.length != y.length ||
            x.name != y.name || x.slices != y.slices) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Without movie.par2, and without any one volume more, the volumes left still hold the whole
// index: each volume a share of it, every packet in at least two. The copies stay within about
// log2 of the volumes' number times the index beside the blocks.
TEST_F(RecoveryCutTest, EveryVolumeStandsInForTheIndex) {
    const struct {
        const char* label;
        std::uint32_t cutSize;
        std::size_t pieces;
        unsigned percent;
        bool wholeIndexEach;
    } cases[] = {
        {"500 pieces of 4 KiB", 4096, 500, 20, false},
        {"9 pieces of 1.44 MB", 1457152, 9, 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const std::string& name : Names()) std::filesystem::remove(m_dir / name);
        CutSettings settings;
        settings.cutSize = c.cutSize;
        settings.recoveryPercent = c.percent;
        ASSERT_EQ(Cut(RandomBytes(c.cutSize * c.pieces - 100, 3), settings), RunEnd::kCompleted);

        std::vector<CPar2Packet::Found> indexPackets;
        ASSERT_TRUE(CPar2Packet::Scan(m_dir / "movie.par2", indexPackets));
        CPar2Index index;
        ASSERT_TRUE(index.Read(indexPackets));
        ASSERT_EQ(index.m_files.size(), c.pieces);
        const std::uint64_t indexSize = ReadFile(m_dir / "movie.par2").size();

        std::vector<std::vector<CPar2Packet::Found>> volumes;
        std::uint64_t copies = 0;
        for (const std::string& name : Named(".vol")) {
            volumes.emplace_back();
            ASSERT_TRUE(CPar2Packet::Scan(m_dir / name, volumes.back()));
            CPar2Index alone;
            EXPECT_EQ(alone.Read(volumes.back()), c.wholeIndexEach) << name;
            for (const CPar2Packet::Found& packet : volumes.back()) {
                if (packet.type != CPar2Packet::kRecoverySlice) copies += packet.bodyLength + 64;
            }
        }
        ASSERT_GE(volumes.size(), 2U);
        EXPECT_LE(copies, std::bit_width(volumes.size()) * indexSize + volumes.size() * 100);

        for (std::size_t lost = 0; lost < volumes.size(); ++lost) {
            std::vector<CPar2Packet::Found> left;
            for (std::size_t v = 0; v < volumes.size(); ++v) {
                if (v != lost) left.insert(left.end(), volumes[v].begin(), volumes[v].end());
            }
            CPar2Index read;
            ASSERT_TRUE(read.Read(left)) << "volume " << lost << " lost";
            ASSERT_TRUE(SameIndex(read, index)) << "volume " << lost << " lost";
        }

        if (!HavePar2()) continue;
        // par2 finds the set from a volume's name, without the index or another volume.
        std::filesystem::remove(m_dir / "movie.par2");
        const std::vector<std::string> names = Named(".vol");
        std::filesystem::remove(m_dir / names[1]);
        std::filesystem::remove(m_dir / "movie.000");
        const std::string command = "cd '" + m_dir.Path() + "' && OMP_NUM_THREADS=1 par2 repair '" +
                                    names[2] + "' >par2.txt 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(m_dir / "par2.txt");
        EXPECT_TRUE(Exists(m_dir / "movie.000"));
    }
}

// Cancel or termination while the volumes are written, or a volume that cannot be written:
// the pieces stay whole, and neither a volume, the index, a temporary nor a log is left. The
// earlier set's recovery data went with its log all the same.
TEST_F(RecoveryCutTest, AStopOrAFailureWhileTheVolumesAreWrittenLeavesNoneOfThem) {
    const std::string bytes = RandomBytes(20000, 5);
    CutSettings settings;
    settings.cutSize = 4000;
    settings.recoveryPercent = 20;
    const struct {
        const char* label;
        int error;  // for the write of the second volume; 0: a stop there
        bool terminate;
        RunEnd end;
    } cases[] = {
        {"cancel", 0, false, RunEnd::kCancelled},
        {"termination", 0, true, RunEnd::kTerminated},
        {"a full disk", ENOSPC, false, RunEnd::kFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const std::string& name : Names()) std::filesystem::remove(m_dir / name);
        ASSERT_EQ(Cut(RandomBytes(20000, 1), settings), RunEnd::kCompleted);
        ASSERT_TRUE(Exists(m_dir / "movie.vol001+01.par2"));
        std::atomic<CModalDialog*> dialog = nullptr;
        std::atomic<bool> phaseBegun = false;
        m_onCommand = [&](CModalDialog& shown, unsigned id) {
            dialog = &shown;
            if (id == ID_PROGRESS_PHASE) phaseBegun = true;
        };
        std::vector<test_support::PromptStep> steps;
        for (int i = 0; i < 5; ++i) {
            steps.push_back({IDP_OVERWRITE, MB_YESNO | MB_ICONEXCLAMATION, IDYES});
        }
        if (c.error != 0) steps.push_back({IDP_CANNOT_WRITE_RECOVERY, MB_OK, IDOK});
        ScriptedPrompt prompt(steps);
        {
            test_support::WriteHook hook([&](std::string_view name) {
                if (name != "movie.vol001+01.par2") return 0;
                if (c.error != 0) return c.error;
                if (c.terminate) {
                    platform::RequestTermination();
                } else {
                    // Shown by now: the phase was posted before the first volume.
                    while (dialog == nullptr) std::this_thread::yield();
                    dialog.load()->OnCommand(IDCANCEL);
                }
                return 0;
            });
            EXPECT_EQ(Cut(bytes, settings), c.end);
        }
        platform::ClearTermination();
        m_onCommand = {};
        EXPECT_TRUE(phaseBegun);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(ReadFile(m_dir / ("movie" + PieceExtension(i))),
                      bytes.substr(static_cast<std::size_t>(i) * 4000, 4000));
        }
        // A full disk leaves the whole pieces their log; a stop leaves them as they are.
        std::vector<std::string> names{"movie.000", "movie.001", "movie.002",
                                       "movie.003", "movie.004", "movie.avi"};
        if (c.error != 0) names.emplace_back("movie.kpl");
        EXPECT_EQ(Names(), names);
    }
}

// The combiner's wait tells the bytes of the inputs combined and ends at a stop, as a cut and a
// repair use it: every waiting call returns, and no block is handed out after.
TEST(RegionCombiner, AWaitWithProgressTellsTheBytesAndEndsAtAStop) {
    struct Progress : CRunProgress {
        void AddBytes(std::uint64_t bytes) override { told += bytes; }
        bool Stopped() const override { return stop; }
        std::atomic<std::uint64_t> told{0};
        std::atomic<bool> stop{false};
    };
    constexpr std::size_t kBlock = 4096;
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "to the end");
        CRegionCombiner combiner(3, kBlock, 2);
        Progress progress;
        for (int i = 0; i < 40; ++i) {
            CRegionCombiner::Block block = combiner.TakeBlock();
            ASSERT_TRUE(block);
            block[0] = static_cast<unsigned char>(i + 1);
            combiner.Add(std::move(block), {1, 2, 3});
        }
        progress.stop = stop;
        EXPECT_EQ(combiner.Finish(progress), !stop);
        if (stop) {
            EXPECT_TRUE(combiner.Stopped());
            EXPECT_FALSE(combiner.TakeBlock());
            continue;
        }
        EXPECT_EQ(combiner.InputsDone(), 40U);
        EXPECT_LE(progress.told.load(), 40 * kBlock);
        unsigned char sum = 0;
        for (int i = 0; i < 40; ++i) sum ^= static_cast<unsigned char>(i + 1);
        EXPECT_EQ(combiner.Output(0)[0], sum);
    }
}
