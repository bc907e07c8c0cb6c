#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/recovery/par2_index.h"
#include "engine/recovery/recovery_memory.h"
#include "engine/recovery/recovery_reason.h"
#include "engine/recovery/run_progress.h"
#include "engine/recovery/slice_solver.h"
#include "platform/file.h"

// Verifies the files of a PAR2 recovery set against its index and rebuilds the missing or
// damaged ones from the recovery blocks of the volumes beside it. A file's slices are checked
// where they stand; each slice that matches its checksums is used as it is. A rebuilt file is
// written under a temporary name beside it and put in its place once its digest is right; the
// bytes it replaces are kept under a backup name. Only the set's pieces are ever written: the
// pieces its log names, or with an index alone the numbered pieces of the index's name.
class CRecoveryCheck {
public:
    enum class LoadResult { kRead, kMissing, kUnusable, kStopped };
    enum class FileState {
        kOk,
        kDamaged,
        kMissing,     // not there (ENOENT)
        kUnreadable,  // there, but cannot be opened or read: never rebuilt
    };

    struct FileReport {
        std::string name;
        std::string path;
        FileState state = FileState::kMissing;
        int error = 0;  // kUnreadable: the system's reason
        // A file the set names that is not one of its pieces: checked, never written.
        bool foreign = false;
        std::size_t goodSlices = 0;
        std::vector<bool> good;  // per slice
        // Where each intact slice starts in the file: its own place, or where an inserted or
        // deleted byte moved it.
        std::vector<std::uint64_t> at;
        // After a repair of a file that was there: where its bytes were kept.
        std::string backup;
    };

    struct Report {
        std::vector<FileReport> files;  // in the index's order
        std::size_t missingSlices = 0;
        std::size_t recoveryBlocks = 0;  // intact, of distinct exponents
        bool stopped = false;            // the check ended early: nothing is known
        // Every file as the index has it (a file may be longer with every slice intact).
        bool Whole() const;
        // Whether a repair can make every piece whole.
        bool Repairable() const;
        // How many more recovery blocks a repair needs.
        std::size_t Needed() const {
            return missingSlices > recoveryBlocks ? missingSlices - recoveryBlocks : 0;
        }
        bool AnyUnreadable() const;
    };

    // The recovery data beside a log file (or first piece): movie.par2 for movie.kpl, else
    // movie.kpl.par2; when neither index is there, the first volume of either name
    // (movie.vol000+01.par2), whose copies of the index stand for it. Empty when none is.
    static std::string IndexFor(const std::string& logPath);

    // What a join finds before it starts: the set of the recovery data beside the log (or
    // first piece) logPath, checked against the log's pieces (their file names), loaded and
    // verified when a piece is missing or not of its length; nullptr when there is none, it
    // cannot be read or is not this log's set (problem then says why), or the set is whole.
    static std::unique_ptr<CRecoveryCheck> CheckBeforeJoin(const std::string& logPath,
                                                           const std::vector<std::string>& pieces,
                                                           unsigned threads, CRunProgress* progress,
                                                           CRecoveryReason& problem);

    // Reads the index (or a volume standing for it) and every volume of its set's name in its
    // folder (movie.par2, movie.*.par2). kUnusable: Problem() says why.
    LoadResult Load(const std::string& indexPath, CRunProgress* progress = nullptr);
    // Why the last Load, UsePieces or Repair failed; the texts the latter two give are its
    // English.
    const CRecoveryReason& Problem() const { return m_problem; }
    // The recovery files read only in part, after Load: more bytes than a set of this size
    // can have packets in.
    const std::vector<std::string>& Skipped() const { return m_skipped; }
    // The pieces the set's log names (file names): the only files a repair may write. Empty
    // when the set is not this log's (a reason is given). Without a call, the numbered pieces
    // of the index's name may be written.
    std::string UsePieces(const std::vector<std::string>& pieces);
    // Why the set of index, in folder (with its separator), is not the one of these pieces;
    // empty when it is.
    static std::string Disagreement(const CPar2Index& index, const std::string& folder,
                                    std::vector<std::string> pieces);

    // Checks every file of the set, several at once.
    const Report& Verify(unsigned threads, CRunProgress* progress = nullptr);
    // After Verify: rebuilds every missing or damaged piece. True when every piece is whole
    // afterwards; otherwise error says why (Problem() as an id), and nothing was put in a
    // piece's place. memory bounds the blocks held at once: the slices are rebuilt in groups
    // that fit, the set read again for each.
    bool Repair(unsigned threads, std::string& error, CRunProgress* progress = nullptr,
                std::uint64_t memory = kRecoveryMemory);

    const Report& GetReport() const { return m_report; }
    const CPar2Index& Index() const { return m_index; }
    // The name the set is known by: its index's name without ".par2" and any ".kpl" or
    // volume part ("movie" for movie.kpl.vol03+02.par2).
    const std::string& SetName() const { return m_strBase; }

private:
    static CRecoveryReason Disagreeing(const CPar2Index& index, const std::string& folder,
                                       std::vector<std::string> pieces);
    // Keeps why as the problem and gives its English as error; false.
    bool Fail(CRecoveryReason why, std::string& error);
    void CheckFile(std::size_t index, FileReport& report, CRunProgress& progress) const;
    // The slices of report not found in their place looked for at every other offset of
    // input, as par2 does: a rolling CRC-32 of a slice's length, confirmed by the MD5.
    void FindShifted(platform::File& input, std::uint64_t length, const CPar2Index::File& file,
                     FileReport& report, CRunProgress& progress) const;
    // A rebuilt file under its temporary name, written across the groups of its slices.
    struct Rebuilding {
        std::size_t index = SIZE_MAX;  // of the file; SIZE_MAX: none
        platform::File output;
        std::string temporary;
    };
    // Opens open for file index unless it is that file's already.
    bool Begin(std::size_t index, Rebuilding& open, CRecoveryReason& error) const;
    // The slices of file index among those rebuilt, missing[first] on, in their places.
    bool PutRebuilt(std::size_t index, std::size_t first, const std::vector<std::size_t>& missing,
                    const class CRegionCombiner& rebuilt, Rebuilding& open,
                    CRecoveryReason& error) const;
    // The rest of file index, each of its missing slices rebuilt by now, and its digest
    // checked: whole on the disk under open.temporary.
    bool WriteFile(std::size_t index, std::size_t first, const std::vector<std::size_t>& missing,
                   const class CRegionCombiner& rebuilt, Rebuilding& open, CRunProgress& progress,
                   CRecoveryReason& error) const;
    bool Writable(const std::string& name) const;
    void RemoveStaleTemporaries() const;

    std::string m_strFolder;  // with its separator
    std::string m_strBase;
    CRecoveryReason m_problem;
    std::vector<std::string> m_skipped;
    CPar2Index m_index;
    std::vector<CSliceSolver::Block> m_recovery;  // by exponent
    std::vector<std::string> m_pieces;            // sorted; empty: the numbered pieces of m_strBase
    bool m_bDisagrees = false;                    // the pieces given are not the set's
    Report m_report;
};
