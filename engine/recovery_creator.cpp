/*
 * Turns planned files into PAR2 checksums and recovery blocks, then writes both to disk. The
 * constructor seals an index from the plans and keeps one logarithm per input slice; AddFile reads
 * a file slice by slice, fills in its checksums and hands each block, with one coefficient per
 * recovery block, to the combiner. Write comes last: it finishes the combiner and refuses unless
 * each file was added in full. m_mutex covers the claimed and added flags and the handing over of
 * blocks, while reading and hashing run without it.
 */
#include "engine/recovery_creator.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "engine/gf16.h"
#include "platform/file.h"
#include "platform/file_system.h"

const char CRecoveryCreator::kCreator[] = "Kestrup recovery data";

namespace {

// Rounds each file up by itself, since a slice never spans two files: lengths 10 and 4 with size 4
// give 3 + 1 = 4. An empty file counts as none.
std::uint64_t Slices(const std::vector<std::uint64_t>& lengths, std::uint64_t size) {
    std::uint64_t count = 0;
    for (const std::uint64_t length : lengths) count += (length + size - 1) / size;
    return count;
}

// One read may return fewer bytes than asked for, so it goes on from where the last one stopped. A
// read of nothing before size is reached means the file ended early, and counts as failure.
bool ReadFully(const platform::File& file, unsigned char* buffer, std::size_t size,
               std::uint64_t offset) {
    while (size > 0) {
        std::size_t got = 0;
        if (file.ReadAt(buffer, size, offset, got) != platform::Error::kNone || got == 0) {
            return false;
        }
        buffer += got;
        offset += got;
        size -= got;
    }
    return true;
}

}  // namespace

bool CRecoveryCreator::Plan(const std::string& path, const std::string& name, Planned& planned) {
    platform::File file;
    if (file.OpenForRead(path) != platform::Error::kNone ||
        file.GetSize(planned.length) != platform::Error::kNone) {
        return false;
    }
    // A file shorter than the head is digested whole; an empty one gets the digest of no bytes.
    std::vector<unsigned char> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(planned.length, CPar2Index::kHeadSize)));
    if (!ReadFully(file, head.data(), head.size(), 0)) return false;
    planned.name = name;
    planned.md5Head = CMd5::Of(head.data(), head.size());
    return true;
}

std::uint64_t CRecoveryCreator::ChooseSliceSize(const std::vector<std::uint64_t>& lengths,
                                                std::uint64_t volumeLimit) {
    std::uint64_t longest = 4;
    for (const std::uint64_t length : lengths) longest = std::max(longest, length);
    // One block per volume, with room left beside it.
    std::uint64_t size =
        (std::min(longest, std::max<std::uint64_t>(volumeLimit, 8)) / 2 + 3) / 4 * 4;
    // With a longest file of 10 bytes and a large limit, 10 / 2 = 5 is rounded up to 8. The floor
    // of 4 keeps the divisions by the slice size valid.
    size = std::max<std::uint64_t>(size, 4);
    if (Slices(lengths, size) > kMostSlices) {
        // The smallest size that keeps to the limit.
        std::uint64_t total = 0;
        for (const std::uint64_t length : lengths) total += length;
        // Dividing the total gives only a lower bound, because the partial last slice of each file
        // counts as a whole one. The loop below therefore steps up by 4, which keeps the size a
        // multiple of 4.
        size = std::max<std::uint64_t>(size, (total / kMostSlices + 3) / 4 * 4);
        while (Slices(lengths, size) > kMostSlices) size += 4;
    }
    return size;
}

std::size_t CRecoveryCreator::BlocksFor(std::size_t slices, unsigned percent) {
    // Rounds up: 10 percent of 30 slices is 3 blocks, of 31 slices 4.
    return std::max<std::size_t>(1, (slices * percent + 99) / 100);
}

CRecoveryCreator::CRecoveryCreator(const std::vector<Planned>& files, std::uint64_t sliceSize,
                                   std::size_t recoveryBlocks, unsigned threads)
    : m_claimed(files.size(), false),
      m_added(files.size(), false),
      m_combiner(recoveryBlocks, static_cast<std::size_t>(sliceSize), threads) {
    m_index.m_nSliceSize = sliceSize;
    for (const Planned& planned : files) {
        CPar2Index::File file;
        file.name = planned.name;
        file.length = planned.length;
        file.md5Head = planned.md5Head;
        file.id = CPar2Index::FileId(planned.md5Head, planned.length, planned.name);
        file.slices.resize(static_cast<std::size_t>((planned.length + sliceSize - 1) / sliceSize));
        m_index.m_files.push_back(std::move(file));
    }
    // The order of the files is settled here, so positions in m_files are looked up only
    // afterwards, by recomputing each plan's id. Callers keep using their own numbering and
    // m_order translates it.
    m_index.Seal();
    m_order.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const CPar2Index::Id id =
            CPar2Index::FileId(files[i].md5Head, files[i].length, files[i].name);
        for (std::size_t k = 0; k < m_index.m_files.size(); ++k) {
            if (m_index.m_files[k].id == id) m_order[i] = k;
        }
    }
    // Kept as logarithms, so that AddFile can raise a constant to a power with one multiplication.
    // The entries run through the slices of all files in index order, which is why AddFile starts
    // at FirstSlice.
    const CGf16& field = CGf16::Field();
    for (const std::uint16_t base : CPar2Index::BaseConstants(m_index.TotalSlices())) {
        m_logs.push_back(static_cast<std::uint16_t>(field.Log(base)));
    }
}

bool CRecoveryCreator::AddFile(std::size_t index, const std::string& path) {
    {
        std::lock_guard lock(m_mutex);
        if (index >= m_order.size() || m_claimed[index]) return false;
        // The claim gives this call sole use of the file's index entry, so its checksums can be
        // written without the lock. It is not undone on failure: another try needs a new creator.
        m_claimed[index] = true;
    }
    // Read and hashed outside the lock, so that several files are at once; only the
    // combiner takes its inputs one at a time.
    CPar2Index::File& file = m_index.m_files[m_order[index]];
    platform::File input;
    std::uint64_t length = 0;
    if (input.OpenForRead(path) != platform::Error::kNone ||
        input.GetSize(length) != platform::Error::kNone || length != file.length) {
        return false;
    }
    const CGf16& field = CGf16::Field();
    const std::size_t sliceSize = m_combiner.BlockSize();
    std::size_t slice = m_index.FirstSlice(m_order[index]);
    CMd5 whole;
    CMd5 head;
    CMd5 md5;
    // at advances by whole slices, slice with it: a file of 10 bytes with slices of 4 is read as
    // 4, 4 and 2 bytes.
    for (std::uint64_t at = 0; at < length; at += sliceSize, ++slice) {
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(sliceSize, length - at));
        CRegionCombiner::Block block = m_combiner.TakeBlock();
        if (!ReadFully(input, block.get(), size, at)) return false;
        whole.Update(block.get(), size);
        // Feeds just the bytes that lie within the head: with slices of 10000 bytes, the first
        // gives 10000 and the second 6384, together 16384.
        if (at < CPar2Index::kHeadSize) {
            head.Update(block.get(), std::min<std::size_t>(size, CPar2Index::kHeadSize -
                                                                     static_cast<std::size_t>(at)));
        }
        // The last slice is checked as padded with zeros, as the block is.
        md5.Update(block.get(), sliceSize);
        CPar2Index::Slice& checksum = file.slices[static_cast<std::size_t>(at / sliceSize)];
        // The same md5 object serves the next slice, so the loop counts on Final leaving it ready
        // for new input.
        checksum.md5 = md5.Final();
        checksum.crc =
            static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), block.get(), sliceSize));
        std::vector<std::uint16_t> coefficients(m_combiner.Outputs());
        // The coefficient for exponent r is the slice's base constant to the power r, computed as
        // log * r reduced by the order of the field's multiplicative group. For r = 0 it is 1, so
        // the first recovery block is the plain XOR of all slices.
        for (std::size_t r = 0; r < coefficients.size(); ++r) {
            coefficients[r] =
                field.Exp(static_cast<std::uint32_t>(m_logs[slice] * r % CGf16::kOrder));
        }
        // The block is given away here, so its checksums have to be finished before this point.
        std::lock_guard lock(m_mutex);
        m_combiner.Add(std::move(block), std::move(coefficients));
    }
    // Bytes read that are not the bytes planned would give the set ids of other files.
    if (head.Final() != file.md5Head) return false;
    file.md5 = whole.Final();
    std::lock_guard lock(m_mutex);
    // Set last, so that a file that failed halfway stays unadded and Write refuses the set.
    m_added[index] = true;
    return true;
}

// Widths follow from total, not from the volume's own numbers, so all names of a set have equal
// width and sort by exponent. With total 12, first 3 and count 1 give vol003+01; with total 1000
// they give vol0003+0001.
std::string CRecoveryCreator::VolumeName(const std::string& base, std::size_t first,
                                         std::size_t count, std::size_t total) {
    std::size_t firstDigits = 3;
    std::size_t countDigits = 2;
    for (std::size_t limit = 1000; limit <= total; limit *= 10) ++firstDigits;
    for (std::size_t limit = 100; limit <= total; limit *= 10) ++countDigits;
    auto padded = [](std::size_t value, std::size_t digits) {
        std::string text = std::to_string(value);
        return std::string(digits > text.size() ? digits - text.size() : 0, '0') + text;
    };
    return base + ".vol" + padded(first, firstDigits) + "+" + padded(count, countDigits) + ".par2";
}

bool CRecoveryCreator::Write(const std::string& base, std::size_t blocksPerVolume, bool withIndex,
                             std::vector<std::string>& written) {
    // Has to come before any Output is read by WriteFile.
    m_combiner.Finish();
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_added.begin(), m_added.end(), false) != m_added.end()) return false;
    }
    // Built only now, since the packets carry digests that AddFile fills in.
    const std::string index = m_index.Packets(kCreator);
    const std::string creator = m_index.CreatorPacket(kCreator);
    const std::size_t total = m_combiner.Outputs();
    blocksPerVolume = std::max<std::size_t>(blocksPerVolume, 1);
    std::vector<std::string> done;
    bool ok = WriteFile(base + ".par2", index, 0, 0, "");
    if (ok) done.push_back(base + ".par2");
    // The last volume takes what is left: 10 blocks at 4 a volume give vol000+04, vol004+04 and
    // vol008+02.
    for (std::size_t first = 0; ok && first < total; first += blocksPerVolume) {
        const std::size_t count = std::min(blocksPerVolume, total - first);
        const std::string path = VolumeName(base, first, count, total);
        // The index already includes the creator packet, so it is added at the end only for
        // volumes without the index.
        ok = WriteFile(path, withIndex ? index : "", first, count, withIndex ? "" : creator);
        if (ok) done.push_back(path);
    }
    // A set without some of its volumes would be taken for a whole one.
    if (!ok) {
        for (const std::string& path : done) platform::DeleteFile(path);
        return false;
    }
    written.insert(written.end(), done.begin(), done.end());
    return true;
}

bool CRecoveryCreator::WriteFile(const std::string& path, const std::string& head,
                                 std::size_t first, std::size_t count, const std::string& tail) {
    platform::File file;
    std::string temporary;
    // Written beside its target and renamed at the end, so an incomplete file never stands under
    // the final name.
    if (file.CreateTemporaryBeside(path, temporary) != platform::Error::kNone) return false;
    bool ok = file.WriteAll(head.data(), head.size()) == platform::Error::kNone;
    const std::size_t size = m_combiner.BlockSize();
    for (std::size_t r = first; ok && r < first + count; ++r) {
        // The head holds a digest that covers the block too, so it needs the data; the block is
        // then written straight from the combiner without being copied into the packet.
        const std::string packet = CPar2Packet::MakeRecoveryHead(
            m_index.m_setId, static_cast<std::uint32_t>(r), m_combiner.Output(r), size);
        ok = file.WriteAll(packet.data(), packet.size()) == platform::Error::kNone &&
             file.WriteAll(m_combiner.Output(r), size) == platform::Error::kNone;
    }
    ok = ok && file.WriteAll(tail.data(), tail.size()) == platform::Error::kNone;
    // Closed before the rename, because some platforms refuse to rename an open file.
    file.Close();
    if (ok && platform::RenameFile(temporary, path) == platform::Error::kNone) return true;
    platform::DeleteFile(temporary);
    return false;
}
