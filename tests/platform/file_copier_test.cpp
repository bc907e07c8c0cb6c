#include "platform/file_copier.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using platform::Error;
using platform::File;
using platform::FileCopier;
using test_support::Pattern;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

TEST(FileCopier, AppendsFilesWholeAndInOrderWhetherTheTargetSplicesOrNot) {
    // A target opened for appending refuses splice, so its copies go through the buffer from
    // the first chunk on; sizes around the 1 MiB chunk catch a lost or doubled chunk end.
    for (const bool appending : {false, true}) {
        SCOPED_TRACE(appending ? "buffered" : "spliced");
        TempDir dir;
        const std::vector<std::string> contents = {Pattern(1, 1), Pattern((1 << 20) + 1, 2),
                                                   Pattern(3 << 20, 3), Pattern(100, 4)};
        File target;
        bool existed = false;
        ASSERT_EQ(target.OpenAlways(dir / "target", existed), Error::kNone);
        if (appending) {
            ASSERT_EQ(::fcntl(target.Descriptor(), F_SETFL, O_APPEND), 0);
        }
        FileCopier copier;
        std::string expected;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            const std::string path = dir / ("piece" + std::to_string(i));
            WriteFile(path, contents[i]);
            File piece;
            ASSERT_EQ(piece.OpenForRead(path), Error::kNone);
            Error error = Error::kOther;
            EXPECT_EQ(copier.Append(piece, target, contents[i].size(), error),
                      FileCopier::Failure::kNone);
            EXPECT_EQ(error, Error::kNone);
            expected += contents[i];
        }
        target.Close();
        EXPECT_EQ(ReadFile(dir / "target"), expected);
    }
}

TEST(FileCopier, AFullDiskIsAWriteFailureAndTheNextCopyStartsClean) {
    TempDir dir;
    WriteFile(dir / "piece", Pattern(3 << 20));
    FileCopier copier;
    {
        File full;
        bool existed = false;
        ASSERT_EQ(full.OpenAlways("/dev/full", existed), Error::kNone);
        File piece;
        ASSERT_EQ(piece.OpenForRead(dir / "piece"), Error::kNone);
        Error error = Error::kNone;
        EXPECT_EQ(copier.Append(piece, full, 3 << 20, error), FileCopier::Failure::kWrite);
        EXPECT_EQ(error, Error::kDiskFull);
    }
    // Nothing of the failed copy may reach the next target.
    WriteFile(dir / "small", "abc");
    File target;
    bool existed = false;
    ASSERT_EQ(target.OpenAlways(dir / "target", existed), Error::kNone);
    File piece;
    ASSERT_EQ(piece.OpenForRead(dir / "small"), Error::kNone);
    Error error = Error::kOther;
    EXPECT_EQ(copier.Append(piece, target, 3, error), FileCopier::Failure::kNone);
    target.Close();
    EXPECT_EQ(ReadFile(dir / "target"), "abc");
}

// A piece that turns out shorter than the length it had when it was opened is not copied as
// if it were whole: the target would be short and look right.
TEST(FileCopier, APieceShorterThanItsLengthIsAReadFailure) {
    // Small pieces go by copy_file_range, larger ones through the pipe, either through the
    // buffer where the target takes neither.
    for (const std::size_t length : {std::size_t{100}, (std::size_t{1} << 20) + 10}) {
        for (const bool appending : {false, true}) {
            SCOPED_TRACE(std::to_string(length) + (appending ? " buffered" : " in the kernel"));
            TempDir dir;
            WriteFile(dir / "piece", Pattern(length));
            File target;
            bool existed = false;
            ASSERT_EQ(target.OpenAlways(dir / "target", existed), Error::kNone);
            if (appending) {
                ASSERT_EQ(::fcntl(target.Descriptor(), F_SETFL, O_APPEND), 0);
            }
            File piece;
            ASSERT_EQ(piece.OpenForRead(dir / "piece"), Error::kNone);
            ASSERT_EQ(::truncate((dir / "piece").c_str(), static_cast<off_t>(length - 10)), 0);
            FileCopier copier;
            Error error = Error::kNone;
            EXPECT_EQ(copier.Append(piece, target, length, error), FileCopier::Failure::kRead);
            EXPECT_EQ(error, Error::kOther);
            EXPECT_EQ(platform::GetLastError(), ENODATA);
        }
    }
}
