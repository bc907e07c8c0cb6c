/*
 * Compares SHA-256 digests of a join's pieces and of the joined whole with the lines of a checksum
 * file. VerifyPieces reads that file itself and hashes from disk, while CheckJoined and
 * MismatchedPieces take one already read and serve a finished join: the first uses the digest the
 * run left in the job, the second hashes the pieces again to find the culprits. Hashing goes
 * through a pool that is filled first and finished once, before its results are read by item
 * number.
 */
#include "engine/jobs/checksum_check.h"

#include <algorithm>
#include <unordered_set>

#include "engine/archive/path_rules.h"
#include "engine/checksums/checksum_pool.h"
#include "engine/jobs/append_file.h"
#include "platform/file.h"
#include "platform/thread_budget.h"

namespace {

std::string FileName(const std::string& path) {
    return std::string(engine::FileNamePart(engine::kNativeStyle, path));
}

}  // namespace

// A piece that is unlisted or missing counts as a failure, and so does a whole that was not
// checked. With no pieces the result rests on the other two conditions.
bool CChecksumCheck::Report::AllOk() const {
    return sidecar == CChecksumFile::ReadResult::kRead && whole == State::kOk &&
           std::all_of(pieces.begin(), pieces.end(),
                       [](const Piece& piece) { return piece.state == State::kOk; });
}

std::string CChecksumCheck::SidecarFor(const CAppendFile& job) {
    return job.ChecksumFilePath();
}

// The target's own name wins wherever its line stands. For pieces a.000 and a.001 and a job named
// b, the lines a.000, a.001 and c.bin give c.bin; a further line d.bin makes two candidates, so
// the result is nullptr.
const CChecksumFile::Line* CChecksumCheck::WholeLine(const CChecksumFile& sidecar,
                                                     const CAppendFile& job) {
    const CChecksumFile::Line* other = nullptr;
    std::size_t others = 0;
    // Looked up once a line: a set of thousands of pieces has as many lines.
    std::unordered_set<std::string> pieces;
    for (const std::string& entry : job.GetPieceList()) pieces.insert(FileName(entry));
    for (const CChecksumFile::Line& line : sidecar.GetLines()) {
        if (line.name == job.GetName()) return &line;
        if (pieces.count(line.name) == 0) {
            other = &line;
            ++others;
        }
    }
    return others == 1 ? other : nullptr;
}

// A missing line is reported before a missing digest, so a job with neither gives kUnlisted.
CChecksumCheck::State CChecksumCheck::CheckJoined(const CChecksumFile& sidecar,
                                                  const CAppendFile& job) {
    const CChecksumFile::Line* whole = WholeLine(sidecar, job);
    if (whole == nullptr) return State::kUnlisted;
    if (!job.GetTargetDigest()) return State::kNotChecked;
    return *job.GetTargetDigest() == whole->digest ? State::kOk : State::kBad;
}

// Pieces that have no line, cannot be opened or yield no digest are left out, so an empty result
// does not prove that every piece matched.
std::vector<std::string> CChecksumCheck::MismatchedPieces(const CChecksumFile& sidecar,
                                                          const CAppendFile& job) {
    // A check that runs alone, after the join: its hashers may take every CPU.
    platform::ThreadBudget budget;
    CChecksumPool pool(budget.Take(budget.Left(), 1));
    std::vector<std::pair<std::string, std::size_t>> listed;  // name, item
    for (const std::string& entry : job.GetPieceList()) {
        std::string name = FileName(entry);
        if (sidecar.Find(name) == nullptr) continue;
        const std::string path = job.PiecePath(entry);
        platform::File piece;
        std::uint64_t size = 0;
        if (piece.OpenForRead(path) != platform::Error::kNone || !piece.IsRegularFile() ||
            piece.GetSize(size) != platform::Error::kNone) {
            continue;
        }
        // The item number is kept with the name because skipped pieces make positions here differ
        // from those in the piece list.
        listed.emplace_back(std::move(name), pool.AddItem(path, 0, size));
    }
    const CChecksumPool::Result digests = pool.Finish();
    std::vector<std::string> mismatched;
    for (const auto& [name, item] : listed) {
        const std::optional<CSha256::Digest>& digest = digests.items[item];
        // Find cannot return null here, since names without a line were skipped above.
        if (digest && *digest != *sidecar.Find(name)) mismatched.push_back(name);
    }
    return mismatched;
}

CChecksumCheck::Report CChecksumCheck::VerifyPieces(const CAppendFile& job) {
    Report report;
    CChecksumFile sidecar;
    report.sidecar = sidecar.Read(SidecarFor(job), job.GetPieceList().size());
    report.errorLine = sidecar.GetErrorLine();
    if (report.sidecar != CChecksumFile::ReadResult::kRead) return report;

    // This thread waits; the whole has its thread, and two more hash the pieces where the CPUs
    // allow.
    platform::ThreadBudget budget;
    budget.Take(1, 1);
    budget.Take(1, 1);
    CChecksumPool pool(budget.Take(2));
    bool wholeReadable = true;
    std::vector<std::size_t> items;  // per piece: its item, or SIZE_MAX when not hashed
    for (const std::string& entry : job.GetPieceList()) {
        // Starts as kMissing, which stands for a piece that cannot be opened, even if it has no
        // line either.
        report.pieces.push_back({entry, State::kMissing});
        const std::string path = job.PiecePath(entry);
        platform::File piece;
        std::uint64_t size = 0;
        // A device or a pipe has no size to hash: it cannot be read as a piece.
        if (piece.OpenForRead(path) != platform::Error::kNone || !piece.IsRegularFile() ||
            piece.GetSize(size) != platform::Error::kNone) {
            // Keeps items in step with report.pieces, which the loop after Finish indexes
            // together.
            items.push_back(SIZE_MAX);
            wholeReadable = false;
            continue;
        }
        items.push_back(pool.AddItem(path, 0, size));
        // The whole is fed in piece order and stops at the first gap. If the second of three
        // pieces is missing, only the first is added, and the whole stays kNotChecked.
        if (wholeReadable) pool.AddToWhole(path, 0, size);
    }
    const CChecksumPool::Result digests = pool.Finish();
    for (std::size_t i = 0; i < report.pieces.size(); ++i) {
        Piece& piece = report.pieces[i];
        const CSha256::Digest* expected = sidecar.Find(FileName(piece.entry));
        if (items[i] == SIZE_MAX) continue;
        const std::optional<CSha256::Digest>& digest = digests.items[items[i]];
        // A piece that opened but gave no digest is also reported as missing.
        if (!digest) {
            piece.state = State::kMissing;
        } else if (expected == nullptr) {
            piece.state = State::kUnlisted;
        } else {
            piece.state = *digest == *expected ? State::kOk : State::kBad;
        }
    }
    const CChecksumFile::Line* whole = WholeLine(sidecar, job);
    if (whole == nullptr) {
        report.whole = State::kUnlisted;
    } else {
        // Set even when the whole could not be hashed, so the report can still name it.
        report.wholeName = whole->name;
        if (wholeReadable && digests.whole) {
            report.whole = *digests.whole == whole->digest ? State::kOk : State::kBad;
        }
    }
    return report;
}
