/*
 * Runs real cuts of small sources in temporary folders and checks what is left on the disk: the
 * pieces, the log, the checksum file, and how the run says it ended. A test writes a source, sets
 * the fixture's settings, makes a job from both and calls Cut, then compares the pieces with
 * slices of the source's bytes. Questions to the user are answered by a script that must be in
 * place before Cut starts, and hooks on writes bring about full disks, other errors and sources
 * that change under the run. Progress steps and dialog closings are counted in the fixture, so a
 * test that runs several jobs clears those counts itself. The tests with several writers use
 * promises and atomics, since hooks and answers run on other threads than the dialog's commands.
 */
#include "engine/jobs/cut_file.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/archive/path_rules.h"
#include "engine/checksums/checksum_file.h"
#include "engine/checksums/sha256.h"
#include "platform/file_lock.h"
#include "platform/prompt.h"
#include "res/resource.h"
#include "tests/support/fake_sysfs.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/file_util.h"
#include "tests/support/flush_recorder.h"
#include "tests/support/job_test.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_creation_blocker.h"
#include "tests/support/write_hook.h"

using engine::PieceExtension;
using test_support::Exists;
using test_support::LogBytes;
using test_support::PromptStep;
using test_support::ReadFile;
using test_support::ScriptedPrompt;
using test_support::WriteFile;

namespace {

// Message, style and answer together make one step of a script. The message about pieces held by
// another run carries an icon beside MB_OK, so its test compares the style by hand instead of
// using kOk.
constexpr platform::PromptStyle kOk = MB_OK;
constexpr platform::PromptStyle kYesNo = MB_YESNO | MB_ICONEXCLAMATION;
constexpr platform::PromptStyle kRetryCancel = MB_RETRYCANCEL | MB_ICONEXCLAMATION;

// GoogleTest makes a new fixture for each test, so settings start from their defaults every time.
// Within one test they carry over from case to case: a loop over cases must set each field that
// its cases differ in.
class CutFileTest : public test_support::JobTest {
protected:
    // What the test's jobs are made with.
    CutSettings m_settings;

    // Writes the source into m_dir, which is also where the pieces, log and checksum file go while
    // writeDir is left alone. Calling it again with the same name writes the bytes anew, which the
    // loops over several jobs rely on.
    std::string Source(const std::string& name, const std::string& bytes) {
        WriteFile(m_dir / name, bytes);
        return m_dir / name;
    }

    // Pieces base.<first>, base.<first+1>, ... hold the consecutive slices of source with these
    // sizes, and no piece follows them.
    void ExpectPieces(const std::string& base, int first, const std::string& source,
                      const std::vector<std::size_t>& sizes) {
        // Runs through the source as the sizes are used up: with {100, 100, 50} the slices start
        // at 0, 100 and 200. The sum is compared with the source's length at the end, so a wrong
        // table of sizes fails even where the slices happen to match.
        std::size_t offset = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const std::string piece = base + PieceExtension(first + static_cast<int>(i));
            // ASSERT leaves this helper but not the test that called it: the caller goes on with
            // its own checks after a missing piece.
            ASSERT_TRUE(Exists(piece)) << piece;
            EXPECT_EQ(ReadFile(piece), source.substr(offset, sizes[i])) << piece;
            offset += sizes[i];
        }
        EXPECT_EQ(offset, source.size());
        // The one number after the last piece is looked at, here first + the number of sizes: for
        // three pieces from 998 that is 1001.
        EXPECT_FALSE(Exists(base + PieceExtension(first + static_cast<int>(sizes.size()))));
    }

    // The names in m_dir that start with a dot: temporary files left behind.
    std::vector<std::string> HiddenFiles() const {
        // The iterator stays in the one folder and gives no entries for "." and "..", so a folder
        // without leftovers gives an empty list.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(".")) names.push_back(name);
        }
        return names;
    }

    // The numbers of the pieces m_dir/movie.NNN on the disk among the first count, each of
    // which must hold its slice of source whole (pieces of cutSize bytes).
    std::vector<int> WholePieces(const std::string& source, std::size_t cutSize, int count) {
        // A missing number is passed over instead of ending the search, so gaps show in the
        // result: with pieces 0, 1 and 4 on the disk it gives {0, 1, 4}. The numbers come out in
        // rising order.
        std::vector<int> found;
        for (int i = 0; i < count; ++i) {
            const std::string piece = m_dir / ("movie" + PieceExtension(i));
            if (!Exists(piece)) continue;
            // The length is clamped at the source's end: for 450 bytes cut at 100, piece 4 is
            // compared with the 50 bytes from 400 on.
            EXPECT_EQ(ReadFile(piece), source.substr(std::size_t(i) * cutSize, cutSize)) << piece;
            found.push_back(i);
        }
        return found;
    }
};

}  // namespace

// The constructor both shows the message and throws, so the script has to stand before the job is
// made and no job is left to run.
TEST_F(CutFileTest, ASourceThatCannotBeOpenedOrMappedMakesNoJob) {
    std::filesystem::create_directory(m_dir / "folder");
    // An empty file can be opened, but a mapping of length zero is refused by mmap, hence its own
    // message. The other two get the message for a file that cannot be opened, whether it is
    // missing or a folder.
    const struct {
        std::string path;
        platform::StringId message;
    } cases[] = {
        {Source("empty.bin", ""), IDP_MAPPING_FAILED},
        {m_dir / "missing.bin", IDP_CANNOT_OPEN},
        {m_dir / "folder", IDP_CANNOT_OPEN},
    };
    for (const auto& c : cases) {
        ScriptedPrompt prompt({{c.message, kOk, IDOK}});
        EXPECT_THROW(CCutFile job(c.path, m_settings), CCutFile::CCutFileException) << c.path;
    }
}

TEST_F(CutFileTest, PiecesPartitionTheSourceAndTheLogNamesThem) {
    // Offsets count from zero, so a line feed at 109 closes a first piece of 110 bytes.
    auto text = [](std::size_t size, std::vector<std::size_t> lineFeeds) {
        std::string s(size, 'a');
        for (std::size_t at : lineFeeds) s[at] = '\n';
        return s;
    };
    // In text mode the search for a line feed starts cutSize bytes into the piece, and the piece
    // takes the line feed with it. With line feeds at 109 and 230 and a cut size of 100, the first
    // search starts at 100 and finds 109: 110 bytes. The second piece starts at 110, is searched
    // from 210 and finds 230: 121 bytes. The 19 bytes left make the last piece.
    const struct {
        const char* label;
        std::string bytes;
        std::uint32_t cutSize;
        bool textMode;
        // The sizes a MiB apart test the edge by one byte. The first piece ends past the line feed
        // at 1572864, so the second starts at 1572865 and is searched from 2621441. The other line
        // feed is at 2621440, one byte too early, so the second piece takes the rest, 1572863
        // bytes.
        std::vector<std::size_t> sizes;
        // Progress after k pieces is k * cutSize * 100 / size, counted in cut sizes and not in
        // bytes written. 250 bytes by 100 give 40, 80 and 120, past 100; 50 bytes give 200 after
        // one piece; a text piece that takes all 250 bytes still gives 40. An empty list means the
        // steps are not compared.
        std::vector<int> positions;
    } cases[] = {
        {"smaller than the cut size", test_support::Pattern(50), 100, false, {50}, {200}},
        {"exact multiple", test_support::Pattern(300), 100, false, {100, 100, 100}, {}},
        {"250 by 100", test_support::Pattern(250), 100, false, {100, 100, 50}, {40, 80, 120}},
        {"line feeds do not count outside text mode",
         text(250, {109}),
         100,
         false,
         {100, 100, 50},
         {}},
        {"text: runs on past the line feed at 109",
         text(250, {109, 230}),
         100,
         true,
         {110, 121, 19},
         {}},
        {"text: a line feed exactly at the cut size ends the piece just past it",
         text(250, {100, 200}),
         100,
         true,
         {101, 149},
         {}},
        {"text: a line feed at 99 does not end the piece",
         text(250, {99, 150}),
         100,
         true,
         {151, 99},
         {}},
        {"text: no line feed after the cut point takes the rest",
         text(250, {50}),
         100,
         true,
         {250},
         {40}},
        {"text: a piece ending on the last byte", text(250, {99, 249}), 100, true, {250}, {}},
        {"text: line feeds a MiB apart",
         text(3 << 20, {(3 << 20) / 2, (5 << 20) / 2}),
         1 << 20,
         true,
         {(3 << 20) / 2 + 1, (3 << 20) / 2 - 1},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m_settings.cutSize = c.cutSize;
        m_settings.textCutMode = c.textMode;
        // A folder for each case keeps an earlier case's movie.000 from raising the overwrite
        // question, for which no script is set here.
        test_support::TempDir dir;
        const std::string path = dir / "movie.avi";
        WriteFile(path, c.bytes);
        // Steps are appended job after job, so without this the list would still hold the last
        // case's.
        m_positions.clear();
        CCutFile job(path, m_settings);
        // Asked before the run, while no piece exists: the count comes from the source itself and
        // must already allow for pieces that text mode lengthens.
        EXPECT_EQ(job.CountPieces(), c.sizes.size());
        EXPECT_TRUE(job.Cut());
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
        ExpectPieces(dir / "movie", 0, c.bytes, c.sizes);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            names.push_back("movie" + PieceExtension(int(i)));
        EXPECT_EQ(ReadFile(dir / "movie.kpl"), LogBytes("movie.avi", names));
        if (!c.positions.empty()) {
            EXPECT_EQ(m_positions, c.positions);
        }
    }
}

TEST_F(CutFileTest, APieceCountCutsIntoThatManyPiecesOfNearlyEqualSize) {
    std::string text(250, 'a');
    text[70] = '\n';
    text[160] = '\n';
    // Without text mode the remainder is spread over the first pieces: 10 bytes into 4 is 2 each
    // with 2 left over, so {3, 3, 2, 2}. In text mode the count only sets a cut size, rounded up:
    // 250 / 3 gives 84. The first piece runs to the line feed at 160, the second is searched from
    // 161 + 84 = 245, finds none and takes the remaining 89.
    const struct {
        std::size_t size;
        std::uint64_t count;
        bool textMode;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {12, 4, false, {3, 3, 3, 3}},
        // No single size makes 6 pieces of 10 bytes: the first ones take a byte more.
        {10, 6, false, {2, 2, 2, 2, 1, 1}},
        {10, 4, false, {3, 3, 2, 2}},
        {7, 7, false, {1, 1, 1, 1, 1, 1, 1}},
        {5, 1, false, {5}},
        // Cut at 84 bytes: the first piece runs on to the line feed at 160, so only two.
        {250, 3, true, {161, 89}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes into " + std::to_string(c.count));
        m_settings.pieceCount = c.count;
        m_settings.textCutMode = c.textMode;
        test_support::TempDir dir;
        const std::string bytes = c.textMode ? text : test_support::Pattern(c.size);
        WriteFile(dir / "m.bin", bytes);
        CCutFile job(dir / "m.bin", m_settings);
        // In text mode the two counts differ: GetPieceCount gives back the 3 that were asked for,
        // CountPieces the 2 that the line feeds lead to.
        EXPECT_EQ(job.GetPieceCount(), c.textMode ? c.count : c.sizes.size());
        EXPECT_EQ(job.CountPieces(), c.sizes.size());
        job.Cut();
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
        ExpectPieces(dir / "m", 0, bytes, c.sizes);
    }
}

TEST_F(CutFileTest, ThePieceCountFollowsTheCutSize) {
    const std::string path = Source("m.bin", test_support::Pattern(1001));
    CCutFile job(path, m_settings);
    // The job's own settings are changed after it was made, and the count follows at the next
    // call. The division rounds up, 1001 / 100 giving 11, but an exact fit adds no empty piece:
    // 1001 / 1001 gives 1.
    job.m_settings.cutSize = 100;
    EXPECT_EQ(job.GetPieceCount(), 11u);
    job.m_settings.cutSize = 1001;
    EXPECT_EQ(job.GetPieceCount(), 1u);
    job.m_settings.cutSize = 1;
    EXPECT_EQ(job.GetPieceCount(), 1001u);
}

// Each job runs with the settings it holds: one made later with others changes nothing of it.
TEST_F(CutFileTest, TwoJobsRunWithTheirOwnSettings) {
    const std::string bytes = test_support::Pattern(250);
    m_settings.cutSize = 100;
    // Both jobs exist before either runs. If a job kept a reference to m_settings instead of its
    // own settings, the first would cut by 40 into the second's folder.
    CCutFile first(Source("movie.avi", bytes), m_settings);
    m_settings.cutSize = 40;
    m_settings.extStart = 1;
    // A relative folder is taken from where the source lies, not from the process's working
    // directory: the pieces are looked for in m_dir/second. It also keeps the second job's
    // movie.001 apart from the first's.
    m_settings.writeDir = "second";
    CCutFile second(m_dir / "movie.avi", m_settings);
    first.Cut();
    second.Cut();
    ExpectPieces(m_dir / "movie", 0, bytes, {100, 100, 50});
    ExpectPieces(m_dir / "second/movie", 1, bytes, {40, 40, 40, 40, 40, 40, 10});
}

TEST_F(CutFileTest, NumbersAndOutputFolders) {
    const std::string bytes = test_support::Pattern(250);
    m_settings.cutSize = 100;

    // Extensions have at least three digits and grow past 999 instead of wrapping: 998, 999, 1000.
    // The log has to list them in piece order, which is not their alphabetical order.
    m_settings.extStart = 998;
    CCutFile job(Source("movie.avi", bytes), m_settings);
    job.Cut();
    ExpectPieces(m_dir / "movie", 998, bytes, {100, 100, 50});
    EXPECT_EQ(ReadFile(m_dir / "movie.kpl"),
              LogBytes("movie.avi", {"movie.998", "movie.999", "movie.1000"}));

    // The same job runs again with changed settings. One digit is padded, so numbering from 1
    // gives movie.001, and the folder is made by the run.
    job.m_settings.extStart = 1;
    job.m_settings.writeDir = "parts";
    job.Cut();
    ExpectPieces(m_dir / "parts/movie", 1, bytes, {100, 100, 50});
    EXPECT_EQ(ReadFile(m_dir / "parts/movie.kpl"),
              LogBytes("movie.avi", {"movie.001", "movie.002", "movie.003"}));

    // An absolute folder is used as it stands, here one outside the source's folder. The log goes
    // along with the pieces.
    test_support::TempDir other;
    job.m_settings.writeDir = other.Path();
    job.Cut();
    ExpectPieces(other / "movie", 1, bytes, {100, 100, 50});
    EXPECT_TRUE(Exists(other / "movie.kpl"));
}

TEST_F(CutFileTest, AnOutputFolderThatCannotBeMade) {
    m_settings.cutSize = 100;
    CCutFile job(Source("movie.avi", test_support::Pattern(250)), m_settings);
    // Two levels are missing here. The run makes the last folder of a path, as it does for
    // "parts", but not its parents, so it fails and must not leave "missing" behind either.
    job.m_settings.writeDir = m_dir / "missing/set1";
    {
        ScriptedPrompt prompt({{IDP_CANNOT_MAKE_FOLDER, kOk, IDOK}});
        job.Cut();
    }
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
    EXPECT_FALSE(Exists(m_dir / "missing"));

    // Without a log there is no folder step; the first piece cannot be created instead.
    job.m_settings.logging = false;
    {
        // Retry tries the same piece again, and as nothing has changed the question returns.
        // Cancel at this question ends the run as failed; kCancelled is for the progress dialog's
        // Cancel.
        ScriptedPrompt prompt({{IDP_CANNOT_OPEN_WRITE, kRetryCancel, IDRETRY},
                               {IDP_CANNOT_OPEN_WRITE, kRetryCancel, IDCANCEL}});
        job.Cut();
    }
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
    EXPECT_FALSE(Exists(m_dir / "missing"));
    // One closing for each of the two runs: the dialog goes away after a failed run too.
    EXPECT_EQ(m_closed, 2);
}

TEST_F(CutFileTest, AnExistingPieceIsReplacedOnYesAndEndsTheRunOnNo) {
    const std::string bytes = test_support::Pattern(250);
    m_settings.cutSize = 100;
    CCutFile job(Source("movie.avi", bytes), m_settings);

    // Longer than the piece that replaces it, so a piece written over it without cutting off the
    // old end would have 400 bytes too many.
    WriteFile(m_dir / "movie.000", std::string(500, 'x'));
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES}});
        job.Cut();
    }
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
    ExpectPieces(m_dir / "movie", 0, bytes, {100, 100, 50});

    // Clears the way so that only the second piece exists: the one question is then about
    // movie.001, with movie.000 already written in this run.
    std::filesystem::remove(m_dir / "movie.kpl");
    std::filesystem::remove(m_dir / "movie.000");
    std::filesystem::remove(m_dir / "movie.002");
    WriteFile(m_dir / "movie.001", "keep");
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDNO}});
        job.Cut();
    }
    // No leaves what was done before the question: the first piece stays, the refused file keeps
    // its bytes, and neither a third piece nor a log follows.
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kRefused);
    EXPECT_EQ(ReadFile(m_dir / "movie.000"), bytes.substr(0, 100));
    EXPECT_EQ(ReadFile(m_dir / "movie.001"), "keep");
    EXPECT_FALSE(Exists(m_dir / "movie.002"));
    EXPECT_FALSE(Exists(m_dir / "movie.kpl"));
}

TEST_F(CutFileTest, DiskFullDeletesThePartialPieceAndRetryWritesItWhole) {
    const std::string bytes = test_support::Pattern(250);
    m_settings.cutSize = 100;
    for (platform::Answer answer : {IDRETRY, IDCANCEL}) {
        SCOPED_TRACE(answer);
        test_support::TempDir dir;
        WriteFile(dir / "movie.avi", bytes);
        CCutFile job(dir / "movie.avi", m_settings);
        // The second piece, over an earlier one, lands on a full disk once.
        WriteFile(dir / "movie.001", std::string(500, 'x'));
        // Declared before the hook that refers to it, so it outlives the hook, and atomic because
        // writes may come from another thread than the test's.
        std::atomic<bool> full{true};
        {
            // The hook gets the name of the file about to be written and returns an errno to fail
            // with, or 0 to let the write through. exchange is reached only for movie.001 and
            // clears the flag, so the first write to it fails and the one after Retry succeeds.
            test_support::WriteHook disk([&](std::string_view name) {
                return name == "movie.001" && full.exchange(false) ? ENOSPC : 0;
            });
            ScriptedPrompt prompt(
                {{IDP_OVERWRITE, kYesNo, IDYES}, {IDP_DISK_FULL, kRetryCancel, answer}});
            job.Cut();
        }
        if (answer == IDRETRY) {
            EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
            ExpectPieces(dir / "movie", 0, bytes, {100, 100, 50});
            EXPECT_EQ(ReadFile(dir / "movie.kpl"),
                      LogBytes("movie.avi", {"movie.000", "movie.001", "movie.002"}));
        } else {
            EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
            EXPECT_TRUE(Exists(dir / "movie.000"));
            // The 500 bytes that were there before are not brought back: Yes had given them up
            // before the disk turned out to be full.
            EXPECT_FALSE(Exists(dir / "movie.001"));
            EXPECT_FALSE(Exists(dir / "movie.002"));
            EXPECT_FALSE(Exists(dir / "movie.kpl"));
        }
    }
}

// Pieces on a medium that can leave the machine (or with the rule set to always) reach it
// before the run ends, each one's write-back started as soon as it is whole; elsewhere (or
// with never) the kernel's write-back takes them, as it takes split's.
TEST_F(CutFileTest, WhereThePiecesGoDecidesWhetherTheRunFlushesThem) {
    using Mode = COutputFlush::Mode;
    struct Case {
        Mode mode;
        bool removable;
        bool flushed;
    };
    // Three pieces from 250 bytes, which is where the three write-backs expected below come from.
    m_settings.cutSize = 100;
    const std::string bytes = test_support::Pattern(250);
    // With kAutomatic the medium decides; the other two modes are each tried on the medium where
    // kAutomatic would do the opposite, so a rule that ignored the mode would fail.
    for (const Case& c : {Case{Mode::kAutomatic, true, true}, Case{Mode::kAutomatic, false, false},
                          Case{Mode::kAlways, false, true}, Case{Mode::kNever, true, false}}) {
        for (const unsigned jobs : {1U, 4U}) {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << ", removable "
                                            << c.removable << ", jobs " << jobs);
            test_support::TempDir dir;
            test_support::FakeSysfs sysfs;
            // The fake tree describes the file system that the temporary folder really lies on,
            // and settings.media points the job at that tree, so the machine's own disks do not
            // matter.
            sysfs.PutFileSystemOf(dir.Path(), c.removable);
            m_settings.media = sysfs.Media();
            m_settings.flush = c.mode;
            m_settings.jobs = jobs;
            WriteFile(dir / "movie.avi", bytes);
            CCutFile job(dir / "movie.avi", m_settings);
            // Made after the source is written and just before the run, so that it records the
            // run's flushes alone.
            test_support::FlushRecorder recorder;
            job.Cut();
            EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
            ExpectPieces(dir / "movie", 0, bytes, {100, 100, 50});
            // The file system is flushed once for the whole run, however many writers there are,
            // while write-back is started once per piece. The log adds none to the three.
            EXPECT_EQ(recorder.FileSystemFlushes(), c.flushed ? 1U : 0U);
            EXPECT_EQ(recorder.WriteBacksStarted().size(), c.flushed ? 3U : 0U);
        }
    }
}

// A question that invites changing the disk comes after what is written is on it, whatever
// the rule says about the end of the run.
TEST_F(CutFileTest, AQuestionThatInvitesChangingTheDiskFlushesFirstEvenWithNever) {
    m_settings.flush = COutputFlush::Mode::kNever;
    m_settings.cutSize = 100;
    const std::string bytes = test_support::Pattern(250);
    // Two questions invite changing the disk: a write that fails with ENOSPC, and a piece that
    // cannot be opened for writing, brought about by a folder in its place.
    for (const bool diskFull : {true, false}) {
        SCOPED_TRACE(diskFull ? "disk full" : "cannot open");
        test_support::TempDir dir;
        WriteFile(dir / "movie.avi", bytes);
        CCutFile job(dir / "movie.avi", m_settings);
        if (diskFull) {
            WriteFile(dir / "movie.001", "earlier");
        } else {
            std::filesystem::create_directory(dir / "movie.001");
        }
        test_support::WriteHook disk(
            [&](std::string_view name) { return diskFull && name == "movie.001" ? ENOSPC : 0; });
        test_support::FlushRecorder recorder;
        // Read while the question is up, not after the run: a flush that came only after the
        // answer would leave this at 0.
        std::size_t flushedAtQuestion = 0;
        const auto atQuestion = [&] { flushedAtQuestion = recorder.FileSystemFlushes(); };
        std::vector<PromptStep> steps;
        if (diskFull) {
            steps = {{IDP_OVERWRITE, kYesNo, IDYES},
                     {IDP_DISK_FULL, kRetryCancel, IDCANCEL, atQuestion}};
        } else {
            steps = {{IDP_CANNOT_OPEN_WRITE, kRetryCancel, IDCANCEL, atQuestion}};
        }
        {
            ScriptedPrompt prompt(steps);
            job.Cut();
        }
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
        EXPECT_EQ(flushedAtQuestion, 1U);
        EXPECT_EQ(recorder.FileSystemFlushes(), 1U) << "not again at the end";
    }
}

TEST_F(CutFileTest, AnyOtherWriteErrorRemovesThePieceItCutShort) {
    m_settings.cutSize = 200;
    const std::string bytes = test_support::Pattern(450);
    CCutFile job(Source("movie.avi", bytes), m_settings);
    {
        // The first piece's write stops at 150 bytes with EFBIG.
        test_support::FileSizeLimit limit(150);
        // EFBIG is not treated like a full disk: the message offers only OK, so there is no second
        // try. The 150 bytes already written are removed and the run stops at the first piece.
        ScriptedPrompt prompt({{IDP_WRITE_FAILED, kOk, IDOK}});
        job.Cut();
    }
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
    EXPECT_FALSE(Exists(m_dir / "movie.000"));
    EXPECT_FALSE(Exists(m_dir / "movie.001"));
    EXPECT_FALSE(Exists(m_dir / "movie.kpl"));
}

TEST_F(CutFileTest, ASourceShortenedAfterTheJobWasMadeFailsTheRunWithoutACrash) {
    // Three pages; the job maps them all, then someone cuts the file short: before its run,
    // which then cuts nothing, or at the run's first write. Reading the mapping past the new
    // end would raise SIGBUS; within its last page it reads zeros.
    const long page = ::sysconf(_SC_PAGESIZE);
    const std::string bytes(static_cast<std::size_t>(3 * page), 'a');
    const struct {
        const char* label;
        bool textMode;
        bool beforeTheRun;
        long shortenedTo;
        // Shortened at the first write, the binary source still has its first page, so piece 0 is
        // whole. With 50 more bytes left the second page reads as 50 bytes and zeros, which must
        // not pass for a piece. In text mode there is no line feed, so the one piece spans three
        // pages and none is kept.
        std::vector<std::size_t> whole;  // pieces kept
    } cases[] = {
        {"binary, to the first page", false, false, page, {std::size_t(page)}},
        {"binary, into the second page", false, false, page + 50, {std::size_t(page)}},
        {"text, the piece meets the new end", true, false, page, {}},
        {"before the run", false, true, page, {}},
        {"before the run, in text mode", true, true, 2 * page, {}},
    };
    m_settings.cutSize = static_cast<std::uint32_t>(page);
    // With one writer the first write is piece 0's, so it is fixed which piece the shortening
    // meets.
    m_settings.jobs = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m_settings.textCutMode = c.textMode;
        test_support::TempDir dir;
        const std::string source = dir / "movie.avi";
        WriteFile(source, bytes);
        CCutFile job(source, m_settings);
        if (c.beforeTheRun) {
            ASSERT_EQ(::truncate(source.c_str(), c.shortenedTo), 0);
        }
        {
            // Starts true when the source was already shortened, which turns the hook off for
            // those cases.
            bool shortened = c.beforeTheRun;
            test_support::WriteHook hook([&](std::string_view) {
                // Shortens the source at the first write only. truncate gives 0 when it succeeds,
                // which lets that same write go on.
                if (!std::exchange(shortened, true))
                    return ::truncate(source.c_str(), c.shortenedTo);
                return 0;
            });
            ScriptedPrompt prompt(
                {{c.beforeTheRun ? IDP_SOURCE_CHANGED : IDP_SOURCE_SHORTENED, kOk, IDOK}});
            job.Cut();
        }
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
        // The source keeps the length it was cut to and its remaining bytes: the run does not
        // write to it.
        EXPECT_EQ(ReadFile(dir / "movie.avi"), bytes.substr(0, std::size_t(c.shortenedTo)));
        std::size_t offset = 0;
        for (std::size_t i = 0; i < c.whole.size(); ++i) {
            EXPECT_EQ(ReadFile(dir / ("movie" + PieceExtension(int(i)))),
                      bytes.substr(offset, c.whole[i]));
            offset += c.whole[i];
        }
        EXPECT_FALSE(Exists(dir / ("movie" + PieceExtension(int(c.whole.size())))));
        EXPECT_FALSE(Exists(dir / "movie.kpl"));
    }
}

TEST_F(CutFileTest, ARecutRemovesTheEarlierLogBeforeChangingAPiece) {
    const std::string bytes = test_support::Pattern(500);
    m_settings.cutSize = 100;
    CCutFile job(Source("movie.avi", bytes), m_settings);
    job.Cut();
    ASSERT_TRUE(Exists(m_dir / "movie.kpl"));

    // No to the first piece changes nothing: the earlier log still names the earlier pieces.
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDNO}});
        job.Cut();
    }
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kRefused);
    EXPECT_TRUE(Exists(m_dir / "movie.kpl"));

    // A re-cut at another size that ends early: no log may name its pieces as the earlier run's.
    job.m_settings.cutSize = 64;
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES}, {IDP_OVERWRITE, kYesNo, IDNO}});
        job.Cut();
    }
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kRefused);
    // movie.001 still holds bytes 100 to 199 of the earlier cut, while movie.000 now ends at 64.
    // The earlier log would join the two and lose bytes 64 to 99, so it has to be gone.
    EXPECT_EQ(ReadFile(m_dir / "movie.000"), bytes.substr(0, 64));
    EXPECT_FALSE(Exists(m_dir / "movie.kpl"));

    // A re-cut that writes no log of its own still changes the pieces an earlier log names.
    m_settings.cutSize = 100;
    CCutFile clip(Source("clip.avi", bytes.substr(0, 200)), m_settings);
    clip.Cut();
    ASSERT_TRUE(Exists(m_dir / "clip.kpl"));
    // 200 bytes cut at 150 give pieces of 150 and 50 bytes, which fall on both pieces of the
    // earlier cut: hence two questions.
    clip.m_settings.cutSize = 150;
    clip.m_settings.logging = false;
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES}, {IDP_OVERWRITE, kYesNo, IDYES}});
        clip.Cut();
    }
    EXPECT_EQ(clip.GetRunEnd(), CCutFile::RunEnd::kCompleted);
    EXPECT_FALSE(Exists(m_dir / "clip.kpl"));

    // Nor may an earlier checksum file describe them: it would fail the right join.
    m_settings.logging = true;
    m_settings.checksum = true;
    m_settings.cutSize = 100;
    CCutFile sums(Source("sums.avi", bytes.substr(0, 200)), m_settings);
    sums.Cut();
    ASSERT_TRUE(Exists(m_dir / "sums.sha256"));
    // The second run writes a log but no checksum file. The sums of the 100-byte pieces would not
    // match the new ones of 150 and 50 bytes, so the earlier file is removed even though none
    // takes its place.
    sums.m_settings.checksum = false;
    sums.m_settings.cutSize = 150;
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES}, {IDP_OVERWRITE, kYesNo, IDYES}});
        sums.Cut();
    }
    EXPECT_EQ(sums.GetRunEnd(), CCutFile::RunEnd::kCompleted);
    EXPECT_TRUE(Exists(m_dir / "sums.kpl"));
    EXPECT_FALSE(Exists(m_dir / "sums.sha256"));
}

TEST_F(CutFileTest, ALogIsWholeOrAbsentAndNeverWrittenThroughALink) {
    m_settings.cutSize = 100;
    const std::string bytes = test_support::Pattern(250);
    CCutFile job(Source("movie.avi", bytes), m_settings);
    test_support::TempDir elsewhere;
    WriteFile(elsewhere / "victim", "keep");
    // The log's path is a link to a file elsewhere. Opening it for writing would change the
    // victim; putting a new file in the link's place leaves the victim alone and a regular file
    // under the log's name.
    ASSERT_EQ(::symlink((elsewhere / "victim").c_str(), (m_dir / "movie.kpl").c_str()), 0);
    job.Cut();
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
    EXPECT_EQ(ReadFile(elsewhere / "victim"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(m_dir / "movie.kpl"));
    EXPECT_EQ(ReadFile(m_dir / "movie.kpl"),
              LogBytes("movie.avi", {"movie.000", "movie.001", "movie.002"}));

    // A log that cannot be written leaves nothing, not an empty log; the earlier one went
    // before the pieces changed.
    m_settings.cutSize = 20;
    // 50 bytes cut at 20 give pieces of 20, 20 and 10 bytes. They fit a limit of 20 exactly, so in
    // the second run only the log can fail.
    CCutFile small(Source("tiny.avi", bytes.substr(0, 50)), m_settings);
    small.Cut();
    ASSERT_TRUE(Exists(m_dir / "tiny.kpl"));
    {
        // The log (38 bytes) does not fit under the limit; the pieces (20 bytes) do.
        test_support::FileSizeLimit limit(20);
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES},
                               {IDP_OVERWRITE, kYesNo, IDYES},
                               {IDP_OVERWRITE, kYesNo, IDYES},
                               {IDP_CANNOT_WRITE_LOG, kOk, IDOK}});
        small.Cut();
    }
    EXPECT_EQ(small.GetRunEnd(), CCutFile::RunEnd::kFailed);
    EXPECT_FALSE(Exists(m_dir / "tiny.kpl"));
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
        // Searches inside the name, since a temporary log may have more after the dot, the
        // source's stem and the extension. The log itself, tiny.kpl, has no leading dot and would
        // not match.
        EXPECT_EQ(entry.path().filename().string().find(".tiny.kpl"), std::string::npos)
            << "a temporary log was left: " << entry.path();
    }
}

TEST_F(CutFileTest, CancelDuringTheThirdPieceFinishesItAndStops) {
    const std::string bytes = test_support::Pattern(500);
    m_settings.cutSize = 100;
    for (const unsigned jobs : {1U, 4U}) {
        SCOPED_TRACE(jobs);
        m_settings.jobs = jobs;
        // Both rounds share m_dir, so pieces left by the first would raise questions the second
        // round's script does not hold.
        for (int i = 0; i < 5; ++i) std::filesystem::remove(m_dir / ("movie" + PieceExtension(i)));
        m_positions.clear();
        m_closed = 0;
        CCutFile job(Source("movie.avi", bytes), m_settings);
        // The third piece exists, so its question holds the worker inside that piece while the
        // user presses Cancel after the second step.
        WriteFile(m_dir / "movie.002", "old");
        // The two promises fix the order. The dialog's side waits after step two until the worker
        // asks about the third piece; then it presses Cancel and releases the worker, which
        // answers Yes. Without them Cancel could arrive before the third piece was begun or after
        // the fourth.
        std::promise<void> inThirdPiece;
        std::promise<void> cancelled;
        m_onCommand = [&](CModalDialog& dialog, unsigned id) {
            // The step is already in m_positions when this runs, so a size of 2 means that the
            // second piece has just been reported.
            if (id == ID_PROGRESS_STEP && m_positions.size() == 2) {
                inThirdPiece.get_future().wait();
                dialog.OnCommand(IDCANCEL);
                cancelled.set_value();
            }
        };
        {
            ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES, [&] {
                                        inThirdPiece.set_value();
                                        cancelled.get_future().wait();
                                    }}});
            job.Cut();
        }
        // The callback refers to this round's promises, which end with the loop's body, so it is
        // taken away before they go.
        m_onCommand = nullptr;
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCancelled);
        // 500 bytes by 100 make 20 a piece. The third step still comes, since the piece in hand at
        // Cancel is finished and reported like the others.
        EXPECT_EQ(m_positions, (std::vector<int>{20, 40, 60}));
        EXPECT_EQ(m_closed, 1);
        EXPECT_EQ(ReadFile(m_dir / "movie.002"), bytes.substr(200, 100));
        EXPECT_FALSE(Exists(m_dir / "movie.003"));
        EXPECT_FALSE(Exists(m_dir / "movie.kpl"));
    }
}

// With several writers, every question is still asked with each piece before it whole on the
// disk and none after it touched: in piece order, as one writer asks them.
TEST_F(CutFileTest, SeveralWritersAskAboutExistingPiecesInPieceOrder) {
    const std::string bytes = test_support::Pattern(1000);
    m_settings.cutSize = 100;
    m_settings.jobs = 4;
    const std::vector<int> existing = {2, 4, 7};
    for (int i : existing) WriteFile(m_dir / ("movie" + PieceExtension(i)), "old");
    CCutFile job(Source("movie.avi", bytes), m_settings);
    // Gives the check to run while the question about piece k is up. k is copied because the inner
    // lambda is called after this one has returned; the rest is captured by reference and outlives
    // the run.
    auto asked = [&](int k) {
        return [&, k] {
            for (int i = 0; i < k; ++i) {
                EXPECT_EQ(ReadFile(m_dir / ("movie" + PieceExtension(i))),
                          bytes.substr(std::size_t(i) * 100, 100))
                    << "asking about " << k;
            }
            // Pieces from k on must be as they were before the run. At the question about 2, piece
            // 4 still holds "old" and piece 3 does not exist, though free writers could have gone
            // ahead.
            for (int i = k; i < 10; ++i) {
                const std::string piece = m_dir / ("movie" + PieceExtension(i));
                if (std::find(existing.begin(), existing.end(), i) != existing.end()) {
                    EXPECT_EQ(ReadFile(piece), "old") << "asking about " << k;
                } else {
                    EXPECT_FALSE(Exists(piece)) << "asking about " << k;
                }
            }
        };
    };
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES, asked(2)},
                               {IDP_OVERWRITE, kYesNo, IDYES, asked(4)},
                               {IDP_OVERWRITE, kYesNo, IDNO, asked(7)}});
        job.Cut();
    }
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kRefused);
    EXPECT_EQ(WholePieces(bytes, 100, 7), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ReadFile(m_dir / "movie.007"), "old");
    EXPECT_FALSE(Exists(m_dir / "movie.008"));
    // Seven steps, for pieces 0 to 6. The refused piece is not counted.
    EXPECT_EQ(m_positions.size(), 7u);
    EXPECT_FALSE(Exists(m_dir / "movie.kpl"));
}

// Pieces created quietly and handed to writers fail on a full disk: the question comes once,
// for the lowest failed piece, with every piece before it whole and nothing half written;
// Retry writes it whole and the run goes on, writing the others that failed again.
TEST_F(CutFileTest, AFullDiskUnderSeveralWritersAsksForTheLowestFailedPiece) {
    const std::string bytes = test_support::Pattern(1000);
    m_settings.cutSize = 100;
    m_settings.jobs = 4;
    for (const platform::Answer answer : {IDRETRY, IDCANCEL}) {
        SCOPED_TRACE(answer);
        // Only the pieces are removed. The log of the Retry round is still there when the Cancel
        // round starts, so finding none at its end also shows that the run removed the earlier
        // one.
        for (int i = 0; i < 10; ++i) std::filesystem::remove(m_dir / ("movie" + PieceExtension(i)));
        m_positions.clear();
        CCutFile job(Source("movie.avi", bytes), m_settings);
        std::atomic<bool> full{true};
        // Two pieces can fail while the flag is set, but the script holds a single question: the
        // failure of movie.006 must not ask on its own.
        test_support::WriteHook disk([&](std::string_view name) {
            return full && (name == "movie.003" || name == "movie.006") ? ENOSPC : 0;
        });
        {
            ScriptedPrompt prompt({{IDP_DISK_FULL, kRetryCancel, answer, [&] {
                                        // How far the other writers got is a matter of timing, so
                                        // only the first three numbers are compared: those must be
                                        // whole at the question.
                                        const std::vector<int> whole = WholePieces(bytes, 100, 10);
                                        EXPECT_EQ(
                                            std::vector<int>(whole.begin(), whole.begin() + 3),
                                            (std::vector<int>{0, 1, 2}));
                                        EXPECT_FALSE(Exists(m_dir / "movie.003"));
                                        EXPECT_FALSE(Exists(m_dir / "movie.006"));
                                        // Space is made while the question is still up, so the
                                        // retried piece and movie.006 both go through afterwards.
                                        // On Cancel the disk stays full.
                                        if (answer == IDRETRY) full = false;
                                    }}});
            job.Cut();
        }
        if (answer == IDRETRY) {
            EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
            ExpectPieces(m_dir / "movie", 0, bytes, std::vector<std::size_t>(10, 100));
            // Steps come in order and once per piece, although two of the pieces needed a second
            // try.
            EXPECT_EQ(m_positions, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
            EXPECT_TRUE(Exists(m_dir / "movie.kpl"));
        } else {
            EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
            // The pieces written ahead of the failed one go too: no gap.
            EXPECT_EQ(WholePieces(bytes, 100, 10), (std::vector<int>{0, 1, 2}));
            // Progress counts the pieces before the failed one. Later pieces that were written and
            // then removed are not reported.
            EXPECT_EQ(m_positions.size(), 3u);
            EXPECT_FALSE(Exists(m_dir / "movie.kpl"));
            EXPECT_EQ(HiddenFiles(), std::vector<std::string>{});
        }
    }
}

// Another write error in a writer ends the run, after the others have finished, with one
// message; every failed piece is removed.
TEST_F(CutFileTest, AWriteErrorUnderSeveralWritersShowsOneMessageAndLeavesOnlyWholePieces) {
    // Four full pieces stop at 60 bytes with EFBIG; only the last one, of 50 bytes, fits.
    const std::string bytes = test_support::Pattern(450);
    m_settings.cutSize = 100;
    m_settings.jobs = 4;
    CCutFile job(Source("movie.avi", bytes), m_settings);
    {
        test_support::FileSizeLimit limit(60);
        ScriptedPrompt prompt({{IDP_WRITE_FAILED, kOk, IDOK}});
        job.Cut();
    }
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
    // Not even the last piece, which fits: it would stand alone, after a gap.
    EXPECT_EQ(WholePieces(bytes, 100, 5), std::vector<int>{});
    // The first piece is among those that failed, so nothing may be reported, not even the last
    // piece's successful write.
    EXPECT_TRUE(m_positions.empty());
    EXPECT_FALSE(Exists(m_dir / "movie.kpl"));
    EXPECT_EQ(HiddenFiles(), std::vector<std::string>{});
}

// A write error in the middle of the run while the writers have later pieces done: the run
// keeps exactly the pieces before it, as one writer would.
TEST_F(CutFileTest, AWriteErrorAfterLaterPiecesAreWrittenLeavesOnlyTheFirstOnes) {
    const std::string bytes = test_support::Pattern(1000);
    m_settings.cutSize = 100;
    m_settings.jobs = 4;
    CCutFile job(Source("movie.avi", bytes), m_settings);
    std::atomic<int> later{0};
    {
        test_support::WriteHook disk([&](std::string_view name) {
            if (name != "movie.002") {
                // Names are compared as text: movie.003 to movie.009 lie between movie.002 and
                // movie.kpl, since digits sort before letters. The upper bound keeps the log from
                // being counted.
                if (name > "movie.002" && name < "movie.kpl") ++later;
                return 0;
            }
            // Fails once two later pieces are whole.
            for (int i = 0; i < 5000 && later < 2; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // The count goes up as a write is let through, before its bytes are on the disk. The
            // pause gives those writes time to finish.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return EIO;
        });
        ScriptedPrompt prompt({{IDP_WRITE_FAILED, kOk, IDOK}});
        job.Cut();
    }
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
    // Shows that the case really arose: without two later writes there would have been nothing to
    // remove.
    EXPECT_GE(later.load(), 2);
    EXPECT_EQ(WholePieces(bytes, 100, 10), (std::vector<int>{0, 1}));
    EXPECT_EQ(m_positions.size(), 2u);
    EXPECT_EQ(HiddenFiles(), std::vector<std::string>{});
}

// Cancel while writers hold pieces: those are finished, nothing more is started, and only
// whole pieces stay, each reported, without a log.
TEST_F(CutFileTest, CancelWithPiecesInFlightFinishesThem) {
    const std::string bytes = test_support::Pattern(3000);
    m_settings.cutSize = 100;
    m_settings.jobs = 4;
    CCutFile job(Source("movie.avi", bytes), m_settings);
    // From the third piece on, writes wait for Cancel: the run cannot end before it. Cancel
    // is pressed once a writer is inside the fourth piece, so pieces are surely in flight.
    std::promise<void> fourthInFlight;
    std::atomic<bool> fourthSeen{false};
    std::promise<void> cancelled;
    // Shared, because several writers wait for the same release, and a plain future can be waited
    // for from one thread only.
    const std::shared_future<void> released = cancelled.get_future().share();
    test_support::WriteHook hold([&](std::string_view name) {
        // The first two pieces pass, so that a first step can be reported and bring Cancel about.
        // Files with other names, the log among them, are not held back.
        if (name.substr(0, 6) == "movie." && name != "movie.000" && name != "movie.001" &&
            name != "movie.kpl") {
            // A second set_value would throw, so the exchange lets through only the first write to
            // this piece, should there be more than one.
            if (name == "movie.003" && !fourthSeen.exchange(true)) fourthInFlight.set_value();
            released.wait();
        }
        return 0;
    });
    m_onCommand = [&](CModalDialog& dialog, unsigned id) {
        if (id == ID_PROGRESS_STEP && m_positions.size() == 1) {
            // This needs a second writer: movie.002 is held until Cancel, so a single one would
            // never reach movie.003 and the test would wait for ever.
            fourthInFlight.get_future().wait();
            dialog.OnCommand(IDCANCEL);
            cancelled.set_value();
        }
    };
    job.Cut();
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCancelled);
    const std::vector<int> whole = WholePieces(bytes, 100, 30);
    // Pieces 0 to 3 at least: two passed freely, and the third and fourth were being written when
    // Cancel came.
    ASSERT_GE(whole.size(), 4u) << "pieces were in flight at Cancel";
    EXPECT_LT(whole.size(), 30u);
    // The numbers rise and differ, so the last one is the count less one only when none is
    // missing: {0, 1, 2, 3} ends in 3 with 4 entries.
    EXPECT_EQ(whole.back(), int(whole.size()) - 1) << "no gaps";
    EXPECT_EQ(m_positions.size(), whole.size());
    EXPECT_FALSE(Exists(m_dir / "movie.kpl"));
}

// The pieces and the log of several writers are those of one writer, byte for byte.
TEST_F(CutFileTest, SeveralWritersWriteWhatOneWriterWrites) {
    // A fixed seed gives the same bytes at every run, so a failure can be repeated.
    std::mt19937 random(13);
    std::string binary((3 << 20) + 777, '\0');
    for (char& c : binary) c = static_cast<char>(random());
    std::string text;
    while (text.size() < (1 << 20)) {
        // Lines of 0 to 299 bytes put the line feeds at uneven distances, so pieces in text mode
        // have different lengths and each start depends on where the piece before it ended.
        text += std::string(random() % 300, 'x') + '\n';
    }
    const struct {
        const char* label;
        // A reference, so the table does not copy megabytes. It stays valid because both strings
        // are declared before the table.
        const std::string& bytes;
        std::uint32_t cutSize;
        bool textMode;
        // 0 means no count is given and cutSize decides. The last case asks for 37 pieces of
        // 3146505 bytes, which do not divide evenly, so the uneven sizes are compared too.
        std::uint64_t pieceCount;
    } cases[] = {
        {"random bytes", binary, 100000, false, 0},
        {"text mode", text, 9000, true, 0},
        {"a piece count", binary, 1457152, false, 37},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m_settings.cutSize = c.cutSize;
        m_settings.textCutMode = c.textMode;
        m_settings.pieceCount = c.pieceCount;
        std::vector<std::string> runs;
        for (const unsigned jobs : {1U, 4U, 8U}) {
            m_settings.jobs = jobs;
            test_support::TempDir dir;
            WriteFile(dir / "movie.avi", c.bytes);
            {
                // The job is destroyed before the folder is looked at, so what it holds until its
                // end does not count as a leftover.
                CCutFile job(dir / "movie.avi", m_settings);
                job.Cut();
                EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted) << jobs;
            }
            // Nothing but the source, the pieces and the log.
            std::size_t files = 0;
            for ([[maybe_unused]] const auto& entry :
                 std::filesystem::directory_iterator(dir.Path())) {
                ++files;
            }
            // Each run becomes one string: the number of files, each piece under its extension,
            // and the log. The file count catches leftovers whose names the loop below does not
            // look for.
            std::string all = std::to_string(files) + " files|";
            for (int i = 0;; ++i) {
                const std::string piece = dir / ("movie" + PieceExtension(i));
                if (!Exists(piece)) break;
                all += PieceExtension(i) + ":" + ReadFile(piece) + "|";
            }
            all += "log:" + ReadFile(dir / "movie.kpl");
            runs.push_back(all);
        }
        // Guards against comparing runs that wrote nothing: the pieces alone hold as many bytes as
        // the source.
        EXPECT_GT(runs[0].size(), c.bytes.size());
        // Compared inside EXPECT_TRUE, so a difference prints the label and not megabytes of
        // bytes.
        EXPECT_TRUE(runs[1] == runs[0]) << "4 writers";
        EXPECT_TRUE(runs[2] == runs[0]) << "8 writers";
    }
}

TEST_F(CutFileTest, ALogInCp932HoldsShiftJisAndANameItCannotHoldWritesNothing) {
    m_settings.logEncoding = LogEncoding::kCp932;
    m_settings.cutSize = 2;
    CCutFile table(Source("表.bin", "abc"), m_settings);
    EXPECT_TRUE(table.CanLogNames());
    table.Cut();
    EXPECT_EQ(table.GetRunEnd(), CCutFile::RunEnd::kCompleted);
    // The character's second byte in CP932 is 0x5C, the code of a backslash, so code that looks
    // through the encoded name for one would split it in the wrong place.
    EXPECT_EQ(ReadFile(m_dir / "表.kpl"),
              LogBytes("\x95\x5C.bin", {"\x95\x5C.000", "\x95\x5C.001"}));

    // CP932 has no code for this character. CanLogNames tells before the run, and the run fails
    // before its first piece, as pieces without the log asked for would be half a result.
    CCutFile smile(Source("😀.bin", "abc"), m_settings);
    EXPECT_FALSE(smile.CanLogNames());
    {
        ScriptedPrompt prompt({{IDP_CANNOT_WRITE_LOG, kOk, IDOK}});
        smile.Cut();
    }
    EXPECT_EQ(smile.GetRunEnd(), CCutFile::RunEnd::kFailed);
    EXPECT_FALSE(Exists(m_dir / "😀.000"));
    EXPECT_FALSE(Exists(m_dir / "😀.kpl"));
}

TEST_F(CutFileTest, AChecksumFileOnlyAfterACompletedRun) {
    const std::string bytes = test_support::Pattern(250);
    m_settings.cutSize = 100;
    m_settings.checksum = true;
    CCutFile job(Source("movie.avi", bytes), m_settings);
    job.Cut();
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
    CChecksumFile sums;
    ASSERT_EQ(sums.Read(m_dir / "movie.sha256", 3), CChecksumFile::ReadResult::kRead);
    std::vector<std::string> names;
    // The order matters as well: the pieces by number, then the source as a whole.
    for (const CChecksumFile::Line& line : sums.GetLines()) names.push_back(line.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"movie.000", "movie.001", "movie.002", "movie.avi"}));
    CSha256 sha;
    // The third piece is the 50 bytes from 200 on.
    sha.Update(bytes.data() + 200, 50);
    EXPECT_EQ(*sums.Find("movie.002"), sha.Final());
    // Final also starts the object afresh, so this second sum covers the source alone and not the
    // piece before it.
    sha.Update(bytes.data(), bytes.size());
    EXPECT_EQ(*sums.Find("movie.avi"), sha.Final());

    // Both files of the first run are removed, so that finding neither after the refused run shows
    // that it wrote none itself.
    std::filesystem::remove(m_dir / "movie.sha256");
    std::filesystem::remove(m_dir / "movie.kpl");
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDNO}});
        job.Cut();
    }
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kRefused);
    EXPECT_FALSE(Exists(m_dir / "movie.sha256"));
    EXPECT_FALSE(Exists(m_dir / "movie.kpl"));
}

// The checksum file describes the pieces on the disk, and the whole they join into, even when
// the source's name is given to another file while the pieces are cut.
TEST_F(CutFileTest, ChecksumsAreOfTheBytesCutNotOfWhatTheSourcesNameStandsForLater) {
    // Same length but another seed for the file that takes the name, so only the bytes can tell
    // the two apart.
    const std::string bytes = test_support::Pattern(250, 1);
    m_settings.cutSize = 100;
    m_settings.checksum = true;
    for (const unsigned jobs : {1U, 4U}) {
        SCOPED_TRACE(jobs);
        m_settings.jobs = jobs;
        test_support::TempDir dir;
        WriteFile(dir / "movie.avi", bytes);
        WriteFile(dir / "other", test_support::Pattern(250, 2));
        CCutFile job(dir / "movie.avi", m_settings);
        std::atomic<bool> renamed{false};
        {
            test_support::WriteHook renamer([&](std::string_view name) {
                // The rename happens once, at the first piece's write: a second would throw, as
                // "other" is gone by then. It gives the name to another file but leaves the opened
                // and mapped one as it was.
                if (name == "movie.000" && !renamed.exchange(true)) {
                    std::filesystem::rename(dir / "other", dir / "movie.avi");
                }
                return 0;
            });
            job.Cut();
        }
        ASSERT_TRUE(renamed);
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
        CChecksumFile sums;
        ASSERT_EQ(sums.Read(dir / "movie.sha256", 3), CChecksumFile::ReadResult::kRead);
        // Sums are compared with those of the pieces read back from the disk, so the checksum file
        // must describe what was really written.
        for (const char* piece : {"movie.000", "movie.001", "movie.002"}) {
            const std::string written = ReadFile(dir / piece);
            CSha256 sha;
            sha.Update(written.data(), written.size());
            ASSERT_NE(sums.Find(piece), nullptr) << piece;
            EXPECT_EQ(*sums.Find(piece), sha.Final()) << piece;
        }
        CSha256 whole;
        // The line named movie.avi must be the sum of the bytes cut, although that name now stands
        // for the other file.
        whole.Update(bytes.data(), bytes.size());
        ASSERT_NE(sums.Find("movie.avi"), nullptr);
        EXPECT_EQ(*sums.Find("movie.avi"), whole.Final());
    }
}

// The window's message box as the command line's message: a run whose pieces another run holds
// says so, naming them, and changes nothing (not even the earlier log).
TEST_F(CutFileTest, ACutOfPiecesAnotherRunHoldsIsToldAndWritesNothing) {
    m_settings.cutSize = 100;
    CCutFile job(Source("movie.avi", test_support::Pattern(250)), m_settings);
    WriteFile(m_dir / "movie.kpl", "earlier");
    platform::FileLock join;
    // Stands in for a join at work on these pieces: it holds a lock on the log's path, and the cut
    // must notice it before it touches the log or a piece.
    ASSERT_EQ(join.Lock(m_dir / "movie.kpl", true), platform::FileLock::Result::kLocked);
    std::string named;
    // A handler of its own rather than a script, to keep the argument: the message has to name the
    // first piece, though the lock was taken on the log.
    platform::SetPromptHandler([&](platform::StringId id, platform::PromptStyle style,
                                   std::string_view arg, const platform::PromptSubject&) {
        EXPECT_EQ(id, IDP_IN_USE);
        EXPECT_TRUE(style == (MB_OK | MB_ICONEXCLAMATION));
        named = arg;
        return IDOK;
    });
    job.Cut();
    // The handler refers to a local variable, so it is taken down as soon as the run is over.
    platform::SetPromptHandler({});
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
    EXPECT_EQ(named, m_dir / "movie.000");
    EXPECT_FALSE(Exists(m_dir / "movie.000"));
    EXPECT_EQ(ReadFile(m_dir / "movie.kpl"), "earlier");

    // The same job can run once the lock is released; the refusal leaves nothing in it that would
    // block a later run.
    join.Unlock();
    job.Cut();
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
    EXPECT_EQ(HiddenFiles(), std::vector<std::string>{}) << "the lock file goes with the run";
}

TEST_F(CutFileTest, LoggingOffWritesNoLog) {
    m_settings.cutSize = 100;
    m_settings.logging = false;
    const std::string bytes = test_support::Pattern(250);
    CCutFile job(Source("movie.avi", bytes), m_settings);
    job.Cut();
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
    ExpectPieces(m_dir / "movie", 0, bytes, {100, 100, 50});
    EXPECT_FALSE(Exists(m_dir / "movie.kpl"));
}

TEST_F(CutFileTest, CuttingTwiceLogsOnlyTheSecondRun) {
    const std::string bytes = test_support::Pattern(250);
    m_settings.cutSize = 100;
    CCutFile job(Source("movie.avi", bytes), m_settings);
    job.Cut();
    // Two pieces this time instead of three: a log that was added to, or kept from the first run,
    // would name movie.002 as well.
    job.m_settings.cutSize = 200;
    {
        // Both pieces exist from the first run; the log is replaced without a question.
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES}, {IDP_OVERWRITE, kYesNo, IDYES}});
        job.Cut();
    }
    EXPECT_EQ(ReadFile(m_dir / "movie.000"), bytes.substr(0, 200));
    EXPECT_EQ(ReadFile(m_dir / "movie.001"), bytes.substr(200));
    EXPECT_EQ(ReadFile(m_dir / "movie.kpl"), LogBytes("movie.avi", {"movie.000", "movie.001"}));
}

TEST_F(CutFileTest, ACutNeverWritesOverItsOwnSource) {
    m_settings.cutSize = 100;
    const std::string bytes = test_support::Pattern(250);
    {
        SCOPED_TRACE("the first piece is the source by name");
        // The source's own extension is the first piece's number, so base name and number give
        // back the source. Retry finds the same file again and asks once more.
        CCutFile job(Source("movie.000", bytes), m_settings);
        ScriptedPrompt prompt({{IDP_PIECE_IS_SOURCE, kRetryCancel, IDRETRY},
                               {IDP_PIECE_IS_SOURCE, kRetryCancel, IDCANCEL}});
        job.Cut();
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
        EXPECT_EQ(ReadFile(m_dir / "movie.000"), bytes);
        EXPECT_FALSE(Exists(m_dir / "movie.001"));
    }
    {
        SCOPED_TRACE("a later piece is a hard link to the source");
        CCutFile job(Source("clip.avi", bytes), m_settings);
        // A hard link is the same file under another name, so comparing paths would not find it;
        // opening it for writing would empty the source. It is met at the second piece, which is
        // why the first one stays.
        ASSERT_EQ(::link((m_dir / "clip.avi").c_str(), (m_dir / "clip.001").c_str()), 0);
        ScriptedPrompt prompt({{IDP_PIECE_IS_SOURCE, kRetryCancel, IDCANCEL}});
        job.Cut();
        EXPECT_EQ(ReadFile(m_dir / "clip.avi"), bytes);
        EXPECT_EQ(ReadFile(m_dir / "clip.000"), bytes.substr(0, 100));
        EXPECT_FALSE(Exists(m_dir / "clip.002"));
    }
    {
        SCOPED_TRACE("the log path is the source");
        // The pieces do not clash with the source here, so they are cut whole; only the log at the
        // end does. The run counts as failed all the same.
        CCutFile job(Source("old.kpl", bytes), m_settings);
        ScriptedPrompt prompt({{IDP_CANNOT_WRITE_LOG, kOk, IDOK}});
        job.Cut();
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
        EXPECT_EQ(ReadFile(m_dir / "old.kpl"), bytes);
        ExpectPieces(m_dir / "old", 0, bytes, {100, 100, 50});
    }
    {
        SCOPED_TRACE("the checksum file's path is the source");
        m_settings.checksum = true;
        CCutFile job(Source("sums.sha256", bytes), m_settings);
        ScriptedPrompt prompt({{IDP_CANNOT_WRITE_CHECKSUMS, kOk, IDOK}});
        job.Cut();
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
        EXPECT_EQ(ReadFile(m_dir / "sums.sha256"), bytes);
        // The pieces are whole: they keep their log.
        EXPECT_EQ(ReadFile(m_dir / "sums.kpl"),
                  LogBytes("sums.sha256", {"sums.000", "sums.001", "sums.002"}));
    }
}

TEST_F(CutFileTest, AWorkerThatCannotStartShowsNoDialogSaysSoAndWritesNothing) {
    m_settings.cutSize = 100;
    CCutFile job(Source("movie.avi", test_support::Pattern(250)), m_settings);
    ScriptedPrompt prompt({{IDP_CANNOT_START_THREAD, kOk, IDOK}});
    bool result;
    {
        // Blocks new threads for the length of the run only, so the checks after it work as usual.
        test_support::ThreadCreationBlocker noThreads;
        result = job.Cut();
    }
    // Cut gives true although nothing was cut: how a run ended has to be asked of GetRunEnd.
    EXPECT_TRUE(result);
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kFailed);
    EXPECT_EQ(m_closed, 0);
    EXPECT_FALSE(Exists(m_dir / "movie.000"));
    EXPECT_FALSE(Exists(m_dir / "movie.kpl"));
}

TEST_F(CutFileTest, SourcesBeyond4GiBAreCutWholeWithTheRightSteps) {
#if defined(__SANITIZE_THREAD__)
    // The sanitizer shadows every byte handed to write(): some 13 GiB for this one test. What
    // it checks is lengths, not threads, and the other builds run it.
    GTEST_SKIP() << "too large for ThreadSanitizer";
#endif
    // A sparse 4 GiB + 100 bytes source; the two 2 GiB pieces go to /dev/null, so the test
    // reads and writes nothing but the last 100 bytes.
    const std::string path = m_dir / "big.bin";
    // Just past what 32 bits can count: a size or offset kept in 32 bits would see a source of 100
    // bytes.
    const std::uint64_t size = (std::uint64_t{4} << 30) + 100;
    test_support::WriteSparseFile(path, size, "tail");
    // The links exist, so each gets the overwrite question, and on Yes the 2 GiB written to it are
    // thrown away.
    ASSERT_EQ(::symlink("/dev/null", (m_dir / "big.000").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", (m_dir / "big.001").c_str()), 0);
    // 2 GiB, one more than a signed 32-bit number can hold.
    m_settings.cutSize = 0x80000000u;
    CCutFile job(path, m_settings);
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES}, {IDP_OVERWRITE, kYesNo, IDYES}});
        job.Cut();
    }
    EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
    // The whole product is divided, not each step: 2 * 2^31 * 100 / (2^32 + 100) is just under 100
    // and gives 99, the third 149. Adding up a rounded step of 49 would give 98 and 147. The
    // products need more than 32 bits.
    EXPECT_EQ(m_positions, (std::vector<int>{49, 99, 149}));
    // The last 100 bytes of the sparse source: 96 from the hole, which read as zeros, and the 4
    // written at its end.
    EXPECT_EQ(ReadFile(m_dir / "big.002"), std::string(96, '\0') + "tail");
    EXPECT_EQ(ReadFile(m_dir / "big.kpl"), LogBytes("big.bin", {"big.000", "big.001", "big.002"}));
}

// The default pool follows the CPUs the process may run on (taskset, a container), not the
// CPUs online: with two of them, one writer beside the worker.
TEST(CutFileJobs, TheDefaultPoolCountsTheCpusOfTheAffinityMask) {
    cpu_set_t all;
    // The mask is kept so that it can be put back after each case. The CPUs are picked from it, as
    // a container may not allow numbers 0 to 2.
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) cpus.push_back(cpu);
    }
    if (cpus.size() < 3) GTEST_SKIP() << "needs 3 CPUs to choose from, has " << cpus.size();
    struct Case {
        std::size_t cpus;
        unsigned writers;
    };
    // One CPU is left to the worker: 3 give 2 writers and 2 give 1. A single CPU still gives 1,
    // not 0.
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 2}}) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t i = 0; i < c.cpus; ++i) CPU_SET(cpus[i], &some);
        ASSERT_EQ(::sched_setaffinity(0, sizeof some, &some), 0);
        const unsigned writers = CCutFile::DefaultJobs();
        // The full mask returns before the count is compared, so the next case and the last check
        // start from it whatever the result.
        ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
        EXPECT_EQ(writers, c.writers) << c.cpus << " CPUs";
    }
    // One less than the CPUs, held between 1 and 8: 4 CPUs give 3 writers, 16 give 8.
    EXPECT_EQ(CCutFile::DefaultJobs(), std::clamp<unsigned>(cpus.size() - 1, 1, 8));
}
