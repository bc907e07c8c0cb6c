/*
 * Builds small recovery sets in temporary directories, damages them, and checks what the reader
 * reports and what a repair writes back. The usual path is MakePieces for random pieces, Protect
 * to run CRecoveryCreator through Plan, AddFile and Write, then Check to load and verify with
 * CRecoveryCheck, and Repair last. Repair follows a Load and a Verify on the same CRecoveryCheck
 * object, and a test that repairs twice starts the second time with a fresh one. The par2 tool is
 * used from both sides, reading a set made here and making a set that is repaired here; those
 * tests are skipped where it is not installed. Sizes are chosen so that lost slices and recovery
 * blocks can be counted by hand.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/recovery/recovery_check.h"
#include "engine/recovery/recovery_creator.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using test_support::Exists;
using test_support::HavePar2;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// Worker threads given to the creator, to Verify and to Repair; more than one, so the tests run
// the threaded paths.
constexpr unsigned kThreads = 3;

// The exit status of a shell command run in folder; its output goes to output. par2 runs on
// one thread: its OpenMP threads spin, and on a loaded machine take minutes for a small set.
int Shell(const std::string& folder, const std::string& command, std::string& output) {
    // The output file lies in the folder under test, so it has to be gone again before the call
    // returns. The folder is put between single quotes and must not contain one itself.
    const std::string out = folder + "/.shell-out";
    const int status =
        std::system(("cd '" + folder + "' && " + command + " >'" + out + "' 2>&1").c_str());
    output = ReadFile(out);
    unlink(out.c_str());
    // A command ended by a signal gives -1, which can't be taken for the success that callers
    // compare with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Pieces m.000... of the given sizes, random bytes: no slice of one is found in another.
std::vector<std::string> MakePieces(const TempDir& dir, const std::vector<std::size_t>& sizes) {
    // The fixed seed gives the same bytes on every run, and one generator serves all the pieces,
    // so two pieces of equal size still differ.
    std::mt19937 random(11);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Gives three digits for up to ten pieces (m.000 to m.009). A test below also reads the
        // piece's number back from the last character, which holds for a single digit only.
        names.push_back("m.00" + std::to_string(i));
        std::string bytes(sizes[i], '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        WriteFile(dir / names.back(), bytes);
    }
    return names;
}

// m.par2 and its volumes for the pieces, one block per volume; the files written.
std::vector<std::string> Protect(const TempDir& dir, const std::vector<std::string>& names,
                                 std::uint64_t sliceSize, std::size_t blocks,
                                 bool withIndex = false) {
    std::vector<CRecoveryCreator::Planned> plans(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The first argument is where the bytes lie, the second the name the index records for
        // them. The place in plans is the number AddFile is later given for the same piece.
        EXPECT_TRUE(CRecoveryCreator::Plan(dir / names[i], names[i], plans[i]));
    }
    CRecoveryCreator creator(plans, sliceSize, blocks, kThreads);
    // Out of order, as pieces may be written.
    for (std::size_t i = names.size(); i-- > 0;) EXPECT_TRUE(creator.AddFile(i, dir / names[i]));
    std::vector<std::string> written;
    // With one block per volume, blocks is also the number of volumes. The tests that damage or
    // delete m.par2 and go on with the volumes pass withIndex as true.
    EXPECT_TRUE(creator.Write(dir / "m", 1, withIndex, written));
    return written;
}

// A check together with a copy of its report. The copy is taken right after Verify, so what Repair
// adds later has to be read through check.GetReport().
struct Loaded {
    CRecoveryCheck check;
    CRecoveryCheck::Report report;
};

// Fills an argument instead of returning a value because ASSERT_EQ needs a void function. A failed
// load leaves Check alone, not the calling test, and the report then stays as it was constructed.
void Check(const TempDir& dir, Loaded& loaded) {
    ASSERT_EQ(loaded.check.Load(dir / "m.par2"), CRecoveryCheck::LoadResult::kRead);
    loaded.report = loaded.check.Verify(kThreads);
}

// The report of the file of this name (the index lists files in the order of their ids).
const CRecoveryCheck::FileReport& Of(const CRecoveryCheck::Report& report,
                                     const std::string& name) {
    const auto found =
        std::find_if(report.files.begin(), report.files.end(),
                     [&name](const CRecoveryCheck::FileReport& file) { return file.name == name; });
    EXPECT_NE(found, report.files.end()) << name;
    // An unknown name is already a failed expectation; the first file is returned so that the
    // reference stays valid. The report must list at least one file.
    return found != report.files.end() ? *found : report.files.front();
}

// Changes one bit and keeps the length, so the damage shows in the contents alone. The position
// must lie within the file.
void Flip(const std::string& path, std::size_t at) {
    std::string bytes = ReadFile(path);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x40);
    WriteFile(path, bytes);
}

}  // namespace

TEST(RecoveryTest, Par2ReadsASmallSetAndRepairsIt) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed (scripts/install-deps installs it)";
    TempDir dir;
    // In slices of 1500 bytes the pieces take 2 + 2 + 1 = 5 data blocks, the number par2 is
    // expected to print. Two recovery blocks, one to a volume, and the index make three files.
    const std::vector<std::string> names = MakePieces(dir, {3000, 3000, 1234});
    const std::vector<std::string> written = Protect(dir, names, 1500, 2);
    ASSERT_EQ(written.size(), 3U);
    EXPECT_EQ(written[1], dir / "m.vol000+01.par2");
    EXPECT_EQ(written[2], dir / "m.vol001+01.par2");
    std::string output;
    ASSERT_EQ(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 verify m.par2", output), 0) << output;
    EXPECT_NE(output.find("There are 3 recoverable files"), std::string::npos) << output;
    EXPECT_NE(output.find("The block size used was 1500 bytes"), std::string::npos) << output;
    EXPECT_NE(output.find("There are a total of 5 data blocks"), std::string::npos) << output;
    EXPECT_NE(output.find("All files are correct"), std::string::npos) << output;

    // Both recovery blocks needed: the last, short piece lost and a slice of the first flipped.
    const std::string first = ReadFile(dir / names[0]);
    const std::string last = ReadFile(dir / names[2]);
    // The 1234-byte piece is one slice and byte 10 lies in the first slice of m.000: two slices
    // lost against two blocks, so the repair succeeds only if both blocks are right.
    unlink((dir / names[2]).c_str());
    Flip(dir / names[0], 10);
    // Any failure gives a status other than 0, so the line looked for next shows that par2 did
    // read the set and found both blocks.
    EXPECT_NE(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 verify m.par2", output), 0);
    EXPECT_NE(output.find("You have 2 recovery blocks available"), std::string::npos) << output;
    ASSERT_EQ(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 repair m.par2", output), 0) << output;
    EXPECT_EQ(ReadFile(dir / names[0]), first);
    EXPECT_EQ(ReadFile(dir / names[2]), last);
}

// Goes through the 5 single losses and 10 pairs among five pieces. All of them share one
// directory: each pass ends with the set repaired and verified, which is the whole set the next
// pass needs.
TEST(RecoveryTest, EveryLossOfUpToTwoPiecesOfFiveIsRebuilt) {
    TempDir dir;
    const std::vector<std::size_t> sizes = {4000, 4000, 4000, 4000, 2222};
    const std::vector<std::string> names = MakePieces(dir, sizes);
    std::vector<std::string> bytes;
    for (const std::string& name : names) bytes.push_back(ReadFile(dir / name));
    // Two slices a piece: two lost pieces take four blocks.
    Protect(dir, names, CRecoveryCreator::ChooseSliceSize({4000, 2222}, 4000), 4);
    // Bit i of the mask stands for piece i. Mask 0 is left out because the report must not be
    // whole after the damage.
    for (unsigned mask = 1; mask < 32; ++mask) {
        if (__builtin_popcount(mask) > 2) continue;
        SCOPED_TRACE("lost pieces mask " + std::to_string(mask));
        // Lost one way or another: deleted, cut short or grown, or a byte changed.
        for (std::size_t i = 0; i < names.size(); ++i) {
            if ((mask & (1U << i)) == 0) continue;
            // Adding i gives the two pieces of a pair different damage in many cases. With mask 3,
            // piece 0 gets 3 % 4 = 3, a changed byte, and piece 1 gets 4 % 4 = 0, deletion.
            switch ((mask + i) % 4) {
                case 0:
                    unlink((dir / names[i]).c_str());
                    break;
                case 1:
                    WriteFile(dir / names[i], bytes[i].substr(0, 1000));
                    break;
                case 2:
                    // All the original bytes are still in place here, yet the piece must not be
                    // reported as kOk: its length counts too.
                    WriteFile(dir / names[i], bytes[i] + "tail");
                    break;
                default:
                    // The last byte of the piece; in the 2222-byte piece it lies in a slice that
                    // the file does not fill.
                    Flip(dir / names[i], sizes[i] - 1);
                    break;
            }
        }
        Loaded loaded;
        Check(dir, loaded);
        ASSERT_FALSE(loaded.report.Whole());
        for (const CRecoveryCheck::FileReport& file : loaded.report.files) {
            // The report is not in the order of names, so the piece's number is taken from the
            // last digit of its name.
            const std::size_t i = static_cast<std::size_t>(file.name.back() - '0');
            EXPECT_EQ(file.state == CRecoveryCheck::FileState::kOk, (mask & (1U << i)) == 0)
                << file.name;
        }
        EXPECT_EQ(loaded.report.recoveryBlocks, 4U);
        std::string error;
        ASSERT_TRUE(loaded.check.Repair(kThreads, error)) << error;
        for (std::size_t i = 0; i < names.size(); ++i)
            ASSERT_EQ(ReadFile(dir / names[i]), bytes[i]);
        Loaded again;
        Check(dir, again);
        EXPECT_TRUE(again.report.Whole());
    }
}

TEST(RecoveryTest, ADamagedVolumeIsNotUsedAndTheShortfallIsCounted) {
    TempDir dir;
    const std::vector<std::string> names = MakePieces(dir, {2048, 2048, 2048});
    // Two slices a piece and three volumes of one block. The list of written files starts with the
    // index, so written[2] is the second volume.
    const std::vector<std::string> written = Protect(dir, names, 1024, 3, true);
    const std::string lost = ReadFile(dir / names[1]);
    unlink((dir / names[1]).c_str());
    // A byte of the second volume's recovery data, and the index itself: its copies in the
    // volumes stand in for it.
    const std::string volume = ReadFile(written[2]);
    Flip(written[2], volume.size() - 100);
    Flip(dir / "m.par2", 70);
    Loaded loaded;
    Check(dir, loaded);
    // Three blocks less the damaged one leave two, just enough for the two slices of the deleted
    // piece.
    EXPECT_EQ(loaded.report.recoveryBlocks, 2U);
    EXPECT_EQ(loaded.report.missingSlices, 2U);
    EXPECT_TRUE(loaded.report.Repairable());
    std::string error;
    ASSERT_TRUE(loaded.check.Repair(kThreads, error)) << error;
    EXPECT_EQ(ReadFile(dir / names[1]), lost);

    // Two pieces lost (four slices) with two intact blocks: two more needed, nothing written.
    unlink((dir / names[0]).c_str());
    // The repair above had brought this piece back, so it is deleted again. Four slices are now
    // missing against two blocks, hence the 2 that Needed() must give.
    unlink((dir / names[1]).c_str());
    Loaded short_;
    Check(dir, short_);
    EXPECT_FALSE(short_.report.Repairable());
    EXPECT_EQ(short_.report.Needed(), 2U);
    EXPECT_FALSE(short_.check.Repair(kThreads, error));
    EXPECT_FALSE(Exists(dir / names[0]));
    EXPECT_FALSE(Exists(dir / names[1]));
}

TEST(RecoveryTest, ASetMadeByPar2IsRepaired) {
    if (!HavePar2()) GTEST_SKIP() << "par2 is not installed (scripts/install-deps installs it)";
    TempDir dir;
    const std::vector<std::string> names = MakePieces(dir, {5000, 5000, 5000, 5000, 321});
    std::string output;
    // Slices of 1000 bytes and six recovery blocks in three volumes, so here a volume holds more
    // than the one block that Protect puts in each.
    ASSERT_EQ(
        Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 create -q -s1000 -c6 -n3 m.par2 m.00*", output),
        0)
        << output;
    std::vector<std::string> bytes;
    for (const std::string& name : names) bytes.push_back(ReadFile(dir / name));
    // The 5000-byte piece is five slices and the 321-byte piece one: six missing, which uses up
    // all six blocks.
    unlink((dir / names[3]).c_str());
    Flip(dir / names[4], 5);
    Loaded loaded;
    Check(dir, loaded);
    EXPECT_EQ(loaded.check.Index().m_nSliceSize, 1000U);
    EXPECT_EQ(loaded.report.recoveryBlocks, 6U);
    EXPECT_EQ(loaded.report.missingSlices, 6U);
    std::string error;
    ASSERT_TRUE(loaded.check.Repair(kThreads, error)) << error;
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ReadFile(dir / names[i]), bytes[i]);
    // par2 has to agree with the repair of its own set, beyond the comparison of bytes above.
    EXPECT_EQ(Shell(dir.Path(), "OMP_NUM_THREADS=1 par2 verify m.par2", output), 0) << output;
}

TEST(RecoveryTest, ARepairKeepsTheBytesItReplacesUnderAFreeBackupName) {
    TempDir dir;
    const std::vector<std::string> names = MakePieces(dir, {3000, 3000, 1234});
    Protect(dir, names, 1500, 2);
    const std::string right = ReadFile(dir / names[1]);
    Flip(dir / names[1], 100);
    const std::string damaged = ReadFile(dir / names[1]);
    // Takes the first backup name, so the repair has to go on to .2 and leave this file alone.
    WriteFile(dir / (names[1] + ".1"), "an earlier backup");
    Loaded loaded;
    Check(dir, loaded);
    std::string error;
    ASSERT_TRUE(loaded.check.Repair(kThreads, error)) << error;
    EXPECT_EQ(ReadFile(dir / names[1]), right);
    // Asked of the check itself, because loaded.report was copied before the repair chose a backup
    // name.
    EXPECT_EQ(Of(loaded.check.GetReport(), names[1]).backup, dir / (names[1] + ".2"));
    EXPECT_EQ(ReadFile(dir / (names[1] + ".2")), damaged);
    EXPECT_EQ(ReadFile(dir / (names[1] + ".1")), "an earlier backup");
    // A piece that was missing has nothing to keep.
    unlink((dir / names[2]).c_str());
    Loaded again;
    Check(dir, again);
    ASSERT_TRUE(again.check.Repair(kThreads, error)) << error;
    EXPECT_TRUE(Of(again.check.GetReport(), names[2]).backup.empty());
    EXPECT_FALSE(Exists(dir / (names[2] + ".1")));
}

// A set whose index names the user's files among its own (valid packets, right digests): the
// repair rebuilds its pieces and writes nothing else, whatever the index says.
TEST(RecoveryTest, ARepairWritesOnlyTheSetsPieces) {
    TempDir dir;
    const std::vector<std::string> pieces = MakePieces(dir, {1500, 1500, 1500});
    // The second and third pieces are recorded under names they do not have on disk. Plan and
    // AddFile still read them from their real paths, which makes the index consistent in itself.
    const std::vector<std::string> named = {pieces[0], ".bashrc", "m.kpl"};
    std::vector<CRecoveryCreator::Planned> plans(3);
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(CRecoveryCreator::Plan(dir / pieces[i], named[i], plans[i]));
    }
    // Each piece is one slice of 1500 bytes, so three blocks cover the set even when none of the
    // three named files holds the bytes the index describes.
    CRecoveryCreator creator(plans, 1500, 3, kThreads);
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(creator.AddFile(i, dir / pieces[i]));
    std::vector<std::string> written;
    ASSERT_TRUE(creator.Write(dir / "m", 1, false, written));
    const std::string piece = ReadFile(dir / pieces[0]);
    unlink((dir / pieces[0]).c_str());
    WriteFile(dir / ".bashrc", "the user's own");
    WriteFile(dir / "m.kpl", "a log");

    // Named by the log: its pieces are not what the index describes, so it is not used.
    Loaded logged;
    Check(dir, logged);
    // UsePieces answers with a reason when the given pieces do not match the index and with an
    // empty string when they do. After a refusal Repair must fail and write nothing.
    EXPECT_NE(logged.check.UsePieces(pieces), "");
    std::string error;
    EXPECT_FALSE(logged.check.Repair(kThreads, error));
    EXPECT_FALSE(Exists(dir / pieces[0]));

    // The index alone: its numbered pieces only.
    Loaded loaded;
    Check(dir, loaded);
    const CRecoveryCheck::Report& report = loaded.report;
    EXPECT_FALSE(Of(report, pieces[0]).foreign);
    EXPECT_TRUE(Of(report, ".bashrc").foreign && Of(report, "m.kpl").foreign);
    ASSERT_TRUE(loaded.check.Repair(kThreads, error)) << error;
    EXPECT_EQ(ReadFile(dir / pieces[0]), piece);
    EXPECT_EQ(ReadFile(dir / ".bashrc"), "the user's own");
    EXPECT_EQ(ReadFile(dir / "m.kpl"), "a log");
    // A backup would mean that the repair had replaced the file, so its absence is checked as well
    // as the contents.
    EXPECT_FALSE(Exists(dir / ".bashrc.1") || Exists(dir / "m.kpl.1"));
}

TEST(RecoveryTest, APieceThatIsThereButCannotBeReadIsNeverRebuilt) {
    TempDir dir;
    const std::vector<std::string> names = MakePieces(dir, {3000, 3000});
    // Four blocks for a piece of two slices: the refusal below can't come from a shortage of
    // blocks.
    Protect(dir, names, 1500, 4);
    unlink((dir / names[0]).c_str());
    // A directory in the piece's place exists but can't be read as a file; reading it fails with
    // EISDIR, whatever the rights of the user running the test.
    ASSERT_EQ(mkdir((dir / names[0]).c_str(), 0755), 0);
    Loaded loaded;
    Check(dir, loaded);
    EXPECT_EQ(Of(loaded.report, names[0]).state, CRecoveryCheck::FileState::kUnreadable);
    EXPECT_EQ(Of(loaded.report, names[0]).error, EISDIR);
    EXPECT_FALSE(loaded.report.Repairable());
    std::string error;
    EXPECT_FALSE(loaded.check.Repair(kThreads, error));
    EXPECT_NE(error.find(names[0]), std::string::npos) << error;
}

TEST(RecoveryTest, WithoutTheIndexAnyVolumeStandsForIt) {
    TempDir dir;
    const std::vector<std::string> names = MakePieces(dir, {3000, 3000, 1234});
    Protect(dir, names, 1500, 3, true);
    const std::string lost = ReadFile(dir / names[1]);
    unlink((dir / "m.par2").c_str());
    unlink((dir / names[1]).c_str());
    EXPECT_EQ(CRecoveryCheck::IndexFor(dir / "m.kpl"), dir / "m.vol000+01.par2");
    // Whichever volume is named, the set is the same: every volume's blocks count.
    for (const char* volume : {"m.vol000+01.par2", "m.vol002+01.par2"}) {
        SCOPED_TRACE(volume);
        CRecoveryCheck check;
        ASSERT_EQ(check.Load(dir / volume), CRecoveryCheck::LoadResult::kRead);
        EXPECT_EQ(check.SetName(), "m");
        EXPECT_EQ(check.Verify(kThreads).recoveryBlocks, 3U);
    }
    // Leaves two volumes and so two blocks, exactly the two slices of the deleted piece. IndexFor
    // now has to find another volume.
    unlink((dir / "m.vol000+01.par2").c_str());
    CRecoveryCheck check;
    ASSERT_EQ(check.Load(CRecoveryCheck::IndexFor(dir / "m.kpl")),
              CRecoveryCheck::LoadResult::kRead);
    EXPECT_EQ(check.UsePieces(names), "");
    check.Verify(kThreads);
    std::string error;
    ASSERT_TRUE(check.Repair(kThreads, error)) << error;
    EXPECT_EQ(ReadFile(dir / names[1]), lost);
}

namespace {

// Stops the phase once it has done some of its bytes.
class CStopAfter : public CRunProgress {
public:
    // Bytes are counted from the start of the given phase. With 1, the phase is stopped as soon as
    // it has told any work.
    CStopAfter(Phase phase, std::uint64_t bytes) : m_phase(phase), m_bytes(bytes) {}
    // Other phases switch the counting off, so they run to their end and the stop falls in the
    // phase under test. The count is not set back when a phase begins.
    void BeginPhase(Phase phase, std::uint64_t) override { m_in = phase == m_phase; }
    void AddBytes(std::uint64_t bytes) override {
        if (m_in) m_done += bytes;
    }
    bool Stopped() const override { return m_in && m_done >= m_bytes; }

private:
    Phase m_phase;
    std::uint64_t m_bytes;
    // Atomic, as the phase's bytes may be told and Stopped asked from several worker threads at
    // once; the two members above are set in the constructor and then only read.
    std::atomic<bool> m_in{false};
    std::atomic<std::uint64_t> m_done{0};
};

// Takes in names that begin with a dot, so a temporary left behind shows up. Sorted because a
// directory is read in no fixed order, and two listings are compared.
std::vector<std::string> Listing(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(RecoveryTest, AStoppedCheckOrRepairLeavesNothingHalfWritten) {
    TempDir dir;
    const std::vector<std::string> names = MakePieces(dir, {40000, 40000, 40000, 4000});
    // Slices of 4000 bytes: the deleted piece is ten and the flipped byte costs one more, 11
    // missing against 12 blocks. The set can be repaired, so only the stop keeps it from
    // happening.
    Protect(dir, names, 4000, 12);
    unlink((dir / names[1]).c_str());
    Flip(dir / names[2], 5);
    const std::string damaged = ReadFile(dir / names[2]);
    // Taken once for all the passes, since each stopped pass must leave the directory as it found
    // it.
    const std::vector<std::string> before = Listing(dir);
    // In the check, in the sums, and while the rebuilt pieces are written.
    for (const auto& [phase, after] : {std::pair{CRunProgress::Phase::kChecking, 1},
                                       std::pair{CRunProgress::Phase::kRebuilding, 1},
                                       std::pair{CRunProgress::Phase::kRebuilding, 60000}}) {
        SCOPED_TRACE(after);
        CStopAfter stop(phase, after);
        CRecoveryCheck check;
        ASSERT_EQ(check.Load(dir / "m.par2", &stop), CRecoveryCheck::LoadResult::kRead);
        const CRecoveryCheck::Report& report = check.Verify(kThreads, &stop);
        if (phase == CRunProgress::Phase::kChecking) {
            EXPECT_TRUE(report.stopped);
            EXPECT_FALSE(report.Repairable());
            // A check that was stopped has no full report to repair from, so this pass ends here.
            continue;
        }
        ASSERT_TRUE(report.Repairable());
        std::string error;
        EXPECT_FALSE(check.Repair(kThreads, error, &stop));
        EXPECT_EQ(error, "stopped");
        // Equal listings rule out a temporary, a backup and the deleted piece alike; the damaged
        // piece is compared by its bytes, as its name would be there in any case.
        EXPECT_EQ(Listing(dir), before);
        EXPECT_EQ(ReadFile(dir / names[2]), damaged);
    }
}

TEST(RecoveryTest, TheTemporaryOfAKilledRepairIsRemovedNextTime) {
    TempDir dir;
    const std::vector<std::string> names = MakePieces(dir, {3000, 3000});
    Protect(dir, names, 1500, 2);
    // No process has this id (above the kernel's pid limit); this one has the test's own.
    const std::string stale = "." + names[0] + ".99999999-0";
    // The names are built as a dot, the piece, the id of the process and a counter, as in
    // .m.000.99999999-0. The process id tells whether the file's owner may still be at work.
    const std::string live = "." + names[0] + "." + std::to_string(getpid()) + "-0";
    WriteFile(dir / stale, "half");
    WriteFile(dir / live, "under way");
    Loaded loaded;
    Check(dir, loaded);
    // No repair is run and the pieces are whole: loading and verifying alone clear the stale file.
    // The other belongs to a running process and must stay.
    EXPECT_FALSE(Exists(dir / stale));
    EXPECT_TRUE(Exists(dir / live));
}

// A slice far beyond the set's files would only be padding to hash for every one of them.
TEST(RecoveryTest, ASliceLargerThanItsFilesCanNeedMakesTheSetUnusable) {
    TempDir dir;
    const std::vector<std::string> names = MakePieces(dir, {300, 300});
    // 4 MiB is 4194304 bytes, the number expected in the message, against pieces of 300 bytes. The
    // creator accepts such a slice; it is the load that refuses it.
    Protect(dir, names, std::uint64_t{4} << 20, 1);
    CRecoveryCheck check;
    EXPECT_EQ(check.Load(dir / "m.par2"), CRecoveryCheck::LoadResult::kUnusable);
    EXPECT_NE(check.Problem().English().find("block size (4194304 bytes)"), std::string::npos)
        << check.Problem().English();
    // As par2 may be told for small files: a slice of 1 MiB is theirs to choose.
    TempDir other;
    const std::vector<std::string> small = MakePieces(other, {300, 300});
    Protect(other, small, std::uint64_t{1} << 20, 1);
    Loaded loaded;
    Check(other, loaded);
    EXPECT_TRUE(loaded.report.Whole());
}
