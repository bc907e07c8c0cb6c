/*
 * Cuts files of random bytes into pieces with CCutFile, joins them with CAppendFile and requires
 * the source's bytes back. The log ties the two halves together: the cut leaves it in the parts
 * folder, the join is loaded from it through a CArchive, and at the end the join saves it under
 * another name for comparison. Each case works in a folder of its own, under the headless modal
 * host that the fixture installs around the test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/archive/archive.h"
#include "engine/jobs/append_file.h"
#include "engine/jobs/cut_file.h"
#include "platform/file.h"
#include "platform/headless_modal_host.h"
#include "platform/modal_host.h"
#include "tests/support/file_util.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/temp_dir.h"

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// Random bytes; in text form random lines of printable bytes, with or without line feeds.
std::string RandomBytes(std::size_t size, bool text, bool lineFeeds, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        const auto r = static_cast<unsigned>(random());
        if (!text) {
            c = static_cast<char>(r);
        } else if (lineFeeds && r % 37 == 0) {
            // Taken for about one byte in 37. Without line feeds the whole text is a single line.
            c = '\n';
        } else {
            // The 95 printable characters: a remainder of 0 gives a space (32), 94 gives '~'
            // (126).
            c = static_cast<char>(' ' + r % 95);
        }
    }
    return bytes;
}

class JoinRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetModalHost(&m_host); }
    // The host is a member of the fixture, so its pointer is withdrawn before the fixture is
    // destroyed.
    void TearDown() override { platform::SetModalHost(nullptr); }

    CHeadlessModalHost m_host;
};

}  // namespace

TEST_F(JoinRoundTripTest, CutThenJoinGivesTheSourceBack) {
    const struct {
        std::size_t size;
        std::uint32_t cutSize;
        bool text;
        bool lineFeeds;
    } cases[] = {
        {1, 1, false, false},
        {1000, 1, false, false},  // the last number with three digits
        {1001, 1, false, false},  // and the first with four
        {4096, 4096, false, false},
        {4097, 4096, false, false},
        {100, 1000000, false, false},
        {3 << 20, 1457152, false, false},
        {(3 << 20) + 17, 65537, false, false},
        {200000, 1000, true, true},
        {200000, 1, true, true},  // every piece runs on to the next line feed
        {200000, 1000, true, false},
    };
    std::uint32_t seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes by " << c.cutSize
                                        << (c.text ? " text" : "") << (c.lineFeeds ? "+lf" : ""));
        TempDir dir;
        const std::string source = RandomBytes(c.size, c.text, c.lineFeeds, seed++);
        WriteFile(dir / "data.bin", source);
        CutSettings settings;
        settings.cutSize = c.cutSize;
        settings.textCutMode = c.text;
        settings.writeDir = "parts";
        test_support::ScriptedPrompt prompt;  // nothing to ask on either side
        {
            // The scope ends the cut job before the join opens the log.
            CCutFile cut(dir / "data.bin", settings);
            cut.Cut();
            ASSERT_EQ(cut.GetRunEnd(), CCutFile::RunEnd::kCompleted);
        }

        CAppendFile join;
        const std::string log = dir / "parts/data.kpl";
        {
            platform::File file;
            ASSERT_EQ(file.OpenForRead(log), platform::Error::kNone);
            CArchive ar(file, CArchive::load, log);
            // The join learns the set from the log alone; nothing is handed over from the cut's
            // settings.
            join.Serialize(ar);
        }
        // A folder apart from data.bin, so the comparison below cannot read the source itself.
        join.SetSettings({.writeDir = dir / "joined"});
        join.Append();
        ASSERT_EQ(join.GetRunEnd(), CAppendFile::RunEnd::kCompleted);
        EXPECT_TRUE(ReadFile(dir / "joined/data.bin") == source);

        // Written back, the log is byte for byte what the cut wrote.
        join.SetLogFile(dir / "again.kpl");
        join.SaveLogFile();
        EXPECT_TRUE(ReadFile(dir / "again.kpl") == ReadFile(log));
    }
}
