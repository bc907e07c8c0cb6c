/*
 * Checks a set of files against a PAR2 index and rebuilds what is damaged. Load reads the index
 * and notes where the recovery blocks lie in it and its volumes, Verify digests the files slice by
 * slice into m_report, and Repair solves for the slices the report marks bad, then has WriteFile
 * make each damaged file anew. The three must run in that order, as each works on what was left in
 * m_index, m_recovery and m_report. CheckBeforeJoin chains the first two behind a quick look at
 * names and lengths.
 */
#include "engine/recovery_check.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <system_error>
#include <thread>

#include "engine/gf16.h"
#include "engine/gf_matrix.h"
#include "engine/region_combiner.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool Exists(const std::string& path) {
    platform::File file;
    return file.OpenForRead(path) == platform::Error::kNone;
}

// Reads up to size bytes at offset; got is how many there were.
bool ReadSome(const platform::File& file, unsigned char* buffer, std::size_t size,
              std::uint64_t offset, std::size_t& got) {
    got = 0;
    // A read may return less than asked. The end of the file is no error, so the caller has to
    // compare got with what it wanted.
    while (got < size) {
        std::size_t part = 0;
        if (file.ReadAt(buffer + got, size - got, offset + got, part) != platform::Error::kNone) {
            return false;
        }
        if (part == 0) break;
        got += part;
    }
    return true;
}

// Runs work(0..count-1) on up to threads threads.
template <typename Work>
void ForEach(std::size_t count, unsigned threads, Work work) {
    // Each index is handed out by one atomic increment, so no two threads work on the same one,
    // and a slow item holds up just its own thread.
    std::atomic<std::size_t> next{0};
    auto loop = [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::thread> pool;
    try {
        // Starts at 1 because the calling thread runs the loop too: 8 threads for 3 items make two
        // extra ones, and a count of 0 or 1 makes none.
        for (unsigned t = 1; t < threads && t < count; ++t) pool.emplace_back(loop);
    } catch (const std::system_error&) {
        // The caller's thread does what is left.
    }
    loop();
    for (std::thread& thread : pool) thread.join();
}

}  // namespace

bool CRecoveryCheck::Report::Whole() const {
    return std::all_of(files.begin(), files.end(),
                       [](const FileReport& file) { return file.state == FileState::kOk; });
}

std::string CRecoveryCheck::IndexFor(const std::string& logPath) {
    const std::size_t slash = logPath.rfind('/');
    const std::size_t dot = logPath.rfind('.');
    // A dot counts only in the last path component: for /a.b/log the stem is the whole path. For
    // /a/movie.kpl the names tried are /a/movie.par2 and then /a/movie.kpl.par2.
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? logPath.substr(0, dot)
                                 : logPath;
    if (Exists(stem + ".par2")) return stem + ".par2";
    if (Exists(logPath + ".par2")) return logPath + ".par2";
    return "";
}

bool CRecoveryCheck::LooksWhole(const std::string& indexPath) {
    std::vector<CPar2Packet::Found> packets;
    CPar2Index index;
    if (!CPar2Packet::Scan(indexPath, packets) || !index.Read(packets)) return true;
    const std::size_t slash = indexPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : indexPath.substr(0, slash + 1);
    // Only presence and length are compared, which costs one open per file; the contents are read
    // by Verify, which CheckBeforeJoin calls just for a set that fails this look.
    return std::all_of(
        index.m_files.begin(), index.m_files.end(), [&](const CPar2Index::File& file) {
            platform::File input;
            std::uint64_t length = 0;
            return input.OpenForRead(folder + file.name) == platform::Error::kNone &&
                   input.GetSize(length) == platform::Error::kNone && length == file.length;
        });
}

// Returns an object only when damage was found; its report is already filled, so Repair can follow
// directly. nullptr covers the rest: no index, lengths that all match, an index that does not
// load, or files that verify whole.
std::unique_ptr<CRecoveryCheck> CRecoveryCheck::CheckBeforeJoin(const std::string& logPath,
                                                                unsigned threads) {
    const std::string index = IndexFor(logPath);
    if (index.empty() || LooksWhole(index)) return nullptr;
    auto check = std::make_unique<CRecoveryCheck>();
    if (check->Load(index) != LoadResult::kRead || check->Verify(threads).Whole()) return nullptr;
    return check;
}

CRecoveryCheck::LoadResult CRecoveryCheck::Load(const std::string& indexPath) {
    const std::size_t slash = indexPath.rfind('/');
    m_strFolder = slash == std::string::npos ? "" : indexPath.substr(0, slash + 1);
    const std::string name = indexPath.substr(m_strFolder.size());
    std::vector<CPar2Packet::Found> packets;
    if (!CPar2Packet::Scan(indexPath, packets)) return LoadResult::kMissing;
    std::vector<std::string> paths;
    const std::string stem = EndsWith(name, ".par2") ? name.substr(0, name.size() - 5) : name;
    std::vector<std::string> names;
    if (platform::ListDirectory(m_strFolder.empty() ? "." : m_strFolder, names) ==
        platform::Error::kNone) {
        // Sorted, so that which copy of a doubled block is kept does not depend on the order the
        // folder is listed in.
        std::sort(names.begin(), names.end());
        for (const std::string& other : names) {
            if (other != name && other.compare(0, stem.size() + 1, stem + ".") == 0 &&
                EndsWith(other, ".par2")) {
                paths.push_back(m_strFolder + other);
            }
        }
    }
    bool read = m_index.Read(packets);
    std::vector<std::pair<CPar2Packet::Found, std::string>> slices;  // and the file each is in
    auto sort = [&](std::vector<CPar2Packet::Found>& found, const std::string& path) {
        for (CPar2Packet::Found& packet : found) {
            if (packet.type == CPar2Packet::kRecoverySlice) {
                slices.emplace_back(std::move(packet), path);
            } else if (!read) {
                // The index is damaged: its packets are looked for in the volumes' copies.
                packets.push_back(std::move(packet));
            }
        }
    };
    std::vector<CPar2Packet::Found> own = std::move(packets);
    packets.clear();
    if (!read) packets = own;
    sort(own, indexPath);
    for (const std::string& path : paths) {
        std::vector<CPar2Packet::Found> found;
        CPar2Packet::Scan(path, found);
        sort(found, path);
        // Tried again after each volume until the packets gathered so far are enough; from then on
        // sort keeps recovery slices only.
        if (!read) read = m_index.Read(packets);
    }
    if (!read) return LoadResult::kUnusable;
    std::map<std::uint32_t, Recovery> recovery;
    for (const auto& [packet, path] : slices) {
        // The body is a four-byte exponent and then one slice of data, hence the length wanted
        // here and the data offset 4 bytes in. Blocks of another set are passed over.
        if (packet.setId != m_index.m_setId || packet.bodyLength != 4 + m_index.m_nSliceSize) {
            continue;
        }
        // The first block of an exponent wins. Two with the same exponent would give Repair two
        // equal rows and a matrix without an inverse.
        recovery.try_emplace(packet.exponent,
                             Recovery{path, packet.bodyOffset + 4, packet.exponent});
    }
    m_recovery.clear();
    for (auto& [exponent, block] : recovery) m_recovery.push_back(block);
    return LoadResult::kRead;
}

const CRecoveryCheck::Report& CRecoveryCheck::Verify(unsigned threads) {
    m_report = {};
    // Sized before the threads start: each call then writes to its own element, and nothing is
    // moved under them.
    m_report.files.resize(m_index.m_files.size());
    ForEach(m_index.m_files.size(), threads,
            [this](std::size_t i) { CheckFile(i, m_report.files[i]); });
    for (std::size_t i = 0; i < m_index.m_files.size(); ++i) {
        m_report.missingSlices += m_index.m_files[i].slices.size() - m_report.files[i].goodSlices;
    }
    m_report.recoveryBlocks = m_recovery.size();
    return m_report;
}

void CRecoveryCheck::CheckFile(std::size_t index, FileReport& report) const {
    const CPar2Index::File& file = m_index.m_files[index];
    report.name = file.name;
    report.path = m_strFolder + file.name;
    report.good.assign(file.slices.size(), false);
    report.goodSlices = 0;
    report.state = FileState::kMissing;
    platform::File input;
    std::uint64_t length = 0;
    if (input.OpenForRead(report.path) != platform::Error::kNone ||
        input.GetSize(length) != platform::Error::kNone) {
        return;
    }
    const std::size_t sliceSize = static_cast<std::size_t>(m_index.m_nSliceSize);
    std::vector<unsigned char> buffer(sliceSize);
    CMd5 whole;
    CMd5 md5;
    bool readable = true;
    for (std::size_t s = 0; s < file.slices.size() && readable; ++s) {
        std::size_t got = 0;
        const std::uint64_t at = static_cast<std::uint64_t>(s) * sliceSize;
        // The last slice may be short: a length of 2500 with slices of 1000 asks for 1000, 1000
        // and 500 bytes.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(sliceSize, file.length - at));
        readable = ReadSome(input, buffer.data(), want, at, got);
        if (!readable || got == 0) break;
        whole.Update(buffer.data(), got);
        // The slice checksums cover the padded slice, so leftovers of the slice before must be
        // zeroed; the file's digest above takes the real bytes only.
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(got), buffer.end(), 0);
        md5.Update(buffer.data(), sliceSize);
        const CPar2Index::Slice found{
            md5.Final(),
            static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), buffer.data(), sliceSize))};
        // A file cut short could match through its padding if the lost bytes were zeros; got ==
        // want rules that out.
        if (got == want && found == file.slices[s]) {
            report.good[s] = true;
            ++report.goodSlices;
        }
    }
    // A file with extra bytes at its end has all its slices good and is still damaged; Repair then
    // only rewrites it at the right length.
    const bool wholeOk = length == file.length && report.goodSlices == file.slices.size() &&
                         whole.Final() == file.md5;
    report.state = wholeOk ? FileState::kOk : FileState::kDamaged;
}

// Needs the report of a Verify made after the last Load, since m_report.files is indexed like
// m_index.m_files.
bool CRecoveryCheck::Repair(unsigned threads, std::string& error) {
    std::vector<std::size_t> missing;  // input slice numbers
    std::vector<std::size_t> first(m_index.m_files.size());
    // Slices are numbered through all the files: with files of 3 and 2 slices, first is 0 and 3,
    // and the second file's slice 1 is number 4. missing comes out ascending, which WriteFile's
    // search needs.
    for (std::size_t i = 0, slice = 0; i < m_index.m_files.size(); ++i) {
        first[i] = slice;
        for (std::size_t s = 0; s < m_report.files[i].good.size(); ++s, ++slice) {
            if (!m_report.files[i].good[s]) missing.push_back(slice);
        }
    }
    bool damaged = false;
    for (const FileReport& file : m_report.files) damaged |= file.state != FileState::kOk;
    if (!damaged) return true;
    // Each missing slice is an unknown and each recovery block gives one equation. Of more blocks
    // than needed, the first m, with the lowest exponents, are used.
    if (missing.size() > m_recovery.size()) {
        error = "not enough recovery blocks";
        return false;
    }
    const CGf16& field = CGf16::Field();
    const std::vector<std::uint16_t> bases = CPar2Index::BaseConstants(m_index.TotalSlices());
    const std::size_t m = missing.size();
    const std::size_t sliceSize = static_cast<std::size_t>(m_index.m_nSliceSize);
    // The missing slices: recovery block r, less the known slices times their constants,
    // is the sum of the missing ones times theirs; solved for them by the inverse.
    CGfMatrix system(m, m);
    for (std::size_t r = 0; r < m; ++r) {
        for (std::size_t j = 0; j < m; ++j) {
            system.At(r, j) = field.Power(bases[missing[j]], m_recovery[r].exponent);
        }
    }
    const std::optional<CGfMatrix> inverse = system.Inverse();
    if (!inverse) {
        error = "the recovery blocks do not determine the missing slices";
        return false;
    }
    CRegionCombiner sums(m, sliceSize, threads);
    CRegionCombiner rebuilt(m, sliceSize, threads);
    // Nothing is to be solved when every slice is good and just a length or whole-file digest is
    // wrong.
    if (m > 0) {
        for (std::size_t r = 0; r < m; ++r) {
            platform::File volume;
            CRegionCombiner::Block block = sums.TakeBlock();
            std::size_t got = 0;
            if (volume.OpenForRead(m_recovery[r].path) != platform::Error::kNone ||
                !ReadSome(volume, block.get(), sliceSize, m_recovery[r].dataOffset, got) ||
                got != sliceSize) {
                error = "cannot read " + m_recovery[r].path;
                return false;
            }
            std::vector<std::uint16_t> unit(m, 0);
            unit[r] = 1;
            sums.Add(std::move(block), std::move(unit));
        }
        for (std::size_t i = 0; i < m_index.m_files.size(); ++i) {
            const FileReport& report = m_report.files[i];
            if (report.goodSlices == 0) continue;
            platform::File input;
            if (input.OpenForRead(report.path) != platform::Error::kNone) {
                error = "cannot read " + report.path;
                return false;
            }
            for (std::size_t s = 0; s < report.good.size(); ++s) {
                if (!report.good[s]) continue;
                CRegionCombiner::Block block = sums.TakeBlock();
                std::size_t got = 0;
                if (!ReadSome(input, block.get(), sliceSize, std::uint64_t{s} * sliceSize, got)) {
                    error = "cannot read " + report.path;
                    return false;
                }
                // Bytes past the file's length are the zeros of the padding.
                const std::uint64_t end = std::uint64_t{s} * sliceSize + got;
                if (end > m_index.m_files[i].length) {
                    const std::size_t keep =
                        got - static_cast<std::size_t>(end - m_index.m_files[i].length);
                    std::fill(block.get() + keep, block.get() + sliceSize, 0);
                }
                // The coefficient is the slice's constant raised to the block's exponent, by
                // logarithms: log 5 and exponent 3 give Exp(15). The product is made in 64 bits
                // because it can pass 32 before the modulo.
                const std::uint32_t log = field.Log(bases[first[i] + s]);
                std::vector<std::uint16_t> coefficients(m);
                for (std::size_t r = 0; r < m; ++r) {
                    coefficients[r] = field.Exp(static_cast<std::uint32_t>(
                        std::uint64_t{log} * m_recovery[r].exponent % CGf16::kOrder));
                }
                // In this field adding and subtracting are the same operation, so adding a known
                // slice takes it out of the recovery block.
                sums.Add(std::move(block), std::move(coefficients));
            }
        }
        sums.Finish();
        // Missing slice j is the sum over r of inverse(j, r) times sum r, so sum r is added with
        // column r of the inverse.
        for (std::size_t r = 0; r < m; ++r) {
            CRegionCombiner::Block block = rebuilt.TakeBlock();
            std::copy(sums.Output(r), sums.Output(r) + sliceSize, block.get());
            std::vector<std::uint16_t> coefficients(m);
            for (std::size_t j = 0; j < m; ++j) coefficients[j] = inverse->At(j, r);
            rebuilt.Add(std::move(block), std::move(coefficients));
        }
        rebuilt.Finish();
    }
    // Files are replaced one at a time: when one fails, those before it stay repaired and are
    // marked whole in the report.
    for (std::size_t i = 0; i < m_index.m_files.size(); ++i) {
        if (m_report.files[i].state == FileState::kOk) continue;
        if (!WriteFile(i, missing, rebuilt, error)) return false;
        FileReport& report = m_report.files[i];
        report.state = FileState::kOk;
        report.good.assign(report.good.size(), true);
        report.goodSlices = report.good.size();
    }
    m_report.missingSlices = 0;
    return true;
}

bool CRecoveryCheck::WriteFile(std::size_t index, const std::vector<std::size_t>& missing,
                               const CRegionCombiner& rebuilt, std::string& error) const {
    const CPar2Index::File& file = m_index.m_files[index];
    const FileReport& report = m_report.files[index];
    const std::size_t sliceSize = static_cast<std::size_t>(m_index.m_nSliceSize);
    const std::size_t first = m_index.FirstSlice(index);
    platform::File input;
    const bool haveInput =
        report.goodSlices > 0 && input.OpenForRead(report.path) == platform::Error::kNone;
    platform::File output;
    std::string temporary;
    // Written under a temporary name, since the good slices are still read from the old file and
    // the new one must be complete before it takes the name.
    if (output.CreateTemporaryBeside(report.path, temporary) != platform::Error::kNone) {
        error = "cannot write beside " + report.path;
        return false;
    }
    std::vector<unsigned char> buffer(sliceSize);
    CMd5 md5;
    bool ok = true;
    for (std::size_t s = 0; ok && s < file.slices.size(); ++s) {
        const std::uint64_t at = std::uint64_t{s} * sliceSize;
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(sliceSize, file.length - at));
        const unsigned char* data = nullptr;
        if (report.good[s]) {
            std::size_t got = 0;
            ok = haveInput && ReadSome(input, buffer.data(), size, at, got) && got == size;
            data = buffer.data();
        } else {
            // Every slice not good is in missing, and its place there is its output number: with 1
            // and 4 missing, slice 4 is output 1.
            const auto found = std::lower_bound(missing.begin(), missing.end(), first + s);
            data = rebuilt.Output(static_cast<std::size_t>(found - missing.begin()));
        }
        if (!ok) break;
        md5.Update(data, size);
        ok = output.WriteAll(data, size) == platform::Error::kNone;
    }
    // The digest is checked before the rename, so a wrong result never replaces the file on disk.
    ok = ok && md5.Final() == file.md5;
    output.Close();
    if (ok && platform::RenameFile(temporary, report.path) == platform::Error::kNone) return true;
    platform::DeleteFile(temporary);
    error = ok ? "cannot put the rebuilt " + report.path + " in place"
               : "the rebuilt " + report.path + " does not match its digest";
    return false;
}
