// Where the file system makes files without a name, a cut writes each piece into one and links
// it into place once whole; a name that someone takes while its piece is written is replaced
// as a rename replaces, never written through.

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/jobs/cut_file.h"
#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/job_test.h"

namespace {

using test_support::ReadFile;
using test_support::WriteFile;

class UnnamedPiecesTest : public test_support::JobTest {
protected:
    // Whether this process has a file without a name open in m_dir.
    bool UnnamedFileOpen() const {
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const std::string target = std::filesystem::read_symlink(entry.path(), error);
            if (!error && target.starts_with(m_dir.Path() + "/#")) return true;
        }
        return false;
    }
};

TEST_F(UnnamedPiecesTest, ANameTakenWhileItsPieceIsWrittenIsReplacedNotWrittenThrough) {
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a file");
        test_support::TempDir other;
        WriteFile(other / "kept", "someone's");
        // A stream: its first piece waits, unnamed, for the bytes still to come.
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        platform::File stream;
        ASSERT_EQ(stream.Duplicate(ends[0]), platform::Error::kNone);
        ::close(ends[0]);
        CutSettings settings;
        settings.cutSize = 100;
        CCutFile job(m_dir / "movie.avi", std::move(stream), settings);
        const std::string bytes = test_support::Pattern(250);
        std::thread feeder([&] {
            ASSERT_EQ(::write(ends[1], bytes.data(), 50), 50);
            // The run's probe of the folder opens an unnamed file of its own before the stream
            // is read: the piece's is the one open once the bytes are taken.
            int unread = 50;
            for (int i = 0; i < 5000 && (::ioctl(ends[1], FIONREAD, &unread) != 0 || unread > 0);
                 ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_EQ(unread, 0);
            for (int i = 0; i < 5000 && !UnnamedFileOpen(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_TRUE(UnnamedFileOpen());
            if (link) {
                std::filesystem::create_symlink(other / "kept", m_dir / "movie.000");
            } else {
                WriteFile(m_dir / "movie.000", "planted");
            }
            ASSERT_EQ(::write(ends[1], bytes.data() + 50, 200), 200);
            ::close(ends[1]);
        });
        job.Cut();
        feeder.join();
        EXPECT_EQ(job.GetRunEnd(), CCutFile::RunEnd::kCompleted);
        EXPECT_FALSE(std::filesystem::is_symlink(m_dir / "movie.000"));
        EXPECT_EQ(ReadFile(m_dir / "movie.000"), bytes.substr(0, 100));
        EXPECT_EQ(ReadFile(m_dir / "movie.001"), bytes.substr(100, 100));
        EXPECT_EQ(ReadFile(m_dir / "movie.002"), bytes.substr(200));
        EXPECT_EQ(ReadFile(other / "kept"), "someone's");
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
        }
        for (const char* piece : {"movie.000", "movie.001", "movie.002", "movie.kpl"}) {
            std::filesystem::remove(m_dir / piece);
        }
    }
}

}  // namespace
