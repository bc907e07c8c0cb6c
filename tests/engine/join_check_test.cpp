/*
 * Damages pieces of a cut file and pins down what a join does about them: rebuild and join again,
 * join as they are, or fail. The fixture's tests run in a fixed order. Cut makes the set and its
 * recovery data or checksums, the test then alters pieces on disk, and Join replays the log with
 * scripted answers. What the job reports is compared with the target and the piece files. The last
 * test leaves the jobs out and feeds pieces straight to the checker.
 */
#include "engine/jobs/join_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/archive/archive.h"
#include "engine/checksums/checksum_file.h"
#include "engine/checksums/sha256.h"
#include "engine/jobs/append_file.h"
#include "engine/jobs/cut_file.h"
#include "engine/jobs/join_repair.h"
#include "engine/recovery/recovery_creator.h"
#include "platform/file.h"
#include "res/resource.h"
#include "tests/support/file_util.h"
#include "tests/support/job_test.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_dir.h"

using test_support::PromptStep;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::ScriptedPrompt;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// The offer to rebuild goes with this style; damage that cannot be rebuilt is reported with
// kStopped, which leaves only OK to answer.
constexpr platform::PromptStyle kOffer = MB_REPAIRJOIN | MB_ICONQUESTION;
constexpr platform::PromptStyle kStopped = MB_OK | MB_ICONEXCLAMATION;

// Inverts all eight bits of one byte, so the content is sure to differ while the length stays the
// same; a check of lengths alone would miss it. The offset must lie inside the file.
void Flip(const std::string& path, std::size_t at) {
    std::string bytes = ReadFile(path);
    bytes[at] = static_cast<char>(bytes[at] ^ 0xff);
    WriteFile(path, bytes);
}

// Holds for one digit only: 3 gives m.003, but 10 would give m.0010. The eight pieces of Cut stay
// within that.
std::string Piece(int n) {
    return "m.00" + std::to_string(n);
}

CSha256::Digest Sha256(const std::string& bytes) {
    CSha256 sha;
    sha.Update(bytes.data(), bytes.size());
    return sha.Final();
}

// Each Cut moves the fixture to a new folder and Path follows it, so one test can run several
// cases without their pieces, logs or targets mixing.
class JoinCheckTest : public test_support::JobTest {
protected:
    // In a folder of its own, m.bin of 30000 random bytes cut by 4000 into m.000 to m.007 with
    // settings, which add recovery data or a checksum file.
    void Cut(const std::string& name, const std::function<void(CutSettings&)>& settings) {
        m_folder = m_dir / name;
        std::filesystem::create_directory(m_folder);
        m_source = RandomBytes(30000, 7);
        WriteFile(Path("m.bin"), m_source);
        CutSettings cut;
        cut.cutSize = 4000;
        // Called after the size is set and before the job is made, so a case adds its protection
        // to the common cut.
        settings(cut);
        ScriptedPrompt prompt;
        CCutFile job(Path("m.bin"), cut);
        job.Cut();
        ASSERT_EQ(job.GetRunEnd(), RunEnd::kCompleted);
    }

    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

    // A join of m.kpl into the folder "joined", as the window runs one (without the offer
    // before it, which looks only at lengths), the whole hashed as it goes.
    std::unique_ptr<CAppendFile> Join(std::vector<PromptStep> steps) {
        // The job outlives this call so that the tests can ask it for its damage and digest. The
        // prompt lives only as long as the run. EXPECT is used here because ASSERT returns nothing
        // and cannot stand in a function with a result.
        auto job = std::make_unique<CAppendFile>();
        platform::File file;
        EXPECT_EQ(file.OpenForRead(Path("m.kpl")), platform::Error::kNone);
        CArchive ar(file, CArchive::load, Path("m.kpl"));
        job->Serialize(ar);
        job->SetSettings({.writeDir = Path("joined")});
        job->SetHashTarget(true);
        ScriptedPrompt prompt(std::move(steps));
        job->Append();
        return job;
    }

    std::string Joined() const { return ReadFile(Path("joined/m.bin")); }

    // Read from disk at the time of the call, so damage done since the cut is included. A target
    // equal to this was joined from the pieces as they stand, not from m_source. The 8 is 30000 /
    // 4000 rounded up; m.007 holds the remaining 2000 bytes.
    std::string Pieces() const {
        std::string bytes;
        for (int n = 0; n < 8; ++n) bytes += ReadFile(Path(Piece(n)));
        return bytes;
    }

    std::string m_folder;
    std::string m_source;
};

// One whole piece is about 13 percent of the set (4000 of 30000 bytes), well under this share.
void WithRecovery(CutSettings& settings) {
    settings.recoveryPercent = 25;
}

const PromptStep kOverwrite{IDP_OVERWRITE, MB_YESNO | MB_ICONEXCLAMATION, IDYES};

}  // namespace

// The cases cover damage inside a piece, in the very last byte of the set (1999 in the 2000 bytes
// of m.007), and a piece that grew. The four extra bytes in m.000 would shift everything joined
// after it, so putting that piece right alone would not mend the target.
TEST_F(JoinCheckTest, ADamagedPieceIsOfferedRebuiltAndJoinedAgain) {
    const struct {
        const char* folder;
        int piece;
        std::function<void(const std::string&)> damage;
    } cases[] = {
        {"flipped", 3, [](const std::string& path) { Flip(path, 100); }},
        {"last-byte", 7, [](const std::string& path) { Flip(path, 1999); }},
        {"longer", 0, [](const std::string& path) { WriteFile(path, ReadFile(path) + "tail"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Cut(c.folder, WithRecovery);
        // Whole, the set joins without a question.
        std::unique_ptr<CAppendFile> job = Join({});
        EXPECT_EQ(job->GetRunEnd(), RunEnd::kCompleted);
        EXPECT_TRUE(job->GetDamage().pieces.empty());

        const std::string piece = Path(Piece(c.piece));
        const std::string intact = ReadFile(piece);
        c.damage(piece);
        // The order of the steps matters: the overwrite question comes before anything is joined,
        // the repair offer once the damage is found. The offer names the piece without its folder,
        // while GetDamage gives the full path.
        job = Join({kOverwrite, {IDP_OFFER_REPAIR, kOffer, IDYES, {}, Piece(c.piece)}});
        EXPECT_EQ(job->GetRunEnd(), RunEnd::kCompleted);
        EXPECT_TRUE(Joined() == m_source);
        EXPECT_TRUE(ReadFile(piece) == intact);
        EXPECT_EQ(job->GetDamage().pieces, std::vector<std::string>{piece});
        EXPECT_TRUE(job->GetDamage().rebuilt);
        EXPECT_EQ(job->GetDamage().against, Path("m.par2"));
        // The whole is hashed as it stands once the pieces are joined again.
        ASSERT_TRUE(job->GetTargetDigest());
        EXPECT_EQ(*job->GetTargetDigest(), Sha256(m_source));
    }
}

// Answering No is a valid way to finish: the run counts as completed, yet the damage stays on
// record with rebuilt false. Byte 3999 is the last of its piece, so a check that stopped short of
// the end would miss it.
TEST_F(JoinCheckTest, JoinedAsItIsTheTargetHoldsTheDamagedPieces) {
    Cut("as-it-is", WithRecovery);
    Flip(Path(Piece(2)), 5);
    Flip(Path(Piece(5)), 3999);
    const std::unique_ptr<CAppendFile> job =
        Join({{IDP_OFFER_REPAIR, kOffer, IDNO, {}, Piece(2) + "、" + Piece(5)}});
    EXPECT_EQ(job->GetRunEnd(), RunEnd::kCompleted);
    EXPECT_TRUE(Joined() == Pieces());
    EXPECT_EQ(job->GetDamage().pieces, (std::vector<std::string>{Path(Piece(2)), Path(Piece(5))}));
    EXPECT_FALSE(job->GetDamage().rebuilt);
}

// Nothing to rebuild from: only a checksum file, or too few recovery blocks. The run fails,
// naming the pieces, and the target keeps what was joined.
TEST_F(JoinCheckTest, DamageNothingCanRebuildFailsTheRunNamingThePieces) {
    const struct {
        const char* folder;
        std::function<void(CutSettings&)> settings;
        const char* against;
    } cases[] = {
        {"checksum", [](CutSettings& s) { s.checksum = true; }, "m.sha256"},
        {"one-block",
         [](CutSettings& s) {
             // A recovery block replaces one damaged block, and blocks do not span files, so
             // damage in two pieces needs at least two. With both kinds of data present, the
             // expected m.par2 shows that recovery data is preferred to the checksum file.
             s.recoveryBlocks = 1;
             s.checksum = true;
         },
         "m.par2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Cut(c.folder, c.settings);
        Flip(Path(Piece(1)), 0);
        Flip(Path(Piece(4)), 2000);
        const std::unique_ptr<CAppendFile> job =
            Join({{IDP_PIECE_DAMAGED, kStopped, IDOK, {}, Piece(1) + "、" + Piece(4)}});
        EXPECT_EQ(job->GetRunEnd(), RunEnd::kFailed);
        EXPECT_EQ(job->GetDamage().against, Path(c.against));
        EXPECT_EQ(job->GetDamage().pieces.size(), 2U);
        EXPECT_TRUE(Joined() == Pieces());
    }
}

// The check itself, on no thread of its own and on several: only what the set names is
// checked, and only the damaged piece is found.
TEST(JoinCheck, FindsTheDamagedPieceByRecoveryDataOrChecksumFileOnAnyThreads) {
    TempDir dir;
    const std::vector<std::string> names = {"p.000", "p.001", "p.002", "p.003"};
    std::vector<CRecoveryCreator::Planned> plans(names.size());
    CChecksumFile sums;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string bytes = RandomBytes(i == 3 ? 1234 : 5000, static_cast<unsigned>(i));
        WriteFile(dir / names[i], bytes);
        sums.Add(names[i], Sha256(bytes));
        ASSERT_TRUE(CRecoveryCreator::Plan(dir / names[i], names[i], plans[i]));
    }
    {
        CRecoveryCreator creator(plans, 1024, 2, 2);
        for (std::size_t i = 0; i < names.size(); ++i)
            ASSERT_TRUE(creator.AddFile(i, dir / names[i]));
        std::vector<std::string> written;
        ASSERT_TRUE(creator.Write(dir / "p", 1, true, written));
    }
    WriteFile(dir / "other", "not named by the set");
    // Done only after the digests and recovery data were made from the intact bytes; earlier, the
    // damage would count as the correct content.
    Flip(dir / names[2], 4999);
    const std::optional<CPar2Index> index = CJoinRepair::ReadIndex(dir / "p.par2", names);
    ASSERT_TRUE(index);
    for (const unsigned threads : {0U, 1U, 4U}) {
        SCOPED_TRACE(threads);
        for (const bool byIndex : {true, false}) {
            CJoinCheck check(
                [&] {
                    // Just one of index and lines is filled, so each pass has to find the damage
                    // by that source alone.
                    CJoinCheck::Sums read;
                    if (byIndex) read.index = index;
                    if (!byIndex) read.lines = sums.GetLines();
                    read.source = dir / (byIndex ? "p.par2" : "p.sha256");
                    return read;
                },
                threads);
            std::uint64_t at = 0;
            std::size_t i = 0;
            for (const std::string& name :
                 {names[0], names[1], names[2], std::string("other"), names[3]}) {
                platform::File file;
                ASSERT_EQ(file.OpenForRead(dir / name), platform::Error::kNone);
                // Taken before the call because the file is moved into Add and must not be used
                // here afterwards.
                const std::uint64_t length = file.OpenedSize();
                check.Add({i++, at, length}, name, std::move(file), 0);
                at += length;
            }
            CRunProgress progress;
            EXPECT_TRUE(check.Wait(progress));
            EXPECT_EQ(check.ByRecoveryData(), byIndex);
            const std::vector<CJoinCheck::Piece> damaged = check.TakeDamaged();
            ASSERT_EQ(damaged.size(), 1U);
            EXPECT_EQ(damaged[0].index, 2U);
            // Two pieces of 5000 bytes come before p.002. The unnamed file is added after it, so
            // it takes index 3 and offset 15000 without being reported.
            EXPECT_EQ(damaged[0].at, 10000U);
            // Taking the list empties it, so a second call finds nothing.
            EXPECT_TRUE(check.TakeDamaged().empty());
        }
    }
}
