#include "engine/recovery/recovery_check.h"

#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/archive/path_rules.h"
#include "engine/recovery/for_each_index.h"
#include "engine/recovery/par2_names.h"
#include "engine/recovery/region_combiner.h"
#include "engine/recovery/rolling_crc.h"
#include "engine/recovery/slice_solver.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/system_info.h"

namespace {

// How much of a slice is read at once when it is checked.
constexpr std::size_t kChunk = std::size_t{1} << 20;
// The largest slice a set of small files may have beyond its longest file: what par2 may be
// told to use (-s) for them. Beyond both, a slice would only be padding.
constexpr std::uint64_t kLargestSpareSlice = std::uint64_t{1} << 20;
// A piece within 1/kNearLength of the length the recovery data gives it is taken for that
// piece, damaged (bytes inserted or lost), rather than a piece of another cut.
constexpr std::uint64_t kNearLength = 64;

bool Exists(const std::string& path) {
    platform::File file;
    return file.OpenForRead(path) == platform::Error::kNone;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The largest slice looked for shifted: the search holds one and a chunk in memory.
constexpr std::uint64_t kLargestShiftedSlice = std::uint64_t{16} << 20;

// A name that a file description gives with a folder in it.
bool NamesASubfolder(const std::vector<CPar2Packet::Found>& packets) {
    return std::any_of(packets.begin(), packets.end(), [](const CPar2Packet::Found& packet) {
        return packet.type == CPar2Packet::kFileDescription && packet.body.size() > 56 &&
               packet.body.find('/', 56) != std::string::npos;
    });
}

}  // namespace

bool CRecoveryCheck::Report::Whole() const {
    return !stopped && std::all_of(files.begin(), files.end(), [](const FileReport& file) {
        return file.state == FileState::kOk;
    });
}

bool CRecoveryCheck::Report::AnyUnreadable() const {
    return std::any_of(files.begin(), files.end(),
                       [](const FileReport& file) { return file.state == FileState::kUnreadable; });
}

bool CRecoveryCheck::Report::Repairable() const {
    return !stopped && !AnyUnreadable() && missingSlices <= recoveryBlocks;
}

std::string CRecoveryCheck::IndexFor(const std::string& logPath) {
    const std::size_t slash = logPath.rfind('/');
    const std::size_t dot = logPath.rfind('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? logPath.substr(0, dot)
                                 : logPath;
    if (Exists(stem + ".par2")) return stem + ".par2";
    if (Exists(logPath + ".par2")) return logPath + ".par2";
    // No index: any volume of the set carries the set's description too.
    const std::string folder = FolderOf(stem);
    const std::string base = stem.substr(folder.size());
    std::vector<std::string> names;
    if (platform::ListDirectory(folder.empty() ? "." : folder, names) != platform::Error::kNone) {
        return "";
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if ((CPar2Names::IsVolumeOf(name, base) ||
             CPar2Names::IsVolumeOf(name, engine::LogNameOfSet(base))) &&
            platform::IsFileOrLink(folder + name)) {
            return folder + name;
        }
    }
    return "";
}

std::unique_ptr<CRecoveryCheck> CRecoveryCheck::CheckBeforeJoin(
    const std::string& logPath, const std::vector<std::string>& pieces, unsigned threads,
    CRunProgress* progress, CRecoveryReason& problem) {
    problem = {};
    const std::string index = IndexFor(logPath);
    if (index.empty()) return nullptr;
    auto check = std::make_unique<CRecoveryCheck>();
    if (check->Load(index, progress) != LoadResult::kRead) {
        problem = check->Problem();
        return nullptr;
    }
    if (!check->UsePieces(pieces).empty()) {
        problem = check->Problem();
        return nullptr;
    }
    // Whole by the lengths alone: nothing to offer before the pieces are read.
    const std::string& folder = check->m_strFolder;
    const bool looksWhole = std::all_of(
        check->m_index.m_files.begin(), check->m_index.m_files.end(),
        [&folder](const CPar2Index::File& file) {
            std::uint64_t length = 0;
            return platform::GetFileSize(folder + file.name, length) == platform::Error::kNone &&
                   length == file.length;
        });
    if (looksWhole || check->Verify(threads, progress).Whole()) return nullptr;
    return check;
}

CRecoveryCheck::LoadResult CRecoveryCheck::Load(const std::string& indexPath,
                                                CRunProgress* progress) {
    CRunProgress quiet;
    CRunProgress& shown = progress != nullptr ? *progress : quiet;
    m_strFolder = FolderOf(indexPath);
    m_problem = {};
    m_pieces.clear();
    m_bDisagrees = false;
    const std::string name = indexPath.substr(m_strFolder.size());
    m_strBase = CPar2Names::SetName(name);
    m_skipped.clear();
    // Reading the recovery files is not a phase of its own (it is bounded, and comes before
    // the check's): they answer a stop, and show no bytes.
    class CStopsOnly : public CRunProgress {
    public:
        explicit CStopsOnly(const CRunProgress& run) : m_run(run) {}
        bool Stopped() const override { return m_run.Stopped(); }

    private:
        const CRunProgress& m_run;
    } stops(shown);
    // Each file is read only as far as a set can have packets in it: before the set is known,
    // a few copies of the largest set's index; once it is, a block for each of its slices.
    bool read = false;
    std::vector<std::string> bounded;  // cut short before the set was known
    const auto scan = [&](const std::string& path, std::vector<CPar2Packet::Found>& found) {
        const CPar2Packet::Limits limits{
            read ? m_index.MostVolumeBytes() : CPar2Index::MostIndexBytes(), &stops};
        const CPar2Packet::ScanResult result = CPar2Packet::Scan(path, found, limits);
        if (result.end == CPar2Packet::ScanResult::End::kBounded) {
            (read ? m_skipped : bounded).push_back(path);
        }
        return result;
    };
    std::vector<CPar2Packet::Found> packets;
    switch (scan(indexPath, packets).end) {
        case CPar2Packet::ScanResult::End::kUnreadable:
            return LoadResult::kMissing;
        case CPar2Packet::ScanResult::End::kStopped:
            return LoadResult::kStopped;
        case CPar2Packet::ScanResult::End::kWhole:
        case CPar2Packet::ScanResult::End::kBounded:
            break;
    }
    // The rest of the set: every recovery file of its name, in name order.
    std::vector<std::string> paths;
    std::vector<std::string> names;
    if (platform::ListDirectory(m_strFolder.empty() ? "." : m_strFolder, names) ==
        platform::Error::kNone) {
        std::sort(names.begin(), names.end());
        for (const std::string& other : names) {
            if (other != name && CPar2Names::IsRecoveryFile(other) &&
                CPar2Names::SetName(other) == m_strBase) {
                paths.push_back(m_strFolder + other);
            }
        }
    }
    read = m_index.Read(packets);
    bool subfolders = !read && NamesASubfolder(packets);
    std::vector<std::pair<CPar2Packet::Found, std::string>> slices;  // and the file each is in
    std::vector<CPar2Packet::Found> critical;                        // while the index is not read
    auto sort = [&](std::vector<CPar2Packet::Found>& found, const std::string& path) {
        for (CPar2Packet::Found& packet : found) {
            if (packet.type == CPar2Packet::kRecoverySlice) {
                slices.emplace_back(std::move(packet), path);
            } else if (!read) {
                // The index is damaged or gone: its packets are looked for in the volumes'
                // copies, which may each hold a share of them.
                critical.push_back(std::move(packet));
            }
        }
    };
    sort(packets, indexPath);
    for (const std::string& path : paths) {
        std::vector<CPar2Packet::Found> found;
        if (scan(path, found).end == CPar2Packet::ScanResult::End::kStopped) {
            return LoadResult::kStopped;
        }
        if (!read) subfolders = subfolders || NamesASubfolder(found);
        sort(found, path);
        if (!read) read = m_index.Read(critical);
    }
    // A file cut short before the set was known may hold more of its blocks: read again as
    // far as this set's volumes go.
    for (const std::string& path : bounded) {
        if (!read) {
            m_skipped.push_back(path);
            continue;
        }
        std::vector<CPar2Packet::Found> found;
        if (scan(path, found).end == CPar2Packet::ScanResult::End::kStopped) {
            return LoadResult::kStopped;
        }
        std::erase_if(slices, [&path](const auto& slice) { return slice.second == path; });
        sort(found, path);
    }
    if (read) {
        std::uint64_t longest = 0;
        for (const CPar2Index::File& file : m_index.m_files)
            longest = std::max(longest, file.length);
        // Larger than the longest file rounded up to a multiple of 4 (slices are such).
        const std::uint64_t slice = m_index.m_nSliceSize;
        if (slice > kLargestSpareSlice && slice - 4 >= longest) {
            m_problem = CRecoveryReason(CRecoveryReason::Id::kBlockSizeTooLarge,
                                        {std::to_string(m_index.m_nSliceSize)});
            return LoadResult::kUnusable;
        }
    }
    if (!read) {
        m_problem = CRecoveryReason(subfolders ? CRecoveryReason::Id::kSubfolders
                                               : CRecoveryReason::Id::kNoIndex);
        return LoadResult::kUnusable;
    }
    std::map<std::uint32_t, CSliceSolver::Block> recovery;
    for (const auto& [packet, path] : slices) {
        if (packet.setId != m_index.m_setId || packet.bodyLength != 4 + m_index.m_nSliceSize) {
            continue;
        }
        recovery.try_emplace(packet.exponent,
                             CSliceSolver::Block{path, packet.bodyOffset + 4, packet.exponent});
    }
    m_recovery.clear();
    for (auto& [exponent, block] : recovery) m_recovery.push_back(block);
    RemoveStaleTemporaries();
    return LoadResult::kRead;
}

std::string CRecoveryCheck::UsePieces(const std::vector<std::string>& pieces) {
    m_problem = Disagreeing(m_index, m_strFolder, pieces);
    m_bDisagrees = !m_problem.IsNone();
    if (m_bDisagrees) return m_problem.English();
    m_pieces = pieces;
    std::sort(m_pieces.begin(), m_pieces.end());
    return "";
}

std::string CRecoveryCheck::Disagreement(const CPar2Index& index, const std::string& folder,
                                         std::vector<std::string> pieces) {
    return Disagreeing(index, folder, std::move(pieces)).English();
}

CRecoveryReason CRecoveryCheck::Disagreeing(const CPar2Index& index, const std::string& folder,
                                            std::vector<std::string> pieces) {
    std::vector<std::string> own;
    for (const CPar2Index::File& file : index.m_files) own.push_back(file.name);
    std::sort(own.begin(), own.end());
    std::sort(pieces.begin(), pieces.end());
    if (own.size() != pieces.size()) {
        return CRecoveryReason(CRecoveryReason::Id::kFileCountDiffers,
                               {std::to_string(own.size()), std::to_string(pieces.size())});
    }
    const auto [mine, theirs] = std::mismatch(own.begin(), own.end(), pieces.begin());
    if (mine != own.end()) {
        return CRecoveryReason(CRecoveryReason::Id::kFileNotInLog, {*mine});
    }
    // Most pieces there of other lengths: recovery data of another cut of these names, which
    // would turn them back into that cut's bytes. A damaged set keeps most of its lengths, or
    // nearly: bytes inserted or lost move a piece's length by little, another cut's by more.
    std::size_t present = 0;
    std::size_t sameLength = 0;
    for (const CPar2Index::File& file : index.m_files) {
        std::uint64_t length = 0;
        if (platform::GetFileSize(folder + file.name, length) != platform::Error::kNone) continue;
        ++present;
        const std::uint64_t moved =
            length > file.length ? length - file.length : file.length - length;
        sameLength += moved * kNearLength <= file.length;
    }
    if (present >= 2 && sameLength * 2 < present) {
        return CRecoveryReason(CRecoveryReason::Id::kLengthsDiffer);
    }
    return {};
}

bool CRecoveryCheck::Writable(const std::string& name) const {
    // Never a hidden file, nor a log, checksum or recovery file, whatever a log names.
    if (name.empty() || name[0] == '.' || engine::HasLogExtension(name) ||
        CPar2Names::IsRecoveryFile(name) || name.ends_with(".sha256")) {
        return false;
    }
    if (!m_pieces.empty()) return std::binary_search(m_pieces.begin(), m_pieces.end(), name);
    // An index alone: the numbered pieces of its name.
    const std::size_t start = m_strBase.size() + 1;
    return name.size() > start && name.compare(0, start, m_strBase + ".") == 0 &&
           engine::PieceNumber(std::string_view(name).substr(start));
}

void CRecoveryCheck::RemoveStaleTemporaries() const {
    // A repair ended by a kill leaves its hidden temporary beside the piece; it is stale once
    // the process that made it is gone.
    std::vector<std::string> names;
    if (platform::ListDirectory(m_strFolder.empty() ? "." : m_strFolder, names) !=
        platform::Error::kNone) {
        return;
    }
    for (const std::string& entry : names) {
        bool shortened = false;
        const std::optional<std::string_view> piece =
            platform::File::TemporaryFor(entry, shortened);
        if (!piece || shortened || !Writable(std::string(*piece))) continue;
        const std::size_t pidAt = 1 + piece->size() + 1;
        const long pid = std::strtol(entry.c_str() + pidAt, nullptr, 10);
        if (!platform::IsProcessRunning(pid) && platform::IsFileOrLink(m_strFolder + entry)) {
            platform::DeleteFile(m_strFolder + entry);
        }
    }
}

const CRecoveryCheck::Report& CRecoveryCheck::Verify(unsigned threads, CRunProgress* progress) {
    CRunProgress quiet;
    CRunProgress& shown = progress != nullptr ? *progress : quiet;
    m_report = {};
    m_report.files.resize(m_index.m_files.size());
    // What is there to read, which a missing or short piece does not add to.
    std::uint64_t total = 0;
    for (const CPar2Index::File& file : m_index.m_files) {
        std::uint64_t length = 0;
        if (platform::GetFileSize(m_strFolder + file.name, length) == platform::Error::kNone) {
            total += std::min(length, file.length);
        }
    }
    shown.BeginPhase(CRunProgress::Phase::kChecking, total);
    const bool done = ForEachIndex(m_index.m_files.size(), threads,
                                   [&](std::size_t i) { CheckFile(i, m_report.files[i], shown); });
    for (std::size_t i = 0; i < m_index.m_files.size(); ++i) {
        FileReport& file = m_report.files[i];
        if (!done && file.good.size() != m_index.m_files[i].slices.size()) {
            // Not checked for want of memory: told as such, never taken for missing.
            file.name = m_index.m_files[i].name;
            file.path = m_strFolder + file.name;
            file.state = FileState::kUnreadable;
            file.error = ENOMEM;
            file.good.assign(m_index.m_files[i].slices.size(), false);
        }
        file.foreign = !Writable(file.name);
        m_report.missingSlices += m_index.m_files[i].slices.size() - file.goodSlices;
    }
    m_report.recoveryBlocks = m_recovery.size();
    m_report.stopped = shown.Stopped();
    return m_report;
}

void CRecoveryCheck::CheckFile(std::size_t index, FileReport& report,
                               CRunProgress& progress) const {
    const CPar2Index::File& file = m_index.m_files[index];
    report.name = file.name;
    report.path = m_strFolder + file.name;
    report.good.assign(file.slices.size(), false);
    report.at.resize(file.slices.size());
    for (std::size_t s = 0; s < file.slices.size(); ++s) {
        report.at[s] = std::uint64_t{s} * m_index.m_nSliceSize;
    }
    report.goodSlices = 0;
    report.state = FileState::kMissing;
    platform::File input;
    std::uint64_t length = 0;
    if (input.OpenForRead(report.path) != platform::Error::kNone ||
        input.GetSize(length) != platform::Error::kNone) {
        // Only a file that is not there is missing: one that cannot be opened (no right to
        // it, no descriptor left) is there, and must never be rebuilt over.
        const int error = platform::GetLastError();
        if (error != ENOENT) {
            report.state = FileState::kUnreadable;
            report.error = error != 0 ? error : EIO;
        }
        return;
    }
    const std::uint64_t sliceSize = m_index.m_nSliceSize;
    // Read in chunks: a slice may be far larger than what is worth holding at once.
    std::vector<unsigned char> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(sliceSize, kChunk)));
    CMd5 whole;
    for (std::size_t s = 0; s < file.slices.size(); ++s) {
        if (progress.Stopped()) return;
        const std::uint64_t at = std::uint64_t{s} * sliceSize;
        const std::uint64_t want = std::min(sliceSize, file.length - at);
        CMd5 md5;
        std::uint32_t crc = static_cast<std::uint32_t>(crc32_z(0, nullptr, 0));
        std::uint64_t got = 0;
        while (got < want) {
            std::size_t part = 0;
            const std::size_t size =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), want - got));
            if (input.ReadUpTo(buffer.data(), size, at + got, part) != platform::Error::kNone) {
                report.state = FileState::kUnreadable;
                report.error = platform::GetLastError() != 0 ? platform::GetLastError() : EIO;
                return;
            }
            progress.AddBytes(part);
            whole.Update(buffer.data(), part);
            md5.Update(buffer.data(), part);
            crc = static_cast<std::uint32_t>(crc32_z(crc, buffer.data(), part));
            got += part;
            if (part < size) break;
        }
        // A file shorter than the index says: this slice cannot match, and none after it is
        // there, whatever length the index claims.
        if (got < want) break;
        // The last slice is checked as padded with zeros, which only the index's own files
        // need: the slice size is bounded by them at loading.
        std::fill(buffer.begin(), buffer.end(), 0);
        for (std::uint64_t padded = got; padded < sliceSize;) {
            const std::size_t size = static_cast<std::size_t>(
                std::min<std::uint64_t>(buffer.size(), sliceSize - padded));
            md5.Update(buffer.data(), size);
            crc = static_cast<std::uint32_t>(crc32_z(crc, buffer.data(), size));
            padded += size;
        }
        if (CPar2Index::Slice{md5.Final(), crc} == file.slices[s]) {
            report.good[s] = true;
            ++report.goodSlices;
        }
    }
    if (report.goodSlices < file.slices.size()) FindShifted(input, length, file, report, progress);
    const bool wholeOk = length == file.length && report.goodSlices == file.slices.size() &&
                         whole.Final() == file.md5;
    report.state = wholeOk ? FileState::kOk : FileState::kDamaged;
}

namespace {

using FileReport = CRecoveryCheck::FileReport;
using FileState = CRecoveryCheck::FileState;

// Why no repair can start: the set is not of these pieces, or a piece there cannot be read
// (and must never be rebuilt over). None when one can.
std::optional<CRecoveryReason> RepairRefusal(bool disagrees, const CRecoveryCheck::Report& report) {
    if (disagrees) return CRecoveryReason(CRecoveryReason::Id::kNotThisSet);
    for (const FileReport& file : report.files) {
        if (file.state == FileState::kUnreadable) {
            return CRecoveryReason(CRecoveryReason::Id::kCannotRead, {file.path}, file.error);
        }
    }
    return std::nullopt;
}

// The input slice numbers a repair rebuilds, in order across the set's files.
std::vector<std::size_t> MissingSlices(const CRecoveryCheck::Report& report) {
    std::vector<std::size_t> missing;
    for (std::size_t slice = 0; const FileReport& file : report.files) {
        for (std::size_t s = 0; s < file.good.size(); ++s, ++slice) {
            if (!file.good[s]) missing.push_back(slice);
        }
    }
    return missing;
}

// The bytes the rebuilding phase counts: the good slices and the recovery blocks read in each
// pass, and every file written again.
std::uint64_t RebuildBytes(const CPar2Index& index, const CRecoveryCheck::Report& report,
                           std::size_t missing, std::size_t passes) {
    const std::size_t sliceSize = static_cast<std::size_t>(index.m_nSliceSize);
    std::uint64_t read = missing;
    std::uint64_t written = 0;
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const FileReport& file = report.files[i];
        read += file.goodSlices;
        if (file.state != FileState::kOk && !file.foreign) written += index.m_files[i].length;
    }
    return passes * read * sliceSize + written;
}

// Puts a rebuilt file (whole under temporary) in its place. The bytes there are kept, never
// overwritten: the recovery data may be the one that is wrong.
bool PutInPlace(FileReport& report, const std::string& temporary, CRecoveryReason& why) {
    if (report.state == FileState::kDamaged) {
        for (unsigned n = 1;; ++n) {
            report.backup = report.path + "." + std::to_string(n);
            const platform::Error moved = platform::RenameNoReplace(report.path, report.backup);
            if (moved == platform::Error::kNone) break;
            if (moved != platform::Error::kAlreadyExists) {
                platform::DeleteFile(temporary);
                why = CRecoveryReason(CRecoveryReason::Id::kCannotKeep,
                                      {report.path, report.backup}, platform::GetLastError());
                report.backup.clear();
                return false;
            }
        }
    }
    if (platform::RenameNoReplace(temporary, report.path) != platform::Error::kNone) {
        const int reason = platform::GetLastError();
        platform::DeleteFile(temporary);
        if (!report.backup.empty()) platform::RenameNoReplace(report.backup, report.path);
        why = CRecoveryReason(CRecoveryReason::Id::kCannotPut, {report.path}, reason);
        return false;
    }
    report.state = FileState::kOk;
    report.good.assign(report.good.size(), true);
    report.goodSlices = report.good.size();
    return true;
}

}  // namespace

bool CRecoveryCheck::Fail(CRecoveryReason why, std::string& error) {
    m_problem = std::move(why);
    error = m_problem.English();
    return false;
}

void CRecoveryCheck::FindShifted(platform::File& input, std::uint64_t length,
                                 const CPar2Index::File& file, FileReport& report,
                                 CRunProgress& progress) const {
    const std::uint64_t sliceSize = m_index.m_nSliceSize;
    if (sliceSize > kLargestShiftedSlice || length < sliceSize) return;
    const auto width = static_cast<std::size_t>(sliceSize);
    // Whole slices only: a short last one is padded in its checksums.
    std::unordered_multimap<std::uint32_t, std::size_t> wanted;
    for (std::size_t s = 0; s < file.slices.size(); ++s) {
        if (!report.good[s] && (std::uint64_t{s} + 1) * sliceSize <= file.length) {
            wanted.emplace(file.slices[s].crc, s);
        }
    }
    if (wanted.empty()) return;
    CRollingCrc crc(width);
    std::vector<unsigned char> buffer(width + kChunk);
    std::uint64_t base = 0;  // the file's offset of buffer[0]
    std::size_t filled = 0;
    // Bytes [at, end) into the buffer; false when they cannot be read.
    const auto hold = [&](std::uint64_t at, std::uint64_t end) {
        if (end <= base + filled) return true;
        if (at >= base + filled) {
            filled = 0;
        } else {
            const auto keep = static_cast<std::size_t>(at - base);
            std::memmove(buffer.data(), buffer.data() + keep, filled - keep);
            filled -= keep;
        }
        base = at;
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - base));
        while (filled < want) {
            std::size_t part = 0;
            if (progress.Stopped() ||
                input.ReadUpTo(buffer.data() + filled, want - filled, base + filled, part) !=
                    platform::Error::kNone ||
                part == 0) {
                return false;
            }
            filled += part;
        }
        return end <= base + filled;
    };
    bool fresh = true;
    for (std::uint64_t at = 0; at + sliceSize <= length && !wanted.empty();) {
        // A slice intact in its place holds none moved: a flipped byte costs a search around
        // its own slice only.
        const std::uint64_t own = at / sliceSize;
        if (at % sliceSize == 0 && own < file.slices.size() &&
            report.good[static_cast<std::size_t>(own)] &&
            report.at[static_cast<std::size_t>(own)] == at) {
            at += sliceSize;
            fresh = true;
            continue;
        }
        if (!hold(at, at + sliceSize)) return;
        const unsigned char* window = buffer.data() + (at - base);
        if (fresh) crc.Start(window, width);
        fresh = false;
        bool found = false;
        const auto [first, last] = wanted.equal_range(crc.Crc());
        if (first != last) {
            const CMd5::Digest md5 = CMd5::Of(window, width);
            for (auto it = first; it != last;) {
                if (file.slices[it->second].md5 != md5) {
                    ++it;
                    continue;
                }
                // Slices of the same bytes are all found here.
                report.good[it->second] = true;
                report.at[it->second] = at;
                ++report.goodSlices;
                it = wanted.erase(it);
                found = true;
            }
        }
        if (found) {
            at += sliceSize;
            fresh = true;
            continue;
        }
        if (at + sliceSize >= length || !hold(at, at + sliceSize + 1)) return;
        window = buffer.data() + (at - base);
        crc.Roll(window[0], window[width]);
        ++at;
    }
}

bool CRecoveryCheck::Repair(unsigned threads, std::string& error, CRunProgress* progress,
                            std::uint64_t memory) {
    CRunProgress quiet;
    CRunProgress& shown = progress != nullptr ? *progress : quiet;
    if (std::optional<CRecoveryReason> refusal = RepairRefusal(m_bDisagrees, m_report)) {
        return Fail(std::move(*refusal), error);
    }
    const std::vector<std::size_t> missing = MissingSlices(m_report);
    const bool damaged = std::any_of(
        m_report.files.begin(), m_report.files.end(),
        [](const FileReport& file) { return file.state != FileState::kOk && !file.foreign; });
    if (!damaged) return true;
    if (missing.size() > m_recovery.size()) {
        return Fail(CRecoveryReason(CRecoveryReason::Id::kNotEnoughBlocks), error);
    }
    const std::size_t sliceSize = static_cast<std::size_t>(m_index.m_nSliceSize);
    std::vector<CSliceSolver::Source> files;
    // Each file's missing slices end before this place in missing.
    std::vector<std::size_t> ends;
    for (const FileReport& file : m_report.files) {
        files.push_back({file.path, file.good, file.at});
        ends.push_back(
            (ends.empty() ? 0 : ends.back()) +
            static_cast<std::size_t>(std::count(file.good.begin(), file.good.end(), false)));
    }
    const CSliceSolver solver(m_index, files, m_recovery, missing, threads);
    if (!solver.Determined())
        return Fail(CRecoveryReason(CRecoveryReason::Id::kUndetermined), error);
    const CSliceSolver::Plan plan = CSliceSolver::PlanFor(missing.size(), sliceSize, memory);
    shown.BeginPhase(CRunProgress::Phase::kRebuilding,
                     RebuildBytes(m_index, m_report, missing.size(), plan.Passes(missing.size())));
    Rebuilding open;
    // Files whole under their temporary names, put in place only once every one is.
    std::vector<std::pair<std::size_t, std::string>> done;
    const auto failed = [&](CRecoveryReason why) {
        if (!open.temporary.empty()) platform::DeleteFile(open.temporary);
        for (const auto& [index, temporary] : done) platform::DeleteFile(temporary);
        return Fail(std::move(why), error);
    };
    try {
        // One group of missing slices a pass; the files whose every missing slice is rebuilt
        // are written after it, and the one whose slices go on into the next group in part.
        std::size_t next = 0;
        for (std::size_t first = 0;; first += plan.group) {
            const std::size_t end = std::min(first + plan.group, missing.size());
            // The allocator keeps the pages of the last pass's blocks, freed amid the heap, and
            // would take fresh ones for this pass's: the bound would grow with every pass.
            malloc_trim(0);
            CRegionCombiner rebuilt(end - first, sliceSize, threads, plan.inFlight);
            CRecoveryReason why;
            if (end > first && !solver.Solve(first, threads, rebuilt, shown, why))
                return failed(why);
            for (; next < files.size() && (end == missing.size() || ends[next] <= end); ++next) {
                const FileReport& report = m_report.files[next];
                if (report.state == FileState::kOk || report.foreign) continue;
                if (!WriteFile(next, first, missing, rebuilt, open, shown, why)) return failed(why);
                done.emplace_back(next, std::move(open.temporary));
                open = {};
            }
            if (end == missing.size()) break;
            if (!m_report.files[next].foreign &&
                !PutRebuilt(next, first, missing, rebuilt, open, why)) {
                return failed(why);
            }
        }
    } catch (const std::bad_alloc&) {
        return failed(CRecoveryReason(CRecoveryReason::Id::kOutOfMemory));
    }
    for (std::size_t k = 0; k < done.size(); ++k) {
        if (CRecoveryReason why; !PutInPlace(m_report.files[done[k].first], done[k].second, why)) {
            for (std::size_t later = k + 1; later < done.size(); ++later) {
                platform::DeleteFile(done[later].second);
            }
            return Fail(why, error);
        }
    }
    m_report.missingSlices = MissingSlices(m_report).size();
    return true;
}

bool CRecoveryCheck::Begin(std::size_t index, Rebuilding& open, CRecoveryReason& error) const {
    if (open.index == index) return true;
    const FileReport& report = m_report.files[index];
    open.index = index;
    if (open.output.CreateTemporaryBeside(report.path, open.temporary) != platform::Error::kNone) {
        error = CRecoveryReason(CRecoveryReason::Id::kCannotWriteBeside, {report.path},
                                platform::GetLastError());
        open.temporary.clear();
        return false;
    }
    return true;
}

bool CRecoveryCheck::PutRebuilt(std::size_t index, std::size_t first,
                                const std::vector<std::size_t>& missing,
                                const CRegionCombiner& rebuilt, Rebuilding& open,
                                CRecoveryReason& error) const {
    if (!Begin(index, open, error)) return false;
    const CPar2Index::File& file = m_index.m_files[index];
    const std::uint64_t sliceSize = m_index.m_nSliceSize;
    const std::size_t start = m_index.FirstSlice(index);
    for (std::size_t k = 0; k < rebuilt.Outputs(); ++k) {
        if (missing[first + k] < start || missing[first + k] - start >= file.slices.size()) {
            continue;
        }
        const std::uint64_t at = (missing[first + k] - start) * sliceSize;
        const auto size = static_cast<std::size_t>(std::min(sliceSize, file.length - at));
        if (open.output.Seek(at) != platform::Error::kNone ||
            open.output.WriteAll(rebuilt.Output(k), size) != platform::Error::kNone) {
            error = CRecoveryReason(CRecoveryReason::Id::kCannotWrite, {open.temporary},
                                    platform::GetLastError());
            return false;
        }
    }
    return true;
}

bool CRecoveryCheck::WriteFile(std::size_t index, std::size_t first,
                               const std::vector<std::size_t>& missing,
                               const CRegionCombiner& rebuilt, Rebuilding& open,
                               CRunProgress& progress, CRecoveryReason& error) const {
    const CPar2Index::File& file = m_index.m_files[index];
    const FileReport& report = m_report.files[index];
    const std::size_t sliceSize = static_cast<std::size_t>(m_index.m_nSliceSize);
    const std::size_t start = m_index.FirstSlice(index);
    // Slices rebuilt in an earlier group are in the temporary already, and read back for the
    // digest.
    const bool begun = open.index == index;
    if (!Begin(index, open, error)) return false;
    platform::File input;
    if (report.goodSlices > 0 && input.OpenForRead(report.path) != platform::Error::kNone) {
        error = CRecoveryReason(CRecoveryReason::Id::kCannotRead, {report.path},
                                platform::GetLastError());
        return false;
    }
    platform::File written;
    if (begun && written.ReopenForRead(open.output) != platform::Error::kNone) {
        error = CRecoveryReason(CRecoveryReason::Id::kCannotRead, {open.temporary},
                                platform::GetLastError());
        return false;
    }
    std::vector<unsigned char> buffer(sliceSize);
    CMd5 md5;
    for (std::size_t s = 0; s < file.slices.size(); ++s) {
        if (progress.Stopped()) {
            error = CRecoveryReason(CRecoveryReason::Id::kStopped);
            return false;
        }
        const std::uint64_t at = std::uint64_t{s} * sliceSize;
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(sliceSize, file.length - at));
        const unsigned char* data = buffer.data();
        const auto place = static_cast<std::size_t>(
            std::lower_bound(missing.begin(), missing.end(), start + s) - missing.begin());
        const bool earlier = !report.good[s] && place < first;
        const platform::File& from = report.good[s] ? input : written;
        if (report.good[s] || earlier) {
            const std::uint64_t offset = report.good[s] ? report.at[s] : at;
            if (!from.ReadExactly(buffer.data(), size, offset)) {
                error =
                    CRecoveryReason(CRecoveryReason::Id::kCannotRead,
                                    {report.good[s] ? report.path : open.temporary},
                                    platform::GetLastError() != 0 ? platform::GetLastError() : EIO);
                return false;
            }
        } else {
            data = rebuilt.Output(place - first);
        }
        md5.Update(data, size);
        if (!earlier && (open.output.Seek(at) != platform::Error::kNone ||
                         open.output.WriteAll(data, size) != platform::Error::kNone)) {
            error = CRecoveryReason(CRecoveryReason::Id::kCannotWrite, {open.temporary},
                                    platform::GetLastError());
            return false;
        }
        progress.AddBytes(size);
    }
    if (md5.Final() != file.md5) {
        error = CRecoveryReason(CRecoveryReason::Id::kDigestMismatch, {report.path});
        return false;
    }
    // Whole on the disk before its name is: a rebuilt piece replaces one that was there.
    if (open.output.SyncData() != platform::Error::kNone) {
        error = CRecoveryReason(CRecoveryReason::Id::kCannotWrite, {open.temporary},
                                platform::GetLastError());
        return false;
    }
    open.output.Close();
    return true;
}
