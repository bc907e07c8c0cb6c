/*
 * Checks how a target is joined from its pieces, and how the log naming target and pieces is read,
 * edited and saved. Most tests write pieces and a log into a temporary folder, read the log into a
 * CAppendFile, run Append while a ScriptedPrompt holds the expected questions with their answers,
 * and then compare the end of the run and the bytes on disk. The log has to be read, or the pieces
 * set by hand, before Append, and the prompt has to live for the whole run. Tests of the editing
 * calls need no piece files, as those calls work on names.
 */
#include "engine/jobs/append_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/archive/archive.h"
#include "engine/archive/archive_exception.h"
#include "engine/archive/path_rules.h"
#include "platform/file.h"
#include "res/resource.h"
#include "tests/support/fake_sysfs.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/file_util.h"
#include "tests/support/flush_recorder.h"
#include "tests/support/job_test.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_dir.h"

using test_support::Exists;
using test_support::LogBytes;
using test_support::Pattern;
using test_support::PromptStep;
using test_support::ReadFile;
using test_support::ScriptedPrompt;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// The overwrite question uses this style; a piece or target that cannot be opened uses the next
// one, and a message that only reports why the run stopped uses the last.
constexpr platform::PromptStyle kYesNo = MB_YESNO | MB_ICONEXCLAMATION;
constexpr platform::PromptStyle kRetryCancel = MB_RETRYCANCEL | MB_ICONEXCLAMATION;
constexpr platform::PromptStyle kStopped = MB_OK | MB_ICONEXCLAMATION;

// Reads a log file the way the document does.
void ReadLog(CAppendFile& job, const std::string& path) {
    // The path goes to the archive as well as to the file, since the job takes its log file and
    // log folder from it. A log that ends early leaves here as a CArchiveException.
    platform::File file;
    // A failed ASSERT returns from this helper only, so the calling test goes on with a job that
    // has read nothing.
    ASSERT_EQ(file.OpenForRead(path), platform::Error::kNone) << path;
    CArchive ar(file, CArchive::load, path);
    job.Serialize(ar);
}

// Copies the job's list into a vector, so that a whole list can be compared, and printed on a
// mismatch, in one EXPECT_EQ.
std::vector<std::string> Pieces(const CAppendFile& job) {
    return {job.GetPieceList().begin(), job.GetPieceList().end()};
}

// Counts the bytes written into a named pipe at path, and keeps the last few, from a thread of
// its own until the writer closes it: shows what a join carried without storing it.
class PipeReader {
public:
    // The thread starts last because Read uses m_fd. A throw before that leaves no thread to join.
    explicit PipeReader(const std::string& path) {
        // mkfifo fails if something already has this name, so the reader must be made before
        // anything else puts a file there.
        if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        // Open before any writer, so that the writer's open finds a reader at once. Until a
        // writer comes, poll waits; once it has closed, poll reports the hang-up.
        m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) throw std::runtime_error("cannot open the pipe");
        m_thread = std::thread([this] { Read(); });
    }
    // The thread is joined before the descriptor is closed, as it may still be polling or reading
    // it. After Count there is nothing left to join, hence the test.
    ~PipeReader() {
        if (m_thread.joinable()) m_thread.join();
        ::close(m_fd);
    }
    // Waits for the writer to close the pipe.
    std::uint64_t Count() {
        // The join is also what makes m_count and m_tail readable without a lock: the thread has
        // ended, and its writes are visible here.
        if (m_thread.joinable()) m_thread.join();
        return m_count;
    }
    // Call this after Count, since until the join the reader thread may still be changing the
    // string.
    const std::string& Tail() const { return m_tail; }

private:
    // Runs on m_thread alone. It ends when the writer closes the pipe, when poll gives up, or on a
    // read error that is not worth another try.
    void Read() {
        std::vector<char> buffer(1 << 20);
        pollfd fd{m_fd, POLLIN, 0};
        // A minute with neither data nor a hang-up ends the loop, so a join that never opens the
        // pipe makes the test fail instead of hanging it in Count or the destructor.
        while (::poll(&fd, 1, 60000) > 0) {
            const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
            // Zero bytes is the end of the stream: the writer has closed the pipe and everything
            // it wrote has been read.
            if (n == 0) return;
            if (n < 0) {
                // The descriptor does not block, so there may be nothing to read yet, and a signal
                // may interrupt the call. Neither is the end of the data.
                if (errno == EAGAIN || errno == EINTR) continue;
                return;
            }
            m_count += static_cast<std::uint64_t>(n);
            m_tail = (m_tail + std::string(buffer.data(), static_cast<std::size_t>(n)));
            // Sixteen bytes are just enough for the one check made on them: 9 zero bytes, "end"
            // (3) and "tail" (4).
            if (m_tail.size() > 16) m_tail.erase(0, m_tail.size() - 16);
        }
    }

    int m_fd = -1;
    // 64 bits wide, because the count goes past 4 GiB.
    std::uint64_t m_count = 0;
    std::string m_tail;
    // Joined once, by Count or by the destructor, whichever comes first.
    std::thread m_thread;
};

// The folder and the records of the progress dialog (m_positions, m_closed, m_shownText,
// m_shownCaption) come from JobTest. m_closed adds up over the runs of one test, so a test with
// two runs expects 2.
class AppendFileTest : public test_support::JobTest {
protected:
    // Pieces movie.000... of the given contents and their log file movie.kpl in the test's
    // folder, read into job.
    void MakeTarget(CAppendFile& job, const std::vector<std::string>& contents) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            // One digit follows "movie.00", so the names keep three digits for up to ten pieces;
            // an eleventh would be called movie.0010.
            names.push_back("movie.00" + std::to_string(i));
            WriteFile(m_dir / names.back(), contents[i]);
        }
        WriteFile(m_dir / "movie.kpl", LogBytes("movie.avi", names));
        ReadLog(job, m_dir / "movie.kpl");
    }
};

}  // namespace

// The log holds bare names. The folder in front of each piece comes from the path the log was read
// from, and GetLogDir ends in a slash.
TEST_F(AppendFileTest, ReadingTheWorkedExampleGivesPiecesInTheLogFolder) {
    WriteFile(m_dir / "movie.kpl", LogBytes("movie.avi", {"movie.000", "movie.001", "movie.002"}));
    CAppendFile job;
    ReadLog(job, m_dir / "movie.kpl");
    EXPECT_EQ(job.GetName(), "movie.avi");
    EXPECT_EQ(job.GetLogFile(), m_dir / "movie.kpl");
    EXPECT_EQ(job.GetLogDir(), m_dir.Path() + "/");
    EXPECT_EQ(Pieces(job), (std::vector<std::string>{m_dir / "movie.000", m_dir / "movie.001",
                                                     m_dir / "movie.002"}));
}

// The relative path must be resolved while the log is read: the current folder is changed back
// before the checks and the join, so a path kept as "cut/movie.kpl" would no longer lead to the
// pieces.
TEST_F(AppendFileTest, ALogNamedRelativeToTheCurrentFolderJoinsFromItsFolder) {
    std::filesystem::create_directory(m_dir / "cut");
    WriteFile(m_dir / "cut/movie.000", "abc");
    WriteFile(m_dir / "cut/movie.001", "de");
    WriteFile(m_dir / "cut/movie.kpl", LogBytes("movie.avi", {"movie.000", "movie.001"}));
    const auto saved = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is saved first and put back right
    // after the read.
    std::filesystem::current_path(m_dir.Path());
    CAppendFile job;
    ReadLog(job, "cut/movie.kpl");
    std::filesystem::current_path(saved);
    EXPECT_EQ(job.GetLogFile(), m_dir / "cut/movie.kpl");
    EXPECT_EQ(job.GetLogDir(), m_dir / "cut/");
    // Runs from the restored folder, which shows that neither the pieces nor the target depend on
    // the current one.
    job.Append();
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
    EXPECT_EQ(ReadFile(m_dir / "cut/movie.avi"), "abcde");
}

TEST_F(AppendFileTest, ReadingNamesAsTheyAreStored) {
    // The first row is written out byte by byte: a length byte 8, the 8 letters of ShellNew and a
    // two-byte count of 0 make 11. The length has to be given, or the literal would end at its
    // first zero byte. In the CP932 row the folder's second byte, 0x11, cannot follow 0x91 in that
    // encoding, so the name decodes only if the folder is cut off first.
    const struct {
        const char* label;
        std::string logName;
        std::string bytes;
        std::string name;
        std::vector<std::string> pieces;  // below the log folder
    } cases[] = {
        {"the template takes its name from its file",
         "backup.kpl",
         std::string("\x08ShellNew\x00\x00", 11),
         "backup",
         {}},
        {"only the exact word counts",
         "backup.kpl",
         LogBytes("shellnew", {"a"}),
         "shellnew",
         {"a"}},
        {"count 0 is a target without pieces", "x.kpl", LogBytes("x.bin", {}), "x.bin", {}},
        {"a stored folder is dropped from the target name",
         "x.kpl",
         LogBytes("../../etc/passwd", {"p.000"}),
         "passwd",
         {"p.000"}},
        {"an absolute target name keeps its last component only",
         "x.kpl",
         LogBytes("/tmp/evil", {"p.000"}),
         "evil",
         {"p.000"}},
        {"piece entries keep their last component only",
         "x.kpl",
         LogBytes("x.bin", {"sub/p.000", "../../etc/hostname", "/etc/passwd", ""}),
         "x.bin",
         {"p.000", "hostname", "passwd", ""}},
        {"a stored folder plays no part in decoding a name from CP932",
         "x.kpl",
         LogBytes("\x91\x11/\x93\xAE\x89\xE6.avi", {"\x91\x11/\x93\xAE\x89\xE6.000"}),
         "動画.avi",
         {"動画.000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A folder for each row, since several rows use the same log name.
        TempDir dir;
        WriteFile(dir / c.logName, c.bytes);
        CAppendFile job;
        ReadLog(job, dir / c.logName);
        EXPECT_EQ(job.GetName(), c.name);
        std::vector<std::string> expected;
        for (const std::string& piece : c.pieces) expected.push_back(dir / piece);
        EXPECT_EQ(Pieces(job), expected);
    }
}

TEST_F(AppendFileTest, ALogMadeOnWindowsJoinsItsPiecesByTheirDecodedOrStoredNames) {
    // Pieces renamed to UTF-8 on the way, except one that kept its Shift-JIS bytes.
    WriteFile(m_dir / "ﾃｽﾄ.000", "one,");
    // This file keeps its raw bytes as its name on disk, while the job lists the piece under its
    // decoded name.
    WriteFile(m_dir / "\x93\xAE\x89\xE6.001", "two,");
    WriteFile(m_dir / "表.002", "three");
    WriteFile(
        m_dir / "x.kpl",
        LogBytes("\xC3\xBD\xC4.txt", {"\xC3\xBD\xC4.000", "\x93\xAE\x89\xE6.001", "\x95\x5C.002"}));
    CAppendFile job;
    ReadLog(job, m_dir / "x.kpl");
    EXPECT_EQ(job.GetName(), "ﾃｽﾄ.txt");
    EXPECT_EQ(Pieces(job),
              (std::vector<std::string>{m_dir / "ﾃｽﾄ.000", m_dir / "動画.001", m_dir / "表.002"}));
    // No piece has the decoded name 動画.001 on disk, so the join has to fall back to the name as
    // the log stored it. Otherwise it would ask for a missing piece.
    job.Append();
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
    EXPECT_EQ(ReadFile(m_dir / "ﾃｽﾄ.txt"), "one,two,three");
    // The target is made under its decoded name only; the stored bytes are no name for a new file.
    EXPECT_FALSE(Exists(m_dir / "\xC3\xBD\xC4.txt"));

    // Saved back, the names are UTF-8.
    job.SaveLogFile();
    // Even the piece found by its raw bytes is saved under its decoded name.
    EXPECT_EQ(ReadFile(m_dir / "x.kpl"), LogBytes("ﾃｽﾄ.txt", {"ﾃｽﾄ.000", "動画.001", "表.002"}));
}

TEST_F(AppendFileTest, AFileThatEndsEarlyFailsTheRead) {
    // Lengths are given so that zero bytes stay in the strings. In the first row the name takes 1
    // + 9 bytes, the count of 3 takes 2 and the single piece 1 + 9, which makes 22. In the second
    // a length of 9 is followed by only 5 letters.
    const std::string cases[] = {
        std::string("\x09movie.avi\x03\x00\x09movie.000", 22),  // two pieces missing
        std::string("\x09movie", 6),                            // the name cut short
        std::string("\x01x\xFF\xFF\xFF\xFF\xFF\x7F", 8),        // a count far beyond the file
        std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7Fx", 8),        // a length far beyond the file
        std::string(),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        WriteFile(m_dir / "bad.kpl", bytes);
        CAppendFile job;
        // ADD_FAILURE is reached only when nothing is thrown. Another kind of exception, such as a
        // failed allocation for a huge count, is not caught here and fails the test too.
        try {
            ReadLog(job, m_dir / "bad.kpl");
            ADD_FAILURE() << "read";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        }
    }
}

TEST_F(AppendFileTest, SavedTargetsReadBackWithTheirPiecesInTheLogFolder) {
    TempDir other;
    CAppendFile job("joined.bin");
    // An index of -1 adds at the end. Neither piece exists on disk, and saving does not need them.
    job.InsertFile(m_dir / "a/part.000", -1);
    job.InsertFile(other / "part.001", -1);
    job.SetLogFile(m_dir / "joined.kpl");
    {
        // A script without questions: this save has nothing to ask or report.
        ScriptedPrompt prompt;
        job.SaveLogFile();
    }
    EXPECT_EQ(ReadFile(m_dir / "joined.kpl"), LogBytes("joined.bin", {"part.000", "part.001"}));
    CAppendFile back;
    ReadLog(back, m_dir / "joined.kpl");
    EXPECT_EQ(back.GetName(), "joined.bin");
    // The folders the pieces were added from are not stored, so both come back in the log's
    // folder, although one was in a subfolder and the other in a different folder.
    EXPECT_EQ(Pieces(back), (std::vector<std::string>{m_dir / "part.000", m_dir / "part.001"}));
}

TEST_F(AppendFileTest, ATargetMadeByHandLivesInTheCurrentFolderUntilAJoinFolderIsSet) {
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.Path());
    // The job takes the current folder as its log folder when it is made, and keeps it when the
    // current folder changes later.
    CAppendFile job("joined.bin");
    job.InsertFile("/elsewhere/p.000", -1);
    EXPECT_EQ(job.GetLogDir(), m_dir.Path() + "/");
    // A job made by hand has no log path until its first save gives it one.
    EXPECT_TRUE(job.GetLogFile().empty());

    TempDir later;
    std::filesystem::current_path(later.Path());
    // The new log path is the bare name joined.kpl, so the file lands in the folder that is
    // current at the save, while GetLogDir still gives the folder of construction.
    job.SaveLogFile();
    EXPECT_EQ(job.GetLogFile(), "joined.kpl");
    EXPECT_EQ(ReadFile(later / "joined.kpl"), LogBytes("joined.bin", {"p.000"}));
    std::filesystem::current_path(saved);
    EXPECT_EQ(job.GetLogDir(), m_dir.Path() + "/");

    // The folder is not made for the log: the save fails with its message, keeping the path.
    CAppendFile other("archive");  // no dot: the whole name
    // With a join folder set, the first save puts the log there instead of under a bare name.
    other.SetSettings({.writeDir = m_dir / "restore"});
    {
        ScriptedPrompt prompt({{IDP_CANNOT_WRITE_LOG, MB_OK, IDOK}});
        other.SaveLogFile();
    }
    EXPECT_EQ(other.GetLogFile(), m_dir / "restore/archive.kpl");
    EXPECT_FALSE(Exists(m_dir / "restore"));
    std::filesystem::create_directory(m_dir / "restore");
    // The path chosen by the failed save is used again, and now that the folder exists no message
    // comes.
    other.SaveLogFile();
    EXPECT_EQ(ReadFile(m_dir / "restore/archive.kpl"), LogBytes("archive", {}));
}

TEST(AppendFileEdit, RemoveFile) {
    // Pieces go by position, not by name: index 2 of a, b, a leaves a, b, where a search by name
    // would leave b, a. Index -1 means the target, which reports kDestroyed but keeps its list.
    // Taking the only piece reports kDestroyed as well, with the list emptied. An index equal to
    // the number of pieces is already out of range.
    const struct {
        const char* label;
        std::vector<std::string> pieces;
        int piece;
        int result;
        std::vector<std::string> left;
    } cases[] = {
        {"the target itself", {"a", "b"}, -1, CAppendFile::kDestroyed, {"a", "b"}},
        {"the second of two equal pieces",
         {"a", "b", "a"},
         2,
         CAppendFile::kRemovedPiece,
         {"a", "b"}},
        {"the only piece", {"a"}, 0, CAppendFile::kDestroyed, {}},
        {"past the last piece", {"a", "b"}, 2, CAppendFile::kNotFound, {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CAppendFile job("t");
        job.SetPieces(c.pieces);
        ScriptedPrompt prompt;  // asks nothing, saves nothing without the flag
        EXPECT_EQ(job.RemoveFile(c.piece, false), c.result);
        EXPECT_EQ(Pieces(job), c.left);
    }
}

TEST(AppendFileEdit, RemovingTheTargetSavesItOnlyWhenAsked) {
    TempDir dir;
    // False comes first: after a pass with true the log would exist, and its absence could not be
    // checked.
    for (bool save : {false, true}) {
        CAppendFile job("t.bin");
        job.SetPieces({"/x/p.000"});
        job.SetLogFile(dir / "t.kpl");
        EXPECT_EQ(job.RemoveFile(-1, save), CAppendFile::kDestroyed);
        EXPECT_EQ(Exists(dir / "t.kpl"), save);
    }
    // The log left by the second pass still lists the piece, as removing the target does not empty
    // its list.
    EXPECT_EQ(ReadFile(dir / "t.kpl"), LogBytes("t.bin", {"p.000"}));
}

// Saved as the cut writes its log: a link in the log's place is replaced, and a save that
// fails leaves the earlier log, not an empty or partial one.
TEST(AppendFileEdit, SavingALogReplacesALinkAndIsWholeOrAbsent) {
    TempDir dir;
    TempDir outside;
    WriteFile(outside / "victim", "keep");
    ASSERT_EQ(::symlink((outside / "victim").c_str(), (dir / "t.kpl").c_str()), 0);
    CAppendFile job("t.bin");
    job.SetPieces({"/x/p.000", "/x/p.001"});
    job.SetLogFile(dir / "t.kpl");
    job.SaveLogFile();
    // Writing through the link would have changed this file, which lies outside the log's folder.
    EXPECT_EQ(ReadFile(outside / "victim"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "t.kpl"));
    const std::string saved = LogBytes("t.bin", {"p.000", "p.001"});
    EXPECT_EQ(ReadFile(dir / "t.kpl"), saved);

    job.InsertFile("/x/p.002", -1);
    {
        // The log with two pieces is exactly 20 bytes: 1 + 5 for the name, 2 for the count and 6
        // for each piece. The third piece makes it 26, so the write hits the limit. The block ends
        // the limit before other files are written.
        test_support::FileSizeLimit limit(20);
        ScriptedPrompt prompt({{IDP_CANNOT_WRITE_LOG, MB_OK, IDOK}});
        job.SaveLogFile();
    }
    EXPECT_EQ(ReadFile(dir / "t.kpl"), saved);
    // The folder may hold t.kpl and nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << "a temporary log was left behind";
}

TEST(AppendFileEdit, InsertFile) {
    // The new piece goes behind the given index: 0 in a, b gives a, n, b. Index -1 means the end,
    // also for an empty list, and an index equal to the number of pieces is refused with the list
    // unchanged. Duplicates are allowed.
    const struct {
        const char* label;
        std::vector<std::string> pieces;
        int after;
        bool result;
        std::vector<std::string> pieces_after;
    } cases[] = {
        {"for the target: at the end", {"a", "b"}, -1, true, {"a", "b", "n"}},
        {"into an empty target", {}, -1, true, {"n"}},
        {"after the second of two equal pieces", {"a", "b", "a"}, 2, true, {"a", "b", "a", "n"}},
        {"after the first piece", {"a", "b"}, 0, true, {"a", "n", "b"}},
        {"past the last piece", {"a"}, 1, false, {"a"}},
        {"the same piece again", {"n"}, 0, true, {"n", "n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CAppendFile job("t");
        job.SetPieces(c.pieces);
        EXPECT_EQ(job.InsertFile("n", c.after), c.result);
        EXPECT_EQ(Pieces(job), c.pieces_after);
    }
}

TEST(AppendFileEdit, Sort) {
    // The order ignores case, and entries equal but for case keep the order they came in, as the
    // first two rows show from both sides. Digits are compared as characters, so movie.1000 comes
    // before movie.999 because '1' is less than '9'. Folding is to lower case: with upper case,
    // 'Z' (0x5A) would come before '_'.
    const struct {
        std::vector<std::string> pieces;
        std::vector<std::string> sorted;
    } cases[] = {
        {{"B.001", "a.000", "A.000"}, {"a.000", "A.000", "B.001"}},
        {{"A.000", "B.001", "a.000"}, {"A.000", "a.000", "B.001"}},
        {{"movie.999", "movie.1000"}, {"movie.1000", "movie.999"}},
        {{"ab", "a", "AB", ""}, {"", "a", "ab", "AB"}},
        // Only A-Z fold; '_' (0x5F) lies between 'Z' and 'a', bytes above 0x7F after all ASCII.
        {{"\xEF\xBD\xB1", "_", "z", "Z_"}, {"_", "z", "Z_", "\xEF\xBD\xB1"}},
        // The folder is part of the entry.
        {{"/b/x.000", "/a/y.000", "/A/x.001"}, {"/A/x.001", "/a/y.000", "/b/x.000"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pieces));
        CAppendFile job("t");
        job.SetPieces(c.pieces);
        job.Sort();
        EXPECT_EQ(Pieces(job), c.sorted);
    }
}

TEST_F(AppendFileTest, JoinsThePiecesInOrderIntoTheLogFolder) {
    // The last piece is much shorter than the others, so progress by bytes and progress by pieces
    // would give different positions.
    const std::vector<std::string> parts = {Pattern(100, 1), Pattern(100, 2), Pattern(100, 3),
                                            Pattern(7, 4)};
    CAppendFile job;
    MakeTarget(job, parts);
    EXPECT_TRUE(job.Append());
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
    EXPECT_EQ(ReadFile(m_dir / "movie.avi"), parts[0] + parts[1] + parts[2] + parts[3]);
    // Each finished piece counts the same: with four pieces a step is 25, for the 7-byte piece
    // too.
    EXPECT_EQ(m_positions, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(m_closed, 1);
    EXPECT_EQ(m_shownText, "\"" + m_dir / "movie.avi" + "\"を結合中...");
    EXPECT_EQ(m_shownCaption, "ファイルを結合中");

    // A run changes nothing of the job: it joins again, this time over its earlier result.
    ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES}});
    job.Append();
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
    EXPECT_EQ(ReadFile(m_dir / "movie.avi"), parts[0] + parts[1] + parts[2] + parts[3]);
}

TEST_F(AppendFileTest, JoinFolders) {
    CAppendFile job;
    MakeTarget(job, {"abc", "de"});
    TempDir restore;
    // A relative join folder lies below the log's folder, but the dialog shows it as it was given.
    // A trailing slash makes no difference.
    const struct {
        std::string folder;
        std::string written;
        std::string shown;
    } cases[] = {
        {restore.Path(), restore / "movie.avi", restore / "movie.avi"},
        {"out", m_dir / "out/movie.avi", "out/movie.avi"},
        {"out/", m_dir / "out/movie.avi", "out/movie.avi"},  // already made: no error
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // The second and third rows write the same file; without this the third run would ask
        // whether to overwrite it.
        std::filesystem::remove(c.written);
        job.SetSettings({.writeDir = c.folder});
        job.Append();
        EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
        EXPECT_EQ(ReadFile(c.written), "abcde");
        EXPECT_EQ(m_shownText, "\"" + c.shown + "\"を結合中...");
    }
    EXPECT_FALSE(Exists(m_dir / "movie.avi"));

    // Only the last level of a join folder is made. Here its parent is missing too, so the run
    // fails and leaves no half-made path behind.
    job.SetSettings({.writeDir = m_dir / "missing/set1"});
    ScriptedPrompt prompt({{IDP_CANNOT_MAKE_FOLDER, MB_OK, IDOK}});
    job.Append();
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kFailed);
    EXPECT_FALSE(Exists(m_dir / "missing"));
    // Three completed runs and the failed one: the dialog is closed after a failure as well.
    EXPECT_EQ(m_closed, 4);
}

TEST_F(AppendFileTest, AnExistingTargetIsReplacedOnYesAndLeftAloneOnNo) {
    CAppendFile job;
    MakeTarget(job, {"abc", "de"});
    // Much longer than the 5 joined bytes, so old bytes left behind the new ones would show up in
    // the comparison after Yes.
    const std::string longer(1000, 'x');
    WriteFile(m_dir / "movie.avi", longer);
    {
        // No reads nothing: a missing piece would ask.
        std::filesystem::remove(m_dir / "movie.001");
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDNO}});
        job.Append();
    }
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kRefused);
    EXPECT_EQ(ReadFile(m_dir / "movie.avi"), longer);
    // A refused run ends before its first progress step.
    EXPECT_TRUE(m_positions.empty());

    WriteFile(m_dir / "movie.001", "de");
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES}});
        job.Append();
    }
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
    EXPECT_EQ(ReadFile(m_dir / "movie.avi"), "abcde");
}

TEST_F(AppendFileTest, ATargetWithoutPiecesIsAnEmptyFile) {
    WriteFile(m_dir / "empty.kpl", LogBytes("empty.bin", {}));
    CAppendFile job;
    ReadLog(job, m_dir / "empty.kpl");
    job.Append();
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
    EXPECT_EQ(ReadFile(m_dir / "empty.bin"), "");

    // Without pieces there is nothing to write over the old bytes, so the run has to empty the
    // target itself.
    WriteFile(m_dir / "empty.bin", "old");
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES}});
        job.Append();
    }
    EXPECT_EQ(ReadFile(m_dir / "empty.bin"), "");
    // Progress moves only when a piece is done, so neither run reports a step.
    EXPECT_TRUE(m_positions.empty());
    EXPECT_EQ(m_closed, 2);
}

TEST_F(AppendFileTest, AMissingPieceIsAskedForUntilItIsThere) {
    CAppendFile job;
    MakeTarget(job, {"abc", "de", "f"});
    // The first Retry finds the piece still missing and must lead to the same question again. The
    // file is written during the second question, so that Retry succeeds.
    std::filesystem::remove(m_dir / "movie.001");
    {
        // The user "changes disks" between the two questions.
        ScriptedPrompt prompt({{IDP_CANNOT_OPEN, kRetryCancel, IDRETRY},
                               {IDP_CANNOT_OPEN, kRetryCancel, IDRETRY,
                                [&] { WriteFile(m_dir / "movie.001", "de"); }}});
        job.Append();
    }
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
    EXPECT_EQ(ReadFile(m_dir / "movie.avi"), "abcdef");

    std::filesystem::remove(m_dir / "movie.002");
    {
        // The target is left from the first run, so the overwrite question comes first and the
        // missing piece only when its turn comes.
        ScriptedPrompt prompt(
            {{IDP_OVERWRITE, kYesNo, IDYES}, {IDP_CANNOT_OPEN, kRetryCancel, IDCANCEL}});
        job.Append();
    }
    // Cancel in this question counts as a failure, not as kCancelled, which stands for Cancel in
    // the progress dialog. The pieces already joined stay in the target.
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kFailed);
    EXPECT_EQ(ReadFile(m_dir / "movie.avi"), "abcde");
}

// The joined file is on a removable disk (or, with always, on any disk) before the run ends,
// each piece's write-back started once it is in; elsewhere the kernel writes it back, as it
// does cat's output. The disk that holds the target is decided, not the pieces' one.
TEST_F(AppendFileTest, WhereTheJoinedFileGoesDecidesWhetherTheRunFlushesIt) {
    using Mode = COutputFlush::Mode;
    // One row: the flush mode, whether the target's disk counts as removable, and whether the run
    // is expected to flush. The mode decides alone for kAlways and kNever; only kAutomatic looks
    // at the disk.
    struct Case {
        Mode mode;
        bool removable;
        bool flushed;
    };
    TempDir out;
    for (const Case& c : {Case{Mode::kAutomatic, true, true}, Case{Mode::kAutomatic, false, false},
                          Case{Mode::kAlways, false, true}, Case{Mode::kNever, true, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << static_cast<int>(c.mode) << ", removable " << c.removable);
        test_support::FakeSysfs sysfs;
        // Only the file system of the join folder is described. The pieces lie in m_dir, so the
        // answer has to come from the target's place.
        sysfs.PutFileSystemOf(out.Path(), c.removable);
        // Keeps the overwrite question away, as no prompt is scripted in this test.
        std::filesystem::remove(out / "movie.avi");
        CAppendFile job;
        MakeTarget(job, {"abc", "de", "f"});
        job.SetSettings({.writeDir = out.Path(), .flush = c.mode, .media = sysfs.Media()});
        test_support::FlushRecorder recorder;
        job.Append();
        EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
        EXPECT_EQ(ReadFile(out / "movie.avi"), "abcdef");
        // One flush for the whole run, but a write-back for each of the three pieces, all of them
        // on the target.
        EXPECT_EQ(recorder.FileSystemFlushes(), c.flushed ? 1U : 0U);
        EXPECT_EQ(recorder.WriteBacksStarted(), c.flushed ? std::vector<std::string>(3, "movie.avi")
                                                          : std::vector<std::string>());
    }
}

// Asking for the disk that holds a piece invites taking out the one that holds the target
// too: what the target holds is on its disk first, even with never.
TEST_F(AppendFileTest, AskingForAPieceFlushesTheTargetFirstEvenWithNever) {
    CAppendFile job;
    MakeTarget(job, {"abc", "de"});
    JoinSettings never;
    never.flush = COutputFlush::Mode::kNever;
    job.SetSettings(never);
    std::filesystem::remove(m_dir / "movie.001");
    test_support::FlushRecorder recorder;
    // Taken while the question is open. The count after the run could not tell a flush made before
    // the question from one made at the end.
    std::size_t flushedAtQuestion = 0;
    {
        ScriptedPrompt prompt({{IDP_CANNOT_OPEN, kRetryCancel, IDCANCEL,
                                [&] { flushedAtQuestion = recorder.FileSystemFlushes(); }}});
        job.Append();
    }
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kFailed);
    EXPECT_EQ(flushedAtQuestion, 1U);
    EXPECT_EQ(ReadFile(m_dir / "movie.avi"), "abc");
}

TEST_F(AppendFileTest, AnEmptyPieceEndsTheRunAndKeepsWhatCameBefore) {
    CAppendFile job;
    MakeTarget(job, {"abc", "", "f"});
    {
        // There is no retry for an empty piece: the message has only an OK button and the run is
        // over.
        ScriptedPrompt prompt({{IDP_MAPPING_FAILED, kStopped, IDOK}});
        job.Append();
    }
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kFailed);
    EXPECT_EQ(ReadFile(m_dir / "movie.avi"), "abc");
    // Only the first piece was finished; the third is never reached, so the target stays at "abc".
    EXPECT_EQ(m_positions.size(), 1u);
}

TEST_F(AppendFileTest, ATargetThatCannotBeOpenedIsRetriedOrGivenUp) {
    CAppendFile job;
    MakeTarget(job, {"abc"});
    // A folder in the target's place cannot be opened for writing, and it brings up the retry
    // question without an overwrite question first.
    std::filesystem::create_directory(m_dir / "movie.avi");
    {
        ScriptedPrompt prompt({{IDP_CANNOT_OPEN_WRITE, kRetryCancel, IDRETRY,
                                [&] { std::filesystem::remove(m_dir / "movie.avi"); }}});
        job.Append();
    }
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
    EXPECT_EQ(ReadFile(m_dir / "movie.avi"), "abc");

    // The first run left a regular file under this name, which has to go before a folder can take
    // its place.
    std::filesystem::remove(m_dir / "movie.avi");
    std::filesystem::create_directory(m_dir / "movie.avi");
    {
        ScriptedPrompt prompt({{IDP_CANNOT_OPEN_WRITE, kRetryCancel, IDCANCEL}});
        job.Append();
    }
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kFailed);
}

TEST_F(AppendFileTest, AJoinNeverWritesOverOneOfItsOwnPieces) {
    const struct {
        const char* label;
        std::string name;  // the target's name in the log
        bool hardLink;     // the target path is a hard link to the second piece
    } cases[] = {
        {"the target is the second piece by name", "movie.001", false},
        {"the target is a hard link to the second piece", "movie.avi", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteFile(dir / "movie.000", "abc");
        WriteFile(dir / "movie.001", "de");
        // A hard link has a name of its own, so comparing paths would not show that target and
        // piece are one file.
        if (c.hardLink) {
            ASSERT_EQ(::link((dir / "movie.001").c_str(), (dir / c.name).c_str()), 0);
        }
        WriteFile(dir / "movie.kpl", LogBytes(c.name, {"movie.000", "movie.001"}));
        CAppendFile job;
        ReadLog(job, dir / "movie.kpl");
        {
            // Retry checks again and refuses again, so the answer cannot force the write. The
            // overwrite question is not asked, as a Yes there would destroy the piece.
            ScriptedPrompt prompt({{IDP_CANNOT_OPEN_WRITE, kRetryCancel, IDRETRY},
                                   {IDP_CANNOT_OPEN_WRITE, kRetryCancel, IDCANCEL}});
            job.Append();
        }
        EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kFailed);
        EXPECT_EQ(ReadFile(dir / "movie.000"), "abc");
        EXPECT_EQ(ReadFile(dir / "movie.001"), "de");
    }
}

TEST_F(AppendFileTest, CancelBetweenPiecesKeepsThePiecesJoinedSoFar) {
    CAppendFile job;
    MakeTarget(job, {"abc", "de", "f"});
    // The second piece is missing, so its question holds the worker inside that piece while
    // the user presses Cancel after the first step.
    std::filesystem::remove(m_dir / "movie.001");
    // Two signals fix the order between the worker and the dialog: the worker reports that it is
    // inside the second piece, the dialog then presses Cancel, and only after that does the worker
    // go on. Without them the cancel could come before the second piece was begun or after the
    // whole join was done.
    std::promise<void> inSecondPiece;
    std::promise<void> cancelled;
    m_onCommand = [&](CModalDialog& dialog, unsigned id) {
        // Only the first step may do this, since get_future and set_value can each be used once on
        // a promise.
        if (id == ID_PROGRESS_STEP && m_positions.size() == 1) {
            inSecondPiece.get_future().wait();
            dialog.OnCommand(IDCANCEL);
            cancelled.set_value();
        }
    };
    {
        ScriptedPrompt prompt({{IDP_CANNOT_OPEN, kRetryCancel, IDRETRY, [&] {
                                    WriteFile(m_dir / "movie.001", "de");
                                    // The file is written before the signal, and the wait below
                                    // holds the answer back until Cancel has been pressed. Retry
                                    // then finds the piece.
                                    inSecondPiece.set_value();
                                    cancelled.get_future().wait();
                                }}});
        job.Append();
    }
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCancelled);
    // Cancel takes effect between pieces: the second one, already begun, is joined whole, and the
    // third is not started.
    EXPECT_EQ(ReadFile(m_dir / "movie.avi"), "abcde");
    EXPECT_EQ(m_positions.size(), 2u);
    EXPECT_EQ(m_closed, 1);

    // The next run starts with the flag cleared.
    m_onCommand = nullptr;
    ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES}});
    job.Append();
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
    EXPECT_EQ(ReadFile(m_dir / "movie.avi"), "abcdef");
}

TEST_F(AppendFileTest, AFullDiskEndsTheRun) {
    CAppendFile job;
    MakeTarget(job, {"abc", "de"});
    // A link to /dev/full would be replaced; the device itself is written.
    job.SetName("full");
    // Name and folder together make the target /dev/full, a device that refuses every write for
    // lack of space. It exists already, hence the overwrite question before the disk-full message.
    job.SetSettings({.writeDir = "/dev"});
    ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES}, {IDP_DISK_FULL, kStopped, IDOK}});
    job.Append();
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kFailed);
    EXPECT_TRUE(m_positions.empty());
}

TEST_F(AppendFileTest, AnyOtherWriteErrorLeavesTheTargetCutShort) {
    const std::string first = Pattern(100, 1);
    const std::string second = Pattern(100, 2);
    CAppendFile job;
    MakeTarget(job, {first, second});
    {
        // The second write stops at 150 bytes with EFBIG.
        test_support::FileSizeLimit limit(150);
        ScriptedPrompt prompt({{IDP_WRITE_FAILED, kStopped, IDOK}});
        job.Append();
    }
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kFailed);
    // The bytes of the unfinished piece stay in the target; nothing is cut back to the last whole
    // piece.
    EXPECT_EQ(ReadFile(m_dir / "movie.avi"), first + second.substr(0, 50));
}

TEST_F(AppendFileTest, PiecesOf4GiBAndMoreAreWrittenWhole) {
#if defined(__SANITIZE_THREAD__)
    // The sanitizer shadows every byte handed to write(): some 13 GiB for this one test. What
    // it checks is lengths, not threads, and the other builds run it.
    GTEST_SKIP() << "too large for ThreadSanitizer";
#endif
    // A sparse piece of 4 GiB + 100 bytes joined into a named pipe: nothing is stored, and the
    // reader's count shows its whole length went out.
    const std::uint64_t size = (std::uint64_t{4} << 30) + 100;
    test_support::WriteSparseFile(m_dir / "big.000", size, "end");
    WriteFile(m_dir / "big.001", "tail");
    WriteFile(m_dir / "big.kpl", LogBytes("big.bin", {"big.000", "big.001"}));
    CAppendFile job;
    ReadLog(job, m_dir / "big.kpl");
    // The pipe has to be in the target's place before the run, so that the join opens it instead
    // of making a file. Since the name then exists, the overwrite question comes.
    PipeReader reader(m_dir / "big.bin");
    {
        ScriptedPrompt prompt({{IDP_OVERWRITE, kYesNo, IDYES}});
        job.Append();
    }
    EXPECT_EQ(job.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
    // Count comes before Tail, as it waits for the reader thread. The 4 extra bytes are the second
    // piece.
    EXPECT_EQ(reader.Count(), size + 4);
    EXPECT_EQ(reader.Tail(), std::string(9, '\0') + "endtail");
}

// Crafted logs and planted links: a join reads only from its log's folder, writes only its
// target there (never through a link), and never reads its target or writes its log.
TEST_F(AppendFileTest, CraftedLogsAndLinksStayInsideTheJoinFolder) {
    // Stands for everything a join must not touch: one file that must not be read into a target
    // and one that must not be written.
    TempDir outside;
    WriteFile(outside / "secret", "SECRET");
    WriteFile(outside / "victim", "keep");
    const std::string secret = outside / "secret";
    const struct {
        const char* label;
        std::string name;
        // Entries as the log stores them. The one holding a NUL is given its length, 12, to keep
        // the part behind it; cut at the NUL it would be p.000, which exists and would be joined.
        std::vector<std::string> pieces;
        // Puts links into the folder before the log is read. Rows that need none leave it empty.
        std::function<void(const TempDir&)> plant;
        std::vector<PromptStep> questions;
        // Cancel in a retry question ends the run as kFailed. If the first piece is the one
        // refused, the target is already made but empty; if a later one is, it keeps what came
        // before.
        CAppendFile::RunEnd end;
        std::string target;  // what the target "out" holds afterwards (name "out" rows only)
    } cases[] = {
        {"a link in the target's place is replaced, not written through",
         "out",
         {"p.000"},
         [&](const TempDir& dir) {
             ASSERT_EQ(::symlink((outside / "victim").c_str(), (dir / "out").c_str()), 0);
         },
         {{IDP_OVERWRITE, kYesNo, IDYES}},
         CAppendFile::RunEnd::kCompleted,
         "p0"},
        {"No leaves the link as it was",
         "out",
         {"p.000"},
         [&](const TempDir& dir) {
             // The link survives a No, so reading the target afterwards goes through it and gives
             // the other file's "keep".
             ASSERT_EQ(::symlink((outside / "victim").c_str(), (dir / "out").c_str()), 0);
         },
         {{IDP_OVERWRITE, kYesNo, IDNO}},
         CAppendFile::RunEnd::kRefused,
         "keep"},
        {"a piece entry climbing out of the folder is looked up inside it",
         "out",
         {"p.000", "../" + std::string(engine::FileNamePart(engine::kNativeStyle, outside.Path())) +
                       "/secret"},
         {},
         {{IDP_CANNOT_OPEN, kRetryCancel, IDCANCEL}},
         CAppendFile::RunEnd::kFailed,
         "p0"},
        {"an absolute piece entry is looked up inside the folder",
         "out",
         {secret, "p.000"},
         {},
         {{IDP_CANNOT_OPEN, kRetryCancel, IDCANCEL}},
         CAppendFile::RunEnd::kFailed,
         ""},
        {"a piece that is the target, made by the join, is not read into itself",
         "out",
         {"p.000", "out"},
         {},
         {{IDP_CANNOT_OPEN, kRetryCancel, IDRETRY}, {IDP_CANNOT_OPEN, kRetryCancel, IDCANCEL}},
         CAppendFile::RunEnd::kFailed,
         "p0"},
        {"a piece that links to the target is not read into it",
         "out",
         {"p.000", "link"},
         [&](const TempDir& dir) {
             // The target does not exist yet, so this link points at nothing until the join makes
             // it. The piece can be recognised as the target only once the target is there.
             ASSERT_EQ(::symlink((dir / "out").c_str(), (dir / "link").c_str()), 0);
         },
         {{IDP_CANNOT_OPEN, kRetryCancel, IDCANCEL}},
         CAppendFile::RunEnd::kFailed,
         "p0"},
        {"a name holding a NUL names no file: the piece is missing",
         "out",
         {std::string("p.000\0hidden", 12)},
         {},
         {{IDP_CANNOT_OPEN, kRetryCancel, IDCANCEL}},
         CAppendFile::RunEnd::kFailed,
         ""},
        {"the log's own name as the target cannot be opened",
         "x.kpl",
         {"p.000"},
         {},
         {{IDP_CANNOT_OPEN_WRITE, kRetryCancel, IDCANCEL}},
         CAppendFile::RunEnd::kFailed,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteFile(dir / "p.000", "p0");
        // Kept so that the log can be compared byte for byte after the run.
        const std::string log = LogBytes(c.name, c.pieces);
        WriteFile(dir / "x.kpl", log);
        if (c.plant) c.plant(dir);
        CAppendFile job;
        ReadLog(job, dir / "x.kpl");
        {
            ScriptedPrompt prompt(c.questions);
            job.Append();
        }
        EXPECT_EQ(job.GetRunEnd(), c.end);
        EXPECT_EQ(ReadFile(outside / "secret"), "SECRET");
        EXPECT_EQ(ReadFile(outside / "victim"), "keep");
        EXPECT_EQ(ReadFile(dir / "x.kpl"), log);
        EXPECT_EQ(ReadFile(dir / "p.000"), "p0");
        // In the row whose target is the log itself there is no "out" to read; the comparison of
        // the log above covers it.
        if (c.name == "out") {
            EXPECT_EQ(ReadFile(dir / "out"), c.target);
        }
        // No target may turn up in the folder that the links and entries point to.
        EXPECT_FALSE(Exists(outside / "out"));
    }
}
