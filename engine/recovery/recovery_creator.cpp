/*
 * Builds the recovery data of a PAR2 set: an index file, and volumes holding recovery blocks
 * computed from the slices of the planned files. Plan takes a file's name, length and head hash,
 * from which the constructor lays out the index; AddFile then reads the file, fills in its
 * checksums and feeds its slices to the combiner. Write comes last, once the files are added, and
 * gives files their final names only when complete. Where memory cannot hold all the blocks at
 * once they are computed in groups, and the files are read again for each group after the first.
 * Threads meet at the combiner and at m_problem, both guarded by m_mutex, and the first problem
 * noted stands.
 */
#include "engine/recovery/recovery_creator.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <thread>

#include "engine/recovery/par2_names.h"
#include "engine/recovery/run_progress.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/file_system.h"

// Goes into the creator packet of the set, and WrittenFor compares against it: after a change
// here, files carrying the former text are no longer recognised.
const char CRecoveryCreator::kCreator[] = "Kestrup recovery data";

namespace {

std::uint32_t Crc(const unsigned char* data, std::size_t size) {
    return static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), data, size));
}

// Each length is rounded up by itself, because a slice never spans two files: lengths 10 and 4 at
// size 4 give 3 + 1 = 4 slices. An empty file adds none. size must not be zero.
std::uint64_t Slices(const std::vector<std::uint64_t>& lengths, std::uint64_t size) {
    std::uint64_t count = 0;
    for (const std::uint64_t length : lengths) count += (length + size - 1) / size;
    return count;
}

// par2's default: the least multiple of 4 that gives at most kPar2Slices slices, each file's
// last one counted whole (the set's bytes over kPar2Slices would give several hundred more on
// a set of many small pieces, and as many more entries in the index).
std::uint64_t Par2SliceSize(const std::vector<std::uint64_t>& lengths) {
    // The search runs over quarters of the size, so that the result is a multiple of 4. Its upper
    // end is the longest file's length in quarters, rounded up, where each non-empty file is a
    // single slice.
    std::uint64_t low = 1;
    std::uint64_t high = 1;
    for (const std::uint64_t length : lengths) high = std::max(high, (length + 3) / 4);
    // One slice per file is already too many here, and no larger size would lower the count, so
    // the search is left out and the limit is exceeded.
    if (Slices(lengths, high * 4) > CRecoveryCreator::kPar2Slices) return high * 4;
    while (low < high) {
        const std::uint64_t middle = low + (high - low) / 2;
        // A larger size never gives more slices, which is what lets the range be halved: a size
        // that keeps to the limit stays in it as high, one that does not is dropped with all below
        // it.
        if (Slices(lengths, middle * 4) <= CRecoveryCreator::kPar2Slices)
            high = middle;
        else
            low = middle + 1;
    }
    return low * 4;
}

// The packets of a string of whole packets, each by its length.
std::vector<std::string> SplitPackets(const std::string& packets) {
    // Meant for the output of CPar2Index::Packets and not for bytes read from a disk: the lengths
    // are taken as they stand, and one of zero would never move on.
    std::vector<std::string> split;
    for (std::size_t at = 0; at + CPar2Packet::kHeaderSize <= packets.size();) {
        const auto length = static_cast<std::size_t>(CPar2Packet::GetNumber(packets, at + 8, 8));
        split.push_back(packets.substr(at, length));
        at += length;
    }
    return split;
}

// Whether name is one of the pieces stem.000, stem.001...
bool NamesPiece(std::string_view name, const std::string& stem) {
    // The least that passes is the stem, a dot and three digits. More digits pass too, so for the
    // stem movie both movie.000 and movie.1000 are pieces, and movie.00 is not.
    if (name.size() < stem.size() + 4 || !name.starts_with(stem) || name[stem.size()] != '.') {
        return false;
    }
    return name.substr(stem.size() + 1).find_first_not_of("0123456789") == std::string_view::npos;
}

// Packet lengths are multiples of 4, so texts inside them may end in zero bytes that have to go
// before a comparison.
std::string_view WithoutPadding(std::string_view text) {
    while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    return text;
}

}  // namespace

bool CRecoveryCreator::Plan(const std::string& path, const std::string& name, Planned& planned) {
    platform::File file;
    if (file.OpenForRead(path) != platform::Error::kNone ||
        file.GetSize(planned.length) != platform::Error::kNone) {
        return false;
    }
    // A file shorter than kHeadSize is hashed whole, as the head hash of PAR2 asks. AddFile
    // repeats this hash over the bytes it reads, to tell whether the file is still the one
    // planned.
    std::vector<unsigned char> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(planned.length, CPar2Index::kHeadSize)));
    if (!file.ReadExactly(head.data(), head.size(), 0)) return false;
    planned.name = name;
    planned.md5Head = CMd5::Of(head.data(), head.size());
    return true;
}

std::uint64_t CRecoveryCreator::ChooseSliceSize(const std::vector<std::uint64_t>& lengths,
                                                std::uint64_t volumeLimit, std::uint64_t wanted) {
    // Starting at 4 keeps the sizes below from becoming zero when there are no files or only empty
    // ones.
    std::uint64_t longest = 4;
    std::uint64_t total = 0;
    for (const std::uint64_t length : lengths) {
        longest = std::max(longest, length);
        total += length;
    }
    // One block per volume at the most, with room left beside it for a share of the index.
    const std::uint64_t most = std::max<std::uint64_t>(
        std::min(longest, std::max<std::uint64_t>(volumeLimit, 8)) / 2 / 4 * 4, 4);
    std::uint64_t size = 0;
    if (wanted != 0) {
        // A size asked for is rounded up to a multiple of 4, then held to most: 10 becomes 12 if
        // most allows it. The alignment to sectors and pieces below is not tried for it.
        size = std::min(most, (wanted + 3) / 4 * 4);
    } else {
        // No larger than par2's own choice for the set, so as many slices take damage; no
        // smaller than a sector, below which the packets' own bytes and the index outgrow the
        // percentage asked for.
        const std::uint64_t cap = std::min(most, std::max(kSectorSize, Par2SliceSize(lengths)));
        size = cap / 4 * 4;
        // Whole slices to a piece, sectors whole in a slice, where a size within a factor two
        // of the cap allows: a bad sector then takes one slice, and no slice spans two pieces.
        const auto fits = [&](std::uint64_t candidate) {
            // Accepts sizes above half the cap and up to it that divide the longest file. The
            // other lengths are not tested, so a shorter last piece does not rule a size out.
            return candidate >= 4 && candidate * 2 > cap && candidate <= cap &&
                   longest % candidate == 0;
        };
        std::uint64_t aligned = 0;
        // First choice: a power of two that divides a sector. Just one power of two lies above
        // half the cap and not over it, so at most one candidate can pass.
        for (std::uint64_t candidate = 4; candidate <= cap; candidate *= 2) {
            if (fits(candidate) && kSectorSize % candidate == 0) aligned = candidate;
        }
        // Second choice: whole sectors to a slice, tried from the largest multiple down, so the
        // first that fits is the largest.
        for (std::uint64_t k = cap / kSectorSize; aligned == 0 && k > 0; --k) {
            if (fits(k * kSectorSize)) aligned = k * kSectorSize;
        }
        std::uint64_t divisor = 0;
        // Last choice: any multiple of 4 that divides the longest file, from the cap down to half
        // of it. With a longest file of 1000 and a cap of 300, the candidates 300 to 204 leave a
        // remainder and 200 is taken. When nothing fits, size stays at the cap.
        for (std::uint64_t candidate = cap / 4 * 4; aligned == 0 && candidate * 2 > cap;
             candidate -= 4) {
            if (fits(candidate)) {
                divisor = candidate;
                break;
            }
        }
        if (aligned != 0)
            size = aligned;
        else if (divisor != 0)
            size = divisor;
    }
    if (Slices(lengths, size) > kMostSlices) {
        // The smallest size that keeps to the limit.
        size = std::max<std::uint64_t>(size, (total / kMostSlices + 3) / 4 * 4);
        while (Slices(lengths, size) > kMostSlices) size += 4;
    }
    return size;
}

// Rounds up and gives at least one block: 101 slices at 10 percent are 1109 / 100 = 11 blocks, and
// 0 percent still gives 1.
std::size_t CRecoveryCreator::BlocksFor(std::size_t slices, unsigned percent) {
    return std::max<std::size_t>(1, (slices * percent + 99) / 100);
}

CRecoveryCreator::Grouping CRecoveryCreator::Group(std::size_t blocks, std::uint64_t blockSize,
                                                   std::uint64_t memory) {
    constexpr std::uint64_t kMost = CRegionCombiner::kMostInFlight;
    // Memory counted in blocks, shared between the outputs of a group and the inputs in flight. At
    // least two, one for either, however small the memory is.
    const std::uint64_t slots =
        std::max<std::uint64_t>(memory / std::max<std::uint64_t>(blockSize, 1), 2);
    if (blocks + kMost <= slots) return {blocks, static_cast<std::size_t>(kMost), 1};
    // Fewer inputs in flight than the most leave the stripes some batches to work while the
    // files are read; the rest of the room goes to the outputs.
    const std::uint64_t least = std::clamp<std::uint64_t>(slots / 8, 1, 16);
    const std::uint64_t room = slots - least;
    // With room for 40 blocks and 100 to compute, least is 5 and room 35, which makes 3 groups of
    // at most 34 and leaves 6 for inputs. Spreading the blocks evenly keeps perGroup within room,
    // so inFlight does not fall below least.
    const std::uint64_t groups = std::max<std::uint64_t>((blocks + room - 1) / room, 1);
    const std::uint64_t perGroup = (blocks + groups - 1) / groups;
    return {static_cast<std::size_t>(perGroup),
            static_cast<std::size_t>(std::min(kMost, slots - perGroup)),
            static_cast<std::size_t>(groups)};
}

// The combiner made here is that of group 0, which AddFile feeds. Its arguments read m_grouping,
// so m_grouping has to be declared before m_combiner: members are initialised in the order of
// their declaration.
CRecoveryCreator::CRecoveryCreator(const std::vector<Planned>& files, std::uint64_t sliceSize,
                                   std::size_t recoveryBlocks, unsigned threads,
                                   std::uint64_t memory, unsigned readers)
    : m_claimed(files.size(), false),
      m_added(files.size(), false),
      m_paths(files.size()),
      m_nRecoveryBlocks(recoveryBlocks),
      m_grouping(Group(recoveryBlocks, sliceSize, memory)),
      m_nThreads(threads),
      m_nReaders(std::max(readers, 1U)),
      m_combiner(std::make_unique<CRegionCombiner>(
          m_grouping.perGroup, static_cast<std::size_t>(sliceSize), threads, m_grouping.inFlight)) {
    m_index.m_nSliceSize = sliceSize;
    for (const Planned& planned : files) {
        CPar2Index::File file;
        file.name = planned.name;
        file.length = planned.length;
        file.md5Head = planned.md5Head;
        file.id = CPar2Index::FileId(planned.md5Head, planned.length, planned.name);
        // Sized by the planned length. AddFile and ReadAgain index into it by offset, which is why
        // both refuse a file of another length before reading.
        file.slices.resize(static_cast<std::size_t>((planned.length + sliceSize - 1) / sliceSize));
        m_index.m_files.push_back(std::move(file));
    }
    m_index.Seal();
    // Callers count files in the order they planned them, the index in its own order after Seal.
    // m_order leads from the first to the second, matched by id instead of assuming the positions
    // agree.
    m_order.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const CPar2Index::Id id =
            CPar2Index::FileId(files[i].md5Head, files[i].length, files[i].name);
        for (std::size_t k = 0; k < m_index.m_files.size(); ++k) {
            if (m_index.m_files[k].id == id) m_order[i] = k;
        }
    }
    // One constant per slice, numbered across the whole set and not within a file; Coefficients
    // looks them up by that number.
    m_bases = CPar2Index::BaseConstants(m_index.TotalSlices());
}

// May run on several threads, one file each, with index counted as in the files given to the
// constructor. A file counts as added only when its last check has passed, and Finish refuses the
// set while one is lacking.
bool CRecoveryCreator::AddFile(std::size_t index, const std::string& path) {
    {
        std::lock_guard lock(m_mutex);
        if (index >= m_order.size() || m_claimed[index]) {
            // Set in place because Note takes m_mutex itself, and it is held here.
            if (m_problem.kind == Problem::Kind::kNone) {
                m_problem = {Problem::Kind::kNotAsPlanned, path, 0};
            }
            return false;
        }
        // The claim is kept even when the reading fails: some slices may be in the combiner by
        // then, and adding them a second time would spoil the blocks.
        m_claimed[index] = true;
        m_paths[index] = path;
    }
    // Read and hashed outside the lock, so that several files are at once; only the
    // combiner takes its inputs one at a time.
    CPar2Index::File& file = m_index.m_files[m_order[index]];
    const auto unreadable = [&] {
        // Taken before anything else can change it. Without a system error the read simply came up
        // short, so the file is not the one planned.
        const int error = platform::GetLastError();
        Note({error == 0 ? Problem::Kind::kNotAsPlanned : Problem::Kind::kUnreadable, path, error});
        return false;
    };
    platform::File input;
    std::uint64_t length = 0;
    if (input.OpenForRead(path) != platform::Error::kNone ||
        input.GetSize(length) != platform::Error::kNone) {
        return unreadable();
    }
    if (length != file.length) {
        Note({Problem::Kind::kNotAsPlanned, path, 0});
        return false;
    }
    const std::size_t sliceSize = m_combiner->BlockSize();
    // Two numberings run side by side: slice counts through the whole set and picks the
    // coefficients, while at / sliceSize counts within the file and picks the checksum entry.
    std::size_t slice = m_index.FirstSlice(m_order[index]);
    CMd5 whole;
    CMd5 head;
    CMd5 md5;
    // Memory runs out on this thread as on any other: the run is told, nothing is thrown.
    try {
        for (std::uint64_t at = 0; at < length; at += sliceSize, ++slice) {
            const std::size_t size =
                static_cast<std::size_t>(std::min<std::uint64_t>(sliceSize, length - at));
            // Checksums and coefficients cover the whole block even when a last slice fills just
            // part of it, so the rest of the block has to be zeros when it is handed out.
            CRegionCombiner::Block block = m_combiner->TakeBlock();
            if (!block) {
                Note({Problem::Kind::kStopped, path, 0});
                return false;
            }
            if (!input.ReadExactly(block.get(), size, at)) return unreadable();
            whole.Update(block.get(), size);
            // The head may span several slices, and the one that crosses kHeadSize gives just its
            // part before that point.
            if (at < CPar2Index::kHeadSize) {
                head.Update(block.get(),
                            std::min<std::size_t>(
                                size, CPar2Index::kHeadSize - static_cast<std::size_t>(at)));
            }
            // The last slice is checked as padded with zeros, as the block is.
            md5.Update(block.get(), sliceSize);
            CPar2Index::Slice& checksum = file.slices[static_cast<std::size_t>(at / sliceSize)];
            // The same md5 serves the next slice, so this relies on Final leaving it ready for a
            // new digest.
            checksum.md5 = md5.Final();
            checksum.crc = Crc(block.get(), sliceSize);
            // Worked out before the lock is taken, to hold up the other readers no longer than the
            // Add itself.
            std::vector<std::uint16_t> coefficients = Coefficients(slice);
            std::lock_guard lock(m_mutex);
            m_combiner->Add(std::move(block), std::move(coefficients));
        }
    } catch (const std::bad_alloc&) {
        Note({Problem::Kind::kOutOfMemory, path, ENOMEM});
        return false;
    }
    // Bytes read that are not the bytes planned would give the set ids of other files.
    if (head.Final() != file.md5Head) {
        Note({Problem::Kind::kNotAsPlanned, path, 0});
        return false;
    }
    file.md5 = whole.Final();
    std::lock_guard lock(m_mutex);
    m_added[index] = true;
    return true;
}

// One factor for each output of the present group. An output's exponent is its number in the whole
// set: in a group that starts at m_nFirst 34, output 0 has exponent 34 and output 5 has 39.
std::vector<std::uint16_t> CRecoveryCreator::Coefficients(std::size_t slice) const {
    std::vector<std::uint16_t> coefficients(m_combiner->Outputs());
    for (std::size_t r = 0; r < coefficients.size(); ++r) {
        coefficients[r] =
            CPar2Index::Coefficient(m_bases[slice], static_cast<std::uint32_t>(m_nFirst + r));
    }
    return coefficients;
}

// Feeds one file to the combiner of a later group. It depends on AddFile having stored the path
// and the slice checksums, and a difference from them is kChanged: blocks of one group would
// otherwise belong to other bytes than those of the groups before.
bool CRecoveryCreator::ReadAgain(std::size_t index, CRunProgress& progress) {
    const std::string& path = m_paths[index];
    const CPar2Index::File& file = m_index.m_files[m_order[index]];
    platform::File input;
    std::uint64_t length = 0;
    if (input.OpenForRead(path) != platform::Error::kNone ||
        input.GetSize(length) != platform::Error::kNone) {
        Note({Problem::Kind::kUnreadable, path, platform::GetLastError()});
        return false;
    }
    if (length != file.length) {
        Note({Problem::Kind::kChanged, path, 0});
        return false;
    }
    const std::size_t sliceSize = m_combiner->BlockSize();
    std::size_t slice = m_index.FirstSlice(m_order[index]);
    try {
        for (std::uint64_t at = 0; at < length; at += sliceSize, ++slice) {
            const std::size_t size =
                static_cast<std::size_t>(std::min<std::uint64_t>(sliceSize, length - at));
            CRegionCombiner::Block block = m_combiner->TakeBlock();
            if (!block || progress.Stopped()) {
                Note({Problem::Kind::kStopped, path, 0});
                return false;
            }
            if (!input.ReadExactly(block.get(), size, at)) {
                const int error = platform::GetLastError();
                Note({error == 0 ? Problem::Kind::kChanged : Problem::Kind::kUnreadable, path,
                      error});
                return false;
            }
            // The CRC-32 alone: a slice changed since the first read passes it once in 2^32,
            // and MD5 would cost each further group more than its reading.
            if (Crc(block.get(), sliceSize) !=
                file.slices[static_cast<std::size_t>(at / sliceSize)].crc) {
                Note({Problem::Kind::kChanged, path, 0});
                return false;
            }
            std::vector<std::uint16_t> coefficients = Coefficients(slice);
            {
                std::lock_guard lock(m_mutex);
                m_combiner->Add(std::move(block), std::move(coefficients));
            }
            m_combiner->Tell(progress);
        }
    } catch (const std::bad_alloc&) {
        Note({Problem::Kind::kOutOfMemory, path, ENOMEM});
        return false;
    }
    return true;
}

// For groups from 1 on. The outputs of the group before are gone afterwards, so its blocks must
// have been written by then.
bool CRecoveryCreator::ComputeGroup(std::size_t group, CRunProgress& progress) {
    // The group before goes first: its memory is the room of this one.
    m_combiner.reset();
    // The last group takes what is left: 100 blocks at 34 to a group start at 0, 34 and 68, and
    // the last holds 32.
    m_nFirst = group * m_grouping.perGroup;
    m_combiner = std::make_unique<CRegionCombiner>(
        std::min(m_grouping.perGroup, m_nRecoveryBlocks - m_nFirst),
        static_cast<std::size_t>(m_index.m_nSliceSize), m_nThreads, m_grouping.inFlight);
    // Shared by the readers: each draws the next file number from the counter until the files run
    // out or one of them fails.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto read = [&] {
        for (std::size_t i = next++; i < m_paths.size() && !failed; i = next++) {
            if (!ReadAgain(i, progress)) {
                failed = true;
                // ReadAgain has noted the cause by now, so the stops that the other readers run
                // into do not replace it.
                m_combiner->Stop();
            }
        }
    };
    std::vector<std::thread> readers;
    try {
        for (unsigned r = 0; r < m_nReaders; ++r) readers.emplace_back(read);
    } catch (const std::exception&) {
        // A thread that could not be had: those there and this one read every file.
    }
    read();
    // The readers use the locals of this call and the combiner, so they are joined before the
    // result is looked at, after a failure too.
    for (std::thread& reader : readers) reader.join();
    if (failed) return false;
    if (!m_combiner->Finish(progress)) {
        Note({Problem::Kind::kStopped, {}, 0});
        return false;
    }
    return true;
}

// Must not be called with m_mutex held, as it takes the lock itself.
void CRecoveryCreator::Note(Problem problem) {
    std::lock_guard lock(m_mutex);
    // The first stands: what fails after a stop or an error fails because of it.
    if (m_problem.kind == Problem::Kind::kNone) m_problem = std::move(problem);
}

CRecoveryCreator::Problem CRecoveryCreator::FirstProblem() const {
    std::lock_guard lock(m_mutex);
    return m_problem;
}

void CRecoveryCreator::Stop() {
    Note({Problem::Kind::kStopped, {}, 0});
    m_combiner->Stop();
}

// To be called when the AddFile calls have returned. The combiner finishing is not enough: a file
// that was never added, or failed a check, leaves its m_added false, and blocks without it would
// not match the index.
bool CRecoveryCreator::Finish(CRunProgress& progress) {
    if (!m_combiner->Finish(progress)) {
        Note({Problem::Kind::kStopped, {}, 0});
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (std::find(m_added.begin(), m_added.end(), false) == m_added.end()) return true;
    if (m_problem.kind == Problem::Kind::kNone) m_problem = {Problem::Kind::kNotAsPlanned, {}, 0};
    return false;
}

// Gives for each volume the numbers of the index packets it carries. Three packets of 100, 100 and
// 200 bytes, laid twice over 4 volumes, make a row of 800 cut every 200 bytes: volumes 0 and 2 get
// the first two packets, volumes 1 and 3 the third. The creator's packet must be the last in
// packets.
std::vector<std::vector<std::size_t>> CRecoveryCreator::Shares(
    const std::vector<std::string>& packets, std::size_t volumes, std::size_t copies) {
    // Every packet but the creator's (which each volume has) laid copies times over, end to
    // end, and the row cut into as many even lengths as there are volumes: a packet's copies
    // lie volumes / copies apart, so never two in one volume while copies <= volumes.
    const std::size_t creator = packets.size() - 1;
    std::uint64_t row = 0;
    for (std::size_t i = 0; i < creator; ++i) row += packets[i].size();
    std::vector<std::vector<std::size_t>> shares(volumes);
    if (volumes == 0) return shares;
    for (std::size_t copy = 0; copy < copies && row > 0; ++copy) {
        std::uint64_t at = copy * row;
        for (std::size_t i = 0; i < creator; ++i) {
            // A packet goes whole to the volume in which its first byte falls, so the shares are
            // even only to within a packet. at stays below copies * row, which keeps the result
            // below volumes.
            const auto volume = static_cast<std::size_t>(at * volumes / (copies * row));
            if (shares[volume].empty() || shares[volume].back() != i) shares[volume].push_back(i);
            at += packets[i].size();
        }
    }
    return shares;
}

CRecoveryCreator::Volumes CRecoveryCreator::PlanVolumes(unsigned percent, std::uint64_t setBytes,
                                                        std::uint64_t volumeLimit) const {
    const std::size_t total = m_nRecoveryBlocks;
    const std::uint64_t block = m_index.m_nSliceSize + kPacketOverhead;
    const std::vector<std::string> packets = SplitPackets(m_index.Packets(kCreator));
    std::uint64_t index = 0;
    for (const std::string& packet : packets) index += packet.size();
    const std::uint64_t creator = packets.back().size();
    // At least 1, as the spare bytes are divided by it below.
    const std::uint64_t shared = std::max<std::uint64_t>(index - creator, 1);
    Volumes volumes;
    // Lowered until every volume fits, or holds one block only: the share of each shrinks as
    // their number grows.
    for (std::size_t most = std::max<std::size_t>(total, 1);;) {
        volumes.blocks.clear();
        // Volumes double in size up to most, and the last takes the rest: 10 blocks give 1, 2, 4,
        // 3, and with most at 3 they give 1, 2, 3, 3, 1.
        for (std::size_t first = 0, next = 1; first < total; next = std::min(next * 2, most)) {
            volumes.blocks.push_back(std::min({next, most, total - first}));
            first += volumes.blocks.back();
        }
        const std::size_t count = volumes.blocks.size();
        // Copies grow with the logarithm of the number of volumes: 4 volumes ask for 3, 10 for 4.
        // The percentage, if there is one, can lower this.
        std::size_t copies = static_cast<std::size_t>(std::bit_width(count));
        if (percent != 0) {
            // The bound is one percent above what was asked for: a set of 1000000 bytes at 10
            // percent may have 110000 bytes of recovery data. From it go the blocks, the index
            // file and a creator's packet for each volume; what remains pays for the copies.
            const std::uint64_t allowed = setBytes * (percent + 1) / 100;
            const std::uint64_t fixed = total * block + index + count * creator;
            const std::uint64_t spare = allowed > fixed ? allowed - fixed : 0;
            // Two, so that the index and any one volume lost leave the set whole; one only
            // where that keeps to the bound (a set of many small pieces), which still leaves
            // the set whole after any one file lost.
            const std::uint64_t held = spare / shared;
            // Where not even one copy keeps to the bound, held is 0 and two are taken all the
            // same, or one if there is a single volume.
            const std::size_t least = held == 1 ? 1 : std::min<std::size_t>(2, copies);
            copies = static_cast<std::size_t>(std::clamp<std::uint64_t>(held, least, copies));
        }
        volumes.copies = std::min(copies, count);
        const std::vector<std::vector<std::size_t>> shares = Shares(packets, count, volumes.copies);
        std::size_t fit = most;
        for (std::size_t v = 0; v < count; ++v) {
            std::uint64_t head = creator;
            for (const std::size_t i : shares[v]) head += packets[i].size();
            if (volumes.blocks[v] > 1 && head + volumes.blocks[v] * block > volumeLimit) {
                // Whole blocks that fit beside the packets: a limit of 1000 with 100 bytes of
                // packets and blocks of 200 leaves room for 4. The clamp to one less than the
                // volume has now makes most shrink on each pass, so the loop comes to an end.
                const std::uint64_t room = volumeLimit > head ? (volumeLimit - head) / block : 1;
                fit = std::min(fit, static_cast<std::size_t>(
                                        std::clamp<std::uint64_t>(room, 1, volumes.blocks[v] - 1)));
            }
        }
        if (fit == most) return volumes;
        // A lower most changes the number of volumes, and with it the copies and shares, so the
        // plan is made afresh.
        most = fit;
    }
}

// Cuts the blocks into volumes of equal size, the last taking the rest: 10 blocks by 4 are 4, 4
// and 2. Zero copies is the sign to the other Write that each volume carries the whole index.
bool CRecoveryCreator::Write(const std::string& base, std::size_t blocksPerVolume, bool withIndex,
                             std::vector<std::string>& written) {
    Volumes volumes;
    volumes.copies = withIndex ? 0 : 2;
    blocksPerVolume = std::max<std::size_t>(blocksPerVolume, 1);
    for (std::size_t left = m_nRecoveryBlocks; left > 0;) {
        volumes.blocks.push_back(std::min(left, blocksPerVolume));
        left -= volumes.blocks.back();
    }
    volumes.copies = std::min(volumes.copies, volumes.blocks.size());
    CRunProgress termination;
    return Write(base, volumes, written, termination);
}

// All or nothing: written gains the paths only when the index and the volumes are all in place.
// The blocks go out in the order of their exponents, so the counts in volumes.blocks are to add up
// to m_nRecoveryBlocks.
bool CRecoveryCreator::Write(const std::string& base, const Volumes& volumes,
                             std::vector<std::string>& written, CRunProgress& progress) {
    if (!Finish(progress)) return false;
    const std::size_t total = m_nRecoveryBlocks;
    std::vector<std::string> done;
    Output output;
    bool ok = true;
    try {
        const std::string index = m_index.Packets(kCreator);
        const std::vector<std::string> packets = SplitPackets(index);
        const bool withIndex = volumes.copies == 0;
        const std::vector<std::vector<std::size_t>> shares =
            withIndex ? std::vector<std::vector<std::size_t>>()
                      : Shares(packets, volumes.blocks.size(), volumes.copies);
        // The index can go first: its checksums are complete after the first read, whatever groups
        // are still to be computed. It has the creator's packet within it, hence the empty tail.
        ok = Open(output, base + ".par2", index) && Close(output, "");
        if (ok) done.push_back(base + ".par2");
        // A volume whose blocks lie in two groups stays open, under its temporary name, from
        // the one to the other.
        std::size_t v = 0;
        // The exponent at which volume v starts. Both live outside the loop over the groups: with
        // 34 blocks to a group, a volume of exponents 30 to 45 gets 30 to 33 from the first group
        // and the others from the second.
        std::size_t first = 0;
        for (std::size_t group = 0; ok && group < Groups(); ++group) {
            // Group 0 is in the combiner already, fed by AddFile.
            if (group > 0) ok = ComputeGroup(group, progress);
            const std::size_t end = m_nFirst + m_combiner->Outputs();
            for (std::size_t r = m_nFirst; ok && r < end && v < volumes.blocks.size(); ++r) {
                const std::size_t count = volumes.blocks[v];
                if (r == first) {
                    std::string head;
                    if (withIndex) {
                        head = index;
                    } else {
                        for (const std::size_t i : shares[v]) head += packets[i];
                    }
                    ok = Open(output, CPar2Names::Volume(base, first, count, total), head);
                }
                ok = ok && PutBlock(output, r, progress);
                if (ok && r + 1 == first + count) {
                    // Shares leaves out the creator's packet, so it is added here as the end of
                    // the volume; a volume with the whole index has it in its head.
                    ok = Close(output, withIndex ? "" : packets.back());
                    if (ok) done.push_back(output.path);
                    first += count;
                    ++v;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        Note({Problem::Kind::kOutOfMemory, base + ".par2", ENOMEM});
        ok = false;
    }
    // A set without some of its volumes would be taken for a whole one.
    if (!ok) {
        // Removes the file still under its temporary name; those in done have their final names
        // and are deleted by them.
        Discard(output);
        for (const std::string& path : done) platform::DeleteFile(path);
        return false;
    }
    written.insert(written.end(), done.begin(), done.end());
    return true;
}

bool CRecoveryCreator::Open(Output& output, const std::string& path, const std::string& head) {
    output.path = path;
    if (output.file.CreateTemporaryBeside(path, output.temporary) != platform::Error::kNone) {
        Note({Problem::Kind::kUnwritable, path, platform::GetLastError()});
        // Nothing was created, so Discard must find no name to delete. When the write below fails
        // instead, the name is kept, and Write's Discard removes the file.
        output.temporary.clear();
        return false;
    }
    if (output.file.WriteAll(head.data(), head.size()) == platform::Error::kNone) return true;
    Note({Problem::Kind::kUnwritable, path, platform::GetLastError()});
    return false;
}

bool CRecoveryCreator::PutBlock(Output& output, std::size_t exponent, CRunProgress& progress) {
    if (progress.Stopped()) {
        Note({Problem::Kind::kStopped, output.path, 0});
        return false;
    }
    const std::size_t size = m_combiner->BlockSize();
    // The combiner counts from the start of its group, so exponent 40 in a group starting at 34 is
    // output 6. The exponent must lie in the present group.
    const unsigned char* block = m_combiner->Output(exponent - m_nFirst);
    // Makes just the part of the packet before the data, computed from the block; the block has to
    // follow it directly, which saves copying it into a packet.
    const std::string packet = CPar2Packet::MakeRecoveryHead(
        m_index.m_setId, static_cast<std::uint32_t>(exponent), block, size);
    if (output.file.WriteAll(packet.data(), packet.size()) != platform::Error::kNone ||
        output.file.WriteAll(block, size) != platform::Error::kNone) {
        Note({Problem::Kind::kUnwritable, output.path, platform::GetLastError()});
        return false;
    }
    progress.AddBytes(packet.size() + size);
    return true;
}

// The order matters: the last bytes, then the sync if asked for, then closing and renaming. The
// final name thus appears only after the writes have succeeded, and with the sync its data has
// been handed to the disk first.
bool CRecoveryCreator::Close(Output& output, const std::string& tail) {
    bool ok = output.file.WriteAll(tail.data(), tail.size()) == platform::Error::kNone &&
              (!m_bSyncBeforeName || output.file.SyncData() == platform::Error::kNone);
    // Kept before Close, which could replace the system's error.
    int error = ok ? 0 : platform::GetLastError();
    output.file.Close();
    if (ok && platform::RenameFile(output.temporary, output.path) != platform::Error::kNone) {
        ok = false;
        error = platform::GetLastError();
    }
    if (!ok) {
        Note({Problem::Kind::kUnwritable, output.path, error});
        Discard(output);
        return false;
    }
    // The temporary name no longer stands for this output, so a later Discard leaves the finished
    // file alone. output.path stays, as Write still reads it.
    output.temporary.clear();
    return true;
}

// Closed first, since some systems refuse to delete an open file. Calling it twice does no harm,
// as happens when Close fails and Write then cleans up.
void CRecoveryCreator::Discard(Output& output) {
    output.file.Close();
    if (!output.temporary.empty()) platform::DeleteFile(output.temporary);
    output.temporary.clear();
}

// Walks the file packet by packet from its first byte to its last. It answers true only if the
// packets fill the file without a gap, those other than recovery slices match their digests, the
// files described are pieces of stem, and a creator's packet holds kCreator.
bool CRecoveryCreator::WrittenFor(const std::string& path, const std::string& stem) {
    // More than a cut of kMostSlices pieces writes in one file.
    constexpr std::size_t kMostPackets = 4 * kMostSlices + 16;
    constexpr std::uint64_t kMostSmallBytes = std::uint64_t{64} << 20;
    platform::File file;
    std::uint64_t end = 0;
    if (file.OpenForRead(path) != platform::Error::kNone ||
        file.GetSize(end) != platform::Error::kNone || end == 0) {
        return false;
    }
    bool creator = false;
    std::uint64_t small = 0;
    std::size_t count = 0;
    std::string packet;
    for (std::uint64_t at = 0; at < end; ++count) {
        unsigned char header[CPar2Packet::kHeaderSize];
        // The bound on the count ends the walk through a file made of very many tiny packets.
        if (count == kMostPackets || end - at < sizeof header ||
            !file.ReadExactly(header, sizeof header, at)) {
            return false;
        }
        const std::string_view view(reinterpret_cast<const char*>(header), sizeof header);
        const std::uint64_t length = CPar2Packet::GetNumber(view, 8, 8);
        // The magic holds a zero byte, hence its explicit length of 8. A length of at least a
        // header makes each step move forward, and one within end - at keeps the reads inside the
        // file.
        if (view.substr(0, 8) != std::string_view("PAR2\0PKT", 8) ||
            length < CPar2Packet::kHeaderSize || length % 4 != 0 || length > end - at) {
            return false;
        }
        CPar2Packet::Type type;
        std::memcpy(type.data(), header + 48, type.size());
        // Recovery slices are judged by their headers alone and their data is passed over unread,
        // so large volumes are quick to check.
        if (type != CPar2Packet::kRecoverySlice) {
            small += length;
            // Tested before the packet is given its memory, so that a huge length in a header is
            // turned down without allocating for it.
            if (small > kMostSmallBytes) return false;
            packet.resize(static_cast<std::size_t>(length));
            if (!file.ReadExactly(packet.data(), packet.size(), at)) {
                return false;
            }
            // A packet's digest covers the bytes from 32 on, which are the set id, the type and
            // the body; the magic, the length and the digest itself are outside it.
            const CMd5::Digest digest = CMd5::Of(packet.data() + 32, packet.size() - 32);
            if (std::memcmp(digest.data(), header + 16, digest.size()) != 0) return false;
            const std::string_view body = std::string_view(packet).substr(CPar2Packet::kHeaderSize);
            if (type == CPar2Packet::kCreator) {
                creator = creator || WithoutPadding(body) == kCreator;
            } else if (type == CPar2Packet::kFileDescription) {
                // In a file description 56 bytes come before the name: the file's id, its two MD5
                // digests and its length, 16 + 16 + 16 + 8.
                if (body.size() < 56 || !NamesPiece(WithoutPadding(body.substr(56)), stem)) {
                    return false;
                }
            }
        }
        at += length;
    }
    return creator;
}
