/*
 * Pins down the byte layout that CArchive writes and reads, using real files in a temporary
 * folder. Store runs a writer callback and returns the bytes that reached the file; Load puts
 * given bytes into a file and runs a reader callback on them. The expected bytes are spelled out
 * as literals, so a mistake shared by writer and reader still shows. Later tests feed Load long
 * forms, cut files and oversized lengths, and the last one writes to a device that refuses data;
 * failures are told apart by the cause in CArchiveException.
 */
#include "engine/archive/archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

#include "engine/archive/archive_exception.h"
#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

std::string Store(const TempDir& dir, const std::function<void(CArchive&)>& write) {
    const std::string path = dir / "out.kpl";
    platform::File file;
    bool existed = false;
    EXPECT_EQ(file.OpenAlways(path, existed), platform::Error::kNone);
    // Calls with the same folder share out.kpl, so old content has to go first: an 11-byte result
    // followed by an 8-byte one would otherwise keep three stale bytes at its end.
    EXPECT_EQ(file.Truncate(), platform::Error::kNone);
    CArchive ar(file, CArchive::store, path);
    write(ar);
    // The archive buffers, so it is closed before its file; only then does ReadFile see everything
    // that was written.
    ar.Close();
    file.Close();
    return ReadFile(path);
}

// Opens bytes as a file and hands a load archive to read.
void Load(const TempDir& dir, const std::string& bytes,
          const std::function<void(CArchive&)>& read) {
    const std::string path = dir / "in.kpl";
    WriteFile(path, bytes);
    platform::File file;
    ASSERT_EQ(file.OpenForRead(path), platform::Error::kNone);
    CArchive ar(file, CArchive::load, path);
    EXPECT_TRUE(ar.IsLoading());
    EXPECT_EQ(ar.GetFilePath(), path);
    read(ar);
}

std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The length is given because the count holds a zero byte, at which a plain C string would end. It
// adds up as 1 + 9 for the first name, 2 for the count and 3 * (1 + 9) for the pieces, 42 in all.
const std::string kWorkedExample(
    "\x09movie.avi\x03\x00"
    "\x09movie.000\x09movie.001\x09movie.002",
    42);

}  // namespace

TEST(Archive, WorkedExampleByteForByteBothWays) {
    TempDir dir;
    EXPECT_EQ(Store(dir,
                    [](CArchive& ar) {
                        ar.WriteString("movie.avi");
                        ar.WriteCount(3);
                        for (const char* p : {"movie.000", "movie.001", "movie.002"}) {
                            ar.WriteString(p);
                        }
                    }),
              kWorkedExample);
    Load(dir, kWorkedExample, [](CArchive& ar) {
        EXPECT_EQ(ar.ReadString(), "movie.avi");
        ASSERT_EQ(ar.ReadCount(), 3u);
        EXPECT_EQ(ar.ReadString(), "movie.000");
        EXPECT_EQ(ar.ReadString(), "movie.001");
        EXPECT_EQ(ar.ReadString(), "movie.002");
    });
}

TEST(Archive, NamesAreStoredAsTheirBytes) {
    TempDir dir;
    EXPECT_EQ(Store(dir,
                    [](CArchive& ar) {
                        ar.WriteString("ShellNew");
                        ar.WriteCount(0);
                    }),
              std::string("\x08ShellNew\x00\x00", 11));
    // ﾃｽﾄ.txt in Shift-JIS: the bytes go through untouched.
    const std::string sjis = "\xC3\xBD\xC4.txt";
    // The prefix counts bytes, not characters: three Shift-JIS bytes and the four of ".txt" make
    // 7.
    EXPECT_EQ(Store(dir, [&](CArchive& ar) { ar.WriteString(sjis); }), "\x07" + sjis);
}

// A length up to 254 takes one byte. From 255 on, 0xFF leads a 16-bit little-endian length, so 300
// = 0x012C gives FF 2C 01. From 65534 on, FF FF FF leads a 32-bit one, so 70000 = 0x00011170 ends
// in 70 11 01 00. The cases sit on both sides of each switch; 65534 takes the longest form
// although it would fit in 16 bits.
TEST(Archive, StringLengthForms) {
    const struct {
        std::size_t length;
        std::string prefix;
    } cases[] = {
        {0, std::string("\x00", 1)},
        {254, "\xFE"},
        {255, std::string("\xFF\xFF\x00", 3)},
        {300, "\xFF\x2C\x01"},
        {65533, "\xFF\xFD\xFF"},
        {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {70000, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text = test_support::Pattern(c.length);
        const std::string bytes = Store(dir, [&](CArchive& ar) { ar.WriteString(text); });
        EXPECT_EQ(bytes, c.prefix + text);
        Load(dir, bytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadString(), text); });
    }
}

// Counts have no one-byte form: up to 65534 they take 16 bits, and from 65535 on FF FF leads 32
// bits.
TEST(Archive, CountForms) {
    const struct {
        std::uint64_t count;
        std::string prefix;
    } cases[] = {
        {0, std::string("\x00\x00", 2)},
        {65534, "\xFE\xFF"},
        {65535, std::string("\xFF\xFF\xFF\xFF\x00\x00", 6)},
        {70000, std::string("\xFF\xFF\x70\x11\x01\x00", 6)},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The count is followed by as many empty strings, as a piece list would be.
        const std::string bytes = Store(dir, [&](CArchive& ar) {
            ar.WriteCount(c.count);
            for (std::uint64_t i = 0; i < c.count; ++i) ar.WriteString("");
        });
        // An empty string is a single zero byte, so n of them add n zeros. They also make the file
        // long enough for the count that is read back from it.
        EXPECT_EQ(bytes, c.prefix + std::string(c.count, '\0'));
        Load(dir, bytes, [&](CArchive& ar) { EXPECT_EQ(ar.ReadCount(), c.count); });
    }
}

TEST(Archive, ReaderAcceptsTheLongerFormsOfShortValues) {
    TempDir dir;
    // The parts are "hello" with a 16-bit length, "world" with a 32-bit length, a count of 1 in
    // its 32-bit form, and a last zero byte that is the one empty string counted.
    Load(dir,
         Bytes({0xFF, 0x05, 0x00}) + "hello" + Bytes({0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x00}) +
             "world" + Bytes({0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00}),
         [](CArchive& ar) {
             EXPECT_EQ(ar.ReadString(), "hello");
             EXPECT_EQ(ar.ReadString(), "world");
             EXPECT_EQ(ar.ReadCount(), 1u);
             EXPECT_EQ(ar.ReadString(), "");
         });
}

TEST(Archive, EveryTruncationOfAFileIsAnEndOfFileError) {
    TempDir dir;
    // The sizes run from 0 to 41, so the complete file is left out. A cut at 0 fails in the first
    // ReadString, one at 10 in ReadCount, and one at 12 in the first piece, after a good count of
    // 3.
    for (std::size_t size = 0; size < kWorkedExample.size(); ++size) {
        SCOPED_TRACE(size);
        Load(dir, kWorkedExample.substr(0, size), [](CArchive& ar) {
            try {
                ar.ReadString();
                for (std::uint64_t n = ar.ReadCount(); n > 0; --n) ar.ReadString();
                ADD_FAILURE() << "read a truncated file";
            } catch (const CArchiveException& e) {
                EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
            }
        });
    }
}

TEST(Archive, DeclaredSizesBeyondTheFileFailAtOnce) {
    TempDir dir;
    // A 4 GiB string, and a count of 16 million pieces, in files of a few bytes.
    for (const std::string& bytes :
         {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) + "abc",
          Bytes({0x01}) + "a" + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00})}) {
        Load(dir, bytes, [](CArchive& ar) {
            try {
                // The first file has to fail in ReadString. In the second, "a" reads well with
                // size 1, which leads on to ReadCount and its 0x00FFFFFF pieces.
                if (ar.ReadString().size() == 1) ar.ReadCount();
                ADD_FAILURE() << "accepted a size the file cannot hold";
            } catch (const CArchiveException& e) {
                EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
            }
        });
    }
}

// On Linux /dev/full opens like a file but fails each write for lack of space. WriteString stands
// outside the try block, so an exception from it would fail the test; the error has to come from
// Close.
TEST(Archive, AFailedWriteIsReportedWhenTheBufferReachesTheFile) {
    platform::File full;
    bool existed = false;
    ASSERT_EQ(full.OpenAlways("/dev/full", existed), platform::Error::kNone);
    CArchive ar(full, CArchive::store, "/dev/full");
    ar.WriteString("movie.avi");  // buffered, nothing written yet
    try {
        ar.Close();
        ADD_FAILURE() << "a write to a full disk passed";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeFailed);
    }
}
