// A cut with writers, where each writer looks at its own piece's name: whatever stands at a
// later piece's name is still asked about in piece order, with every piece before it whole and
// none after it named, and is left as it was when the answer ends the run.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/archive/path_rules.h"
#include "engine/jobs/cut_file.h"
#include "res/resource.h"
#include "tests/support/file_util.h"
#include "tests/support/job_test.h"
#include "tests/support/scripted_prompt.h"

namespace {

using engine::PieceExtension;
using test_support::Exists;
using test_support::ReadFile;
using test_support::ScriptedPrompt;
using test_support::WriteFile;

constexpr platform::PromptStyle kYesNo = MB_YESNO | MB_ICONEXCLAMATION;
// Taking over an existing file is a yes or no question; a name that cannot be written to at all
// offers another try instead.
constexpr platform::PromptStyle kRetryCancel = MB_RETRYCANCEL | MB_ICONEXCLAMATION;

class PoolObstaclesTest : public test_support::JobTest {};

TEST_F(PoolObstaclesTest, ALaterPieceNameTakenIsAskedAboutInOrderAndKept) {
    namespace fs = std::filesystem;
    const std::string bytes = test_support::Pattern(1000);
    const std::string source = m_dir / "movie.avi";
    const std::string blocked = m_dir / "movie.005";
    // Each case puts an obstacle at piece 5's name with make, and kept tells afterwards whether it
    // is untouched. The FIFO is judged by its type alone, since opening it to read would wait for
    // a writer. The hard link shares its data with the source, so writing through it would destroy
    // the bytes being cut; hence the source's content is compared as well.
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<bool()> kept;
        platform::StringId asked;
        platform::PromptStyle style;
        platform::Answer answer;
        CCutFile::RunEnd end;
    } cases[] = {
        {"a file", [&] { WriteFile(blocked, "old"); }, [&] { return ReadFile(blocked) == "old"; },
         IDP_OVERWRITE, kYesNo, IDNO, CCutFile::RunEnd::kRefused},
        {"a folder", [&] { fs::create_directory(blocked); },
         [&] { return fs::is_directory(blocked); }, IDP_CANNOT_OPEN_WRITE, kRetryCancel, IDCANCEL,
         CCutFile::RunEnd::kFailed},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(blocked.c_str(), 0644), 0); },
         [&] { return fs::is_fifo(fs::symlink_status(blocked)); }, IDP_NOT_A_FILE, kRetryCancel,
         IDCANCEL, CCutFile::RunEnd::kFailed},
        {"the source", [&] { fs::create_hard_link(source, blocked); },
         [&] { return fs::equivalent(source, blocked) && ReadFile(blocked) == bytes; },
         IDP_PIECE_IS_SOURCE, kRetryCancel, IDCANCEL, CCutFile::RunEnd::kFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's pieces and obstacle, whatever its kind. The source has to be
        // written before make runs, because the hard link needs it to exist.
        fs::remove_all(m_dir.Path());
        fs::create_directory(m_dir.Path());
        WriteFile(source, bytes);
        c.make();
        CutSettings settings;
        // 1000 bytes by 100 make pieces 0 to 9, so the obstacle at 5 has whole pieces before it
        // and others after it that several writers could reach early.
        settings.cutSize = 100;
        settings.jobs = 4;
        CCutFile job(source, settings);
        // Used twice: as the prompt's check while the question is asked, and again after the run,
        // so a later piece may not appear in between either. Piece 5 is skipped because the
        // obstacle holds its name; piece 3, for example, must be bytes 300 to 399.
        auto inOrder = [&] {
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(ReadFile(m_dir / ("movie" + PieceExtension(i))),
                          bytes.substr(std::size_t(i) * 100, 100))
                    << i;
            }
            for (int i = 6; i < 10; ++i)
                EXPECT_FALSE(Exists(m_dir / ("movie" + PieceExtension(i))));
        };
        {
            ScriptedPrompt prompt({{c.asked, c.style, c.answer, inOrder}});
            job.Cut();
        }
        EXPECT_EQ(job.GetRunEnd(), c.end);
        EXPECT_TRUE(c.kept());
        inOrder();
        // Pieces past the obstacle must not linger under hidden names either.
        for (const auto& entry : fs::directory_iterator(m_dir.Path())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        }
    }
}

}  // namespace
