/*
 * Tests how PAR2 packets are found in a file: which ones, how many bytes are read to find them,
 * and how the scan says it ended. Expected results come from Walk, which steps through intact
 * bytes by their length fields, and are compared with what Scan returns along with a byte count.
 * The bounds given to scans, from CPar2Index, are tested with real sets and then with extreme
 * sizes.
 */
#include "engine/recovery/par2_packet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/recovery/par2_index.h"
#include "engine/recovery/recovery_creator.h"
#include "engine/recovery/run_progress.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using test_support::Pattern;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;
using test_support::WriteSparseFile;
using End = CPar2Packet::ScanResult::End;

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Counts the bytes a scan reports, and asks it to stop once stopAfter of them are read.
class CountingProgress : public CRunProgress {
public:
    explicit CountingProgress(std::uint64_t stopAfter = UINT64_MAX) : m_nStopAfter(stopAfter) {}
    void AddBytes(std::uint64_t bytes) override { m_nBytes += bytes; }
    // A stopAfter of 0 is met before anything is read, while the default of UINT64_MAX is in
    // practice out of reach.
    bool Stopped() const override { return m_nBytes >= m_nStopAfter; }
    std::uint64_t Bytes() const { return m_nBytes; }

private:
    std::uint64_t m_nStopAfter;
    std::uint64_t m_nBytes = 0;
};

struct Scanned {
    CPar2Packet::ScanResult result;
    std::vector<CPar2Packet::Found> packets;
    std::uint64_t bytesRead = 0;
};

// Runs one scan with a read bound and a stop point, which are separate limits: reaching most ends
// the scan as kBounded, while stopAfter makes the progress object ask for a stop and ends it as
// kStopped.
Scanned Scan(const std::string& path, std::uint64_t most = UINT64_MAX,
             std::uint64_t stopAfter = UINT64_MAX) {
    Scanned scanned;
    CountingProgress progress(stopAfter);
    scanned.result = CPar2Packet::Scan(path, scanned.packets, {most, &progress});
    scanned.bytesRead = progress.Bytes();
    return scanned;
}

// st_blocks counts units of 512 bytes whatever the file system's block size, so a file with holes
// has fewer bytes allocated than its length. A failed stat counts as not sparse.
bool IsSparse(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 &&
           static_cast<std::uint64_t>(st.st_blocks) * 512 < static_cast<std::uint64_t>(st.st_size);
}

// The packets of an intact file, walked one after another: what a scan must find in it.
struct Walked {
    std::uint64_t offset;
    std::uint64_t length;
    CPar2Packet::Type type;
};

// For intact bytes only: each step trusts the packet's own length, which counts the header too.
// The fields are read at fixed places in the header: magic at 0, length at 8, type at 48.
std::vector<Walked> Walk(const std::string& bytes) {
    std::vector<Walked> packets;
    for (std::size_t at = 0; at + CPar2Packet::kHeaderSize <= bytes.size();) {
        EXPECT_EQ(bytes.compare(at, 8, std::string("PAR2\0PKT", 8)), 0) << "at " << at;
        Walked packet{at, CPar2Packet::GetNumber(bytes, at + 8, 8), {}};
        bytes.copy(packet.type.data(), packet.type.size(), at + 48);
        packets.push_back(packet);
        at += static_cast<std::size_t>(packet.length);
    }
    return packets;
}

void ExpectFoundAsWalked(const std::vector<CPar2Packet::Found>& found, const std::string& bytes) {
    const std::vector<Walked> walked = Walk(bytes);
    // Fatal, because the loop below indexes both lists with the same i.
    ASSERT_EQ(found.size(), walked.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].type, walked[i].type) << i;
        EXPECT_EQ(found[i].bodyOffset, walked[i].offset + CPar2Packet::kHeaderSize) << i;
        EXPECT_EQ(found[i].bodyLength, walked[i].length - CPar2Packet::kHeaderSize) << i;
        // Recovery slices are checked by type, place and length only; their bodies are not
        // compared.
        if (found[i].type != CPar2Packet::kRecoverySlice) {
            EXPECT_EQ(found[i].body, bytes.substr(found[i].bodyOffset, found[i].bodyLength)) << i;
        }
    }
}

// An index of three files of 4 KiB slices, as a cut writes it.
std::string IndexBytes() {
    CPar2Index index;
    index.m_nSliceSize = 4096;
    for (int i = 0; i < 3; ++i) {
        CPar2Index::File file;
        file.name = "m.00" + std::to_string(i);
        // 5000 bytes in slices of 4096 make two, the second holding 904 bytes, which is why slices
        // is resized to 2.
        file.length = 5000;
        // The id is derived from the length and the name, so both must be set first. The names
        // differ, so the ids do too, although the other fields are alike.
        file.id = CPar2Index::FileId(file.md5Head, file.length, file.name);
        file.slices.resize(2);
        index.m_files.push_back(file);
    }
    // Sealed once all the files are in, and before the packets are made from them.
    index.Seal();
    return index.Packets("test");
}

int Shell(const std::string& folder, const std::string& command) {
    const int status =
        std::system(("cd '" + folder + "' && " + command + " >/dev/null 2>&1").c_str());
    // A shell ended by a signal has no exit status; -1 keeps that apart from every real one, which
    // lies in 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Par2PacketTest, TheHolesOfASparseFileAreNotRead) {
    TempDir dir;
    const std::string index = IndexBytes();
    // Nothing but a hole; an index at the start and its copy at the end, a hole between.
    WriteSparseFile(dir / "empty.par2", 64 * kGiB);
    WriteSparseFile(dir / "m.par2", 64 * kGiB, index);
    {
        platform::File file;
        bool existed = false;
        // Opened as it stands and written from its start, so the hole and the copy at the end
        // remain.
        ASSERT_EQ(file.OpenAlways(dir / "m.par2", existed), platform::Error::kNone);
        ASSERT_EQ(file.WriteAll(index.data(), index.size()), platform::Error::kNone);
    }
    // Without holes there would be 64 GiB of real zeros to read, and the byte counts below could
    // not hold.
    if (!IsSparse(dir / "m.par2")) GTEST_SKIP() << "the temporary folder keeps no holes";

    const Scanned empty = Scan(dir / "empty.par2");
    EXPECT_EQ(empty.result.end, End::kWhole);
    EXPECT_TRUE(empty.packets.empty());
    EXPECT_EQ(empty.bytesRead, 0U);

    const Scanned whole = Scan(dir / "m.par2");
    EXPECT_EQ(whole.result.end, End::kWhole);
    // Both copies are found, so the scan must pick up again after the hole rather than end at it.
    EXPECT_EQ(whole.packets.size(), 2 * Walk(index).size());
    EXPECT_LT(whole.bytesRead, kMiB);

    // Bounded as an index: the copy at the end is past what is worth reading.
    const Scanned bounded = Scan(dir / "m.par2", CPar2Index::MostIndexBytes());
    EXPECT_EQ(bounded.result.end, End::kBounded);
    ExpectFoundAsWalked(bounded.packets, index);
    EXPECT_LT(bounded.bytesRead, kMiB);
}

TEST(Par2PacketTest, ABoundStopsTheReadingAndSaysTheRestWasSkipped) {
    TempDir dir;
    const std::string index = IndexBytes();
    const std::vector<Walked> walked = Walk(index);
    ASSERT_GE(walked.size(), 3U);
    WriteFile(dir / "m.par2", index);
    // A bound exactly at the end of the second packet still admits it; 4 bytes less leaves only
    // the first. A bound of 0 finds nothing, and one equal to the file's size counts as reading it
    // whole.
    const std::uint64_t secondEnd = walked[1].offset + walked[1].length;
    struct Case {
        std::uint64_t most;
        std::size_t packets;
        End end;
    };
    for (const Case& c :
         {Case{secondEnd, 2, End::kBounded}, Case{secondEnd - 4, 1, End::kBounded},
          Case{0, 0, End::kBounded}, Case{index.size(), walked.size(), End::kWhole}}) {
        SCOPED_TRACE("bound " + std::to_string(c.most));
        const Scanned scanned = Scan(dir / "m.par2", c.most);
        EXPECT_EQ(scanned.result.end, c.end);
        EXPECT_EQ(scanned.packets.size(), c.packets);
        EXPECT_LE(scanned.bytesRead, c.most);
    }

    // A header that claims a gigabyte of the file is passed over unread, not digested.
    std::string header = index.substr(0, CPar2Packet::kHeaderSize);
    // The length field is little-endian, so 0x40 in its fourth byte means 0x40000000, which is 1
    // GiB. That fits in the 2 GiB file but runs far past the 4 MiB bound used below.
    header.replace(8, 8, std::string("\0\0\0\x40\0\0\0\0", 8));
    WriteSparseFile(dir / "long.par2", 2 * kGiB, std::string(4096, 'x'));
    {
        platform::File file;
        bool existed = false;
        ASSERT_EQ(file.OpenAlways(dir / "long.par2", existed), platform::Error::kNone);
        // The real index follows the false header directly, inside the gigabyte it claims. Its
        // packets are found only if the scan goes on looking right after that header instead of
        // jumping over the claimed length.
        ASSERT_EQ(file.WriteAll((header + index).data(), header.size() + index.size()),
                  platform::Error::kNone);
    }
    const Scanned bounded = Scan(dir / "long.par2", 4 * kMiB);
    EXPECT_EQ(bounded.result.end, End::kBounded);
    EXPECT_EQ(bounded.packets.size(), walked.size());
    EXPECT_LE(bounded.bytesRead, 4 * kMiB);
}

TEST(Par2PacketTest, AStopEndsTheScan) {
    TempDir dir;
    // 16 MiB of data that holds no packet, then an index.
    WriteFile(dir / "m.par2", Pattern(16 * kMiB) + IndexBytes());
    const Scanned whole = Scan(dir / "m.par2");
    EXPECT_EQ(whole.result.end, End::kWhole);
    EXPECT_FALSE(whole.packets.empty());

    // The stop falls due at 2 MiB, well before the index at 16 MiB, so no packet is found. The
    // looser limit of 4 MiB leaves room for a read already under way when the stop is noticed.
    const Scanned stopped = Scan(dir / "m.par2", UINT64_MAX, 2 * kMiB);
    EXPECT_EQ(stopped.result.end, End::kStopped);
    EXPECT_TRUE(stopped.packets.empty());
    EXPECT_LT(stopped.bytesRead, 4 * kMiB);

    const Scanned before = Scan(dir / "m.par2", UINT64_MAX, 0);
    EXPECT_EQ(before.result.end, End::kStopped);
    EXPECT_EQ(before.bytesRead, 0U);
}

TEST(Par2PacketTest, IntactSetsReadAsWrittenWithinTheirBounds) {
    TempDir dir;
    const bool havePar2 = std::system("command -v par2 >/dev/null 2>&1") == 0;
    std::vector<std::string> sets = {"ours"};
    if (havePar2) sets.push_back("par2");
    for (const std::string& set : sets) {
        SCOPED_TRACE(set);
        const std::string folder = dir / set;
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        std::vector<CRecoveryCreator::Planned> plans;
        for (unsigned i = 0; i < 4; ++i) {
            const std::string name = "m.00" + std::to_string(i);
            // The integer division i / 3 is 0 for the first three and 1 for the last, giving
            // lengths of 3000, 3000, 3000 and 2300: a short last piece, as a cut leaves. The
            // second argument differs for each piece.
            WriteFile(folder + "/" + name, Pattern(3000 - 700 * (i / 3), i + 1));
            plans.emplace_back();
            ASSERT_TRUE(CRecoveryCreator::Plan(folder + "/" + name, name, plans.back()));
        }
        if (set == "ours") {
            CRecoveryCreator creator(plans, 1000, 4, 1);
            for (std::size_t i = 0; i < plans.size(); ++i) {
                // Files are added under their index in plans, all of them before Write.
                ASSERT_TRUE(creator.AddFile(i, folder + "/" + plans[i].name));
            }
            std::vector<std::string> written;
            ASSERT_TRUE(creator.Write(folder + "/m", 2, false, written));
        } else {
            // par2 is asked for 500-byte blocks, 12 recovery blocks and two volume files, the
            // number counted at the end of the loop.
            ASSERT_EQ(Shell(folder, "OMP_NUM_THREADS=1 par2 create -q -s500 -c12 -n2 m.par2 m.00*"),
                      0);
        }

        const Scanned index = Scan(folder + "/m.par2", CPar2Index::MostIndexBytes());
        EXPECT_EQ(index.result.end, End::kWhole);
        ExpectFoundAsWalked(index.packets, ReadFile(folder + "/m.par2"));
        CPar2Index read;
        // The index has to be read before the volumes, since the bound for scanning them is worked
        // out from what it describes.
        ASSERT_TRUE(read.Read(index.packets));
        EXPECT_EQ(read.m_files.size(), plans.size());
        std::vector<std::string> names;
        ASSERT_EQ(platform::ListDirectory(folder, names), platform::Error::kNone);
        std::size_t volumes = 0;
        for (const std::string& name : names) {
            // Passes over the index, scanned already, and the data pieces, leaving the volumes.
            if (name == "m.par2" || name.find(".par2") == std::string::npos) continue;
            SCOPED_TRACE(name);
            ++volumes;
            const Scanned scanned = Scan(folder + "/" + name, read.MostVolumeBytes());
            EXPECT_EQ(scanned.result.end, End::kWhole);
            ExpectFoundAsWalked(scanned.packets, ReadFile(folder + "/" + name));
        }
        EXPECT_EQ(volumes, 2U);
    }
    // Skipped only at the end, after our own set has been checked; a failure above still fails the
    // test.
    if (!havePar2) GTEST_SKIP() << "par2 is not installed: only our set was read";
}

TEST(Par2PacketTest, TheBoundsHoldTheLargestSetAndNeverWrap) {
    // The most files and slices PAR2 allows, with the longest names: one copy fits an index's
    // bound a few times over.
    CPar2Index largest;
    // One 4-byte slice for each file lets the number of files reach the limit on slices.
    largest.m_nSliceSize = 4;
    largest.m_files.resize(CPar2Index::kMostSlices);
    for (std::size_t i = 0; i < largest.m_files.size(); ++i) {
        CPar2Index::File& file = largest.m_files[i];
        // Counting from 10000 keeps the number at five digits, so each name has exactly
        // kLongestName characters and no two are alike. With PAR2's limit of 32768 slices the last
        // number is 42767.
        file.name = std::string(CPar2Index::kLongestName - 5, 'n') + std::to_string(10000 + i);
        file.length = 4;
        file.slices.resize(1);
    }
    const std::uint64_t copy = largest.Packets("").size();
    EXPECT_GE(CPar2Index::MostIndexBytes(), 4 * copy);
    EXPECT_LT(CPar2Index::MostIndexBytes(), 5 * copy);
    // Its volumes: a block for each slice, and every copy par2 puts beside them.
    EXPECT_GE(largest.MostVolumeBytes(),
              CPar2Index::kMostSlices * (4 + 68) + CPar2Index::kCriticalCopies * copy);

    CPar2Index huge;
    // Four slices of 2^62 bytes come to 2^64, which wraps to 0 in 64 bits. The bound must stick at
    // UINT64_MAX instead, or a wrapped one would cut the scan short.
    huge.m_nSliceSize = std::uint64_t{1} << 62;
    huge.m_files.resize(1);
    huge.m_files[0].length = UINT64_MAX;
    huge.m_files[0].slices.resize(4);
    EXPECT_EQ(huge.MostVolumeBytes(), UINT64_MAX);
}
