/*
 * Tests SHA-256 hashing, the pool that hashes file ranges on threads, and the reader and writer of
 * checksum files. Pool results are compared with Hex, which hashes the same bytes in one go, and
 * Hex itself is first held against known digests. The checksum file tests take sha256sum as their
 * measure: one runs the real command on each text and expects the reader to agree, so the command
 * has to be installed. Each test that touches files works in its own temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/checksums/checksum_file.h"
#include "engine/checksums/checksum_pool.h"
#include "engine/checksums/sha256.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using test_support::Pattern;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// sha256sum of "abc" and of nothing.
const std::string kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// The text must be a valid digest: FromHex gives nullopt for anything else, and the result is
// dereferenced unchecked.
CSha256::Digest Digest(const std::string& hex) {
    return *CSha256::FromHex(hex);
}

std::string Hex(const std::string& bytes) {
    CSha256 sha;
    sha.Update(bytes.data(), bytes.size());
    return CSha256::ToHex(sha.Final());
}

}  // namespace

TEST(Sha256, KnownDigestsAndHex) {
    EXPECT_EQ(Hex("abc"), kAbc);
    EXPECT_EQ(Hex(""), kEmpty);
    std::string upper = kAbc;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(CSha256::FromHex(upper), Digest(kAbc));
    // One digit short, 63 instead of 64, is refused; the next check has the right length but a
    // character that is not hex.
    EXPECT_EQ(CSha256::FromHex(kAbc.substr(1)), std::nullopt);
    EXPECT_EQ(CSha256::FromHex("g" + kAbc.substr(1)), std::nullopt);
}

TEST(ChecksumPool, ItemsInAnyOrderAndTheWholeInOrder) {
    TempDir dir;
    const std::string source = Pattern(3 << 20, 5);
    WriteFile(dir / "src", source);
    CChecksumPool pool(3);
    std::vector<std::size_t> offsets;
    // 3 << 20 is 3145728 bytes, so steps of 300001 give 11 ranges, the last only 145718 bytes
    // long. The ranges thus do not line up with any round block size.
    for (std::size_t offset = 0; offset < source.size(); offset += 300001)
        offsets.push_back(offset);
    pool.AddToWhole(dir / "src", 0, source.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::size_t length = std::min<std::size_t>(300001, source.size() - offsets[i]);
        // Items are numbered from 0 in the order they are added, and the range given to AddToWhole
        // before them takes no number. Results are looked up by this number, whichever thread
        // finishes first.
        EXPECT_EQ(pool.AddItem(dir / "src", offsets[i], length), i);
    }
    // A range beyond the file's end and a file that is not there give no digest.
    const std::size_t tooLong = pool.AddItem(dir / "src", source.size() - 10, 11);
    const std::size_t missing = pool.AddItem(dir / "none", 0, 1);
    const CChecksumPool::Result result = pool.Finish();
    ASSERT_EQ(result.items.size(), offsets.size() + 2);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        ASSERT_TRUE(result.items[i]) << i;
        // No clipping is needed here, as substr stops at the end of the string by itself.
        EXPECT_EQ(CSha256::ToHex(*result.items[i]), Hex(source.substr(offsets[i], 300001))) << i;
    }
    // The two failed items stay empty without spoiling the other items or the whole.
    EXPECT_FALSE(result.items[tooLong]);
    EXPECT_FALSE(result.items[missing]);
    ASSERT_TRUE(result.whole);
    EXPECT_EQ(CSha256::ToHex(*result.whole), Hex(source));
}

TEST(ChecksumPool, TheWholeIsItsRangesInOrderAndBreaksOnOneThatCannotBeRead) {
    TempDir dir;
    WriteFile(dir / "a", "ab");
    WriteFile(dir / "b", "c");
    {
        CChecksumPool pool(0);
        pool.AddToWhole(dir / "a", 0, 2);
        pool.AddToWhole(dir / "b", 0, 1);
        // "ab" from one file and "c" from the next hash as "abc": the ranges are joined with
        // nothing between them.
        EXPECT_EQ(CSha256::ToHex(*pool.Finish().whole), kAbc);
    }
    {
        CChecksumPool pool(0);
        pool.AddToWhole(dir / "a", 0, 2);
        pool.AddToWhole(dir / "gone", 0, 1);
        pool.AddToWhole(dir / "b", 0, 1);
        // Skipping the missing range would give exactly the digest of "abc", so a gap has to take
        // the digest away rather than pass unnoticed.
        EXPECT_FALSE(pool.Finish().whole);
    }
    // Destroyed unfinished: the threads stop without waiting for the work.
    CChecksumPool pool(2);
    // The pool is declared after dir and so is destroyed first, while the file it reads still
    // exists.
    for (int i = 0; i < 100; ++i) pool.AddItem(dir / "a", 0, 2);
}

// A name holding a backslash, newline or carriage return is written with that character escaped,
// and a backslash before the digest marks the line. Other names, with blanks or non-ASCII bytes,
// go out as they are.
TEST(ChecksumFile, LinesAsSha256sumWritesThem) {
    const CSha256::Digest abc = Digest(kAbc);
    const struct {
        std::string name;
        std::string line;
    } cases[] = {
        {"movie.000", kAbc + "  movie.000\n"},
        {"ﾃｽﾄ.txt", kAbc + "  ﾃｽﾄ.txt\n"},
        {"a b", kAbc + "  a b\n"},
        {"x\\y", "\\" + kAbc + "  x\\\\y\n"},
        {"n\nl", "\\" + kAbc + "  n\\nl\n"},
        {"r\rr", "\\" + kAbc + "  r\\rr\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CChecksumFile::FormatLine({c.name, abc}), c.line);
        CChecksumFile::Line line;
        CChecksumFile::Form form = CChecksumFile::Form::kUnknown;
        // ParseLine takes a line without its newline, so the last character is cut off. The form
        // starts as unknown for each case because ParseLine can carry it from one line to the
        // next.
        ASSERT_TRUE(CChecksumFile::ParseLine(c.line.substr(0, c.line.size() - 1), line, form))
            << c.line;
        EXPECT_EQ(line.name, c.name);
        EXPECT_EQ(line.digest, abc);
    }
    // In order: nothing, no name, one blank and no name, a 63-digit digest, an unknown escape, an
    // escape cut off at the end, and the tagged form without its equals sign or its opening
    // bracket.
    for (const std::string& bad :
         {std::string(), kAbc, kAbc + " ", kAbc.substr(1) + "  x", "\\" + kAbc + "  a\\qb",
          "\\" + kAbc + "  a\\", "SHA256 (x) " + kAbc, "SHA256 x) = " + kAbc}) {
        CChecksumFile::Line line;
        CChecksumFile::Form form = CChecksumFile::Form::kUnknown;
        EXPECT_FALSE(CChecksumFile::ParseLine(bad, line, form)) << bad;
    }
}

// What sha256sum --strict -c takes, this reader takes, and the other way round: each text is
// checked by both in a folder holding x (the bytes "abc"), y and " y" (none).
TEST(ChecksumFile, ReadTakesTheLinesSha256sumChecks) {
    TempDir dir;
    WriteFile(dir / "x", "abc");
    WriteFile(dir / "y", "");
    // The name with a leading blank is needed by the case where the first line has one blank
    // before its name: that settles the form, so the second blank of the next line belongs to the
    // name.
    WriteFile(dir / " y", "");
    const std::string x = kAbc + "  x\n";
    const struct {
        std::string text;
        std::vector<std::string> names;  // empty: refused
    } cases[] = {
        {x + kEmpty + " *y\n", {"x", "y"}},
        {x + "\n", {"x"}},
        {"\n\n" + x + "\n", {"x"}},
        {kAbc + "  x\r\n" + kEmpty + "  y\r\n", {"x", "y"}},
        {x + "\r\n", {"x"}},
        {"# made by hand\n" + x, {"x"}},
        {" \t" + x, {"x"}},
        {kAbc + "  x", {"x"}},
        {"SHA256 (x) = " + kAbc + "\nSHA256(y)=" + kEmpty + "\n", {"x", "y"}},
        {kAbc + " x\n" + kEmpty + "\ty\n", {"x", "y"}},
        {x + "SHA256 (y) = " + kEmpty + "\n", {"x", "y"}},
        // Not mixed after a line of the other form: a name with a leading blank stays so.
        {x + kEmpty + " y\n", {}},
        {kAbc + " x\n" + kEmpty + "  y\n", {"x", " y"}},
        {" \n" + x, {}},
        {" # made by hand\n" + x, {}},
        {"MD5 (x) = " + kAbc + "\n", {}},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "sums", c.text);
        // The shell returns the status of sha256sum, which is 0 only if the folder was entered,
        // every line was well formed and every digest matched.
        const int status = std::system(
            ("cd '" + dir.Path() + "' && sha256sum --strict -c sums >/dev/null 2>&1").c_str());
        EXPECT_EQ(status == 0, !c.names.empty()) << "sha256sum: " << c.text;
        CChecksumFile file;
        const CChecksumFile::ReadResult read = file.Read(dir / "sums", 2);
        std::vector<std::string> names;
        for (const CChecksumFile::Line& line : file.GetLines()) names.push_back(line.name);
        EXPECT_EQ(read, c.names.empty() ? CChecksumFile::ReadResult::kMalformed
                                        : CChecksumFile::ReadResult::kRead)
            << c.text;
        // A refused text must leave no lines behind, even where its first line parsed well before
        // a later one failed.
        EXPECT_EQ(names, c.names) << c.text;
    }
}

TEST(ChecksumFile, ReadTellsTheFirstLineThatDoesNotParse) {
    TempDir dir;
    CChecksumFile file;
    EXPECT_EQ(file.Read(dir / "none.sha256", 1), CChecksumFile::ReadResult::kMissing);
    WriteFile(dir / "m.sha256", kAbc + "  m.000\n" + kEmpty + "  m.avi\n");
    ASSERT_EQ(file.Read(dir / "m.sha256", 1), CChecksumFile::ReadResult::kRead);
    ASSERT_EQ(file.GetLines().size(), 2u);
    // Find returns a pointer to the digest for a name, or null when no line has that name.
    EXPECT_EQ(*file.Find("m.avi"), Digest(kEmpty));
    EXPECT_EQ(file.Find("m.001"), nullptr);
    // Written back, byte for byte.
    ASSERT_TRUE(file.Write(dir / "copy.sha256"));
    EXPECT_EQ(ReadFile(dir / "copy.sha256"), ReadFile(dir / "m.sha256"));

    WriteFile(dir / "bad.sha256", kAbc + "  m.000\n" + kAbc + "  m.001\nnot a checksum\n");
    EXPECT_EQ(file.Read(dir / "bad.sha256", 2), CChecksumFile::ReadResult::kMalformed);
    // Lines are numbered from 1, so the third line is reported as 3.
    EXPECT_EQ(file.GetErrorLine(), 3u);
    // Blank lines count.
    WriteFile(dir / "blank.sha256", kAbc + "  m.000\n\nnot a checksum\n");
    EXPECT_EQ(file.Read(dir / "blank.sha256", 1), CChecksumFile::ReadResult::kMalformed);
    EXPECT_EQ(file.GetErrorLine(), 3u);
    EXPECT_EQ(CChecksumFile::PathFor("/d/movie.kpl"), "/d/movie.sha256");
}

TEST(ChecksumFile, OnlyARegularFileOfABoundThatFitsTheSetIsRead) {
    TempDir dir;
    CChecksumFile file;
    // Lines enough to pass 64 KiB by one byte: too much for no pieces, not for one more.
    const std::string comment = "#" + std::string(1022, '-') + "\n";
    std::string text = kAbc + "  x\n";
    while (text.size() + comment.size() <= (64u << 10)) text += comment;
    text += std::string((64u << 10) - text.size(), '#') + "\n";
    ASSERT_EQ(text.size(), (64u << 10) + 1);
    WriteFile(dir / "long.sha256", text);
    EXPECT_EQ(file.Read(dir / "long.sha256", 0), CChecksumFile::ReadResult::kUnreadable);
    EXPECT_EQ(file.Read(dir / "long.sha256", 1), CChecksumFile::ReadResult::kRead);
    // Comment lines count towards the size but yield no entry.
    ASSERT_EQ(file.GetLines().size(), 1u);

    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that did not
    // guard against it would hang here. The link shows that what it points to counts, not the link
    // itself.
    ASSERT_EQ(::mkfifo((dir / "fifo.sha256").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/null", (dir / "null.sha256").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "folder.sha256").c_str(), 0755), 0);
    for (const char* name : {"fifo.sha256", "null.sha256", "folder.sha256"}) {
        EXPECT_EQ(file.Read(dir / name, 1), CChecksumFile::ReadResult::kUnreadable) << name;
    }
}
