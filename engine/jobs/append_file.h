#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/archive/piece_list.h"
#include "engine/checksums/sha256.h"
#include "engine/jobs/join_settings.h"
#include "engine/jobs/output_flush.h"
#include "engine/jobs/progress_dlg.h"
#include "engine/jobs/run_end.h"
#include "engine/recovery/recovery_check.h"
#include "platform/error.h"
#include "platform/file_lock.h"

class CArchive;
class CChecksumPool;
class CJoinCheck;

namespace platform {
class File;
class PathOpener;
}  // namespace platform

// One join target: the file to make, the ordered pieces that make it up and the log file it
// came from. Between runs it is edited in place; each Append is one run that copies every piece
// into the target from a worker thread behind the progress dialog, asking the user when the
// target exists or cannot be made and when a piece is not there (the moment to put its disk in).
// With recovery data or a checksum file beside the log, each piece is checked as it is joined,
// and a run whose pieces are not what their set says does not complete unless the user joins
// them as they are: with recovery data it offers to rebuild them and joins them again.
class CAppendFile {
public:
    using RunEnd = ::RunEnd;

    // What the check of a run found wrong in its pieces.
    struct Damage {
        std::vector<std::string> pieces;  // their paths, in the order joined
        std::string against;              // the recovery index or checksum file that says so
        bool rebuilt = false;             // and joined again, as they should be
    };

    // What RemoveFile did. kDestroyed: the job is to go; the owner erases it and keeps no
    // pointer to it.
    enum RemoveResult { kRemovedPiece = 0, kDestroyed = 1, kNotFound = 2 };

    // An empty job, to be filled from a log file by Serialize.
    CAppendFile() = default;
    // A target made by hand: its log folder is the current folder.
    explicit CAppendFile(const std::string& strName);
    virtual ~CAppendFile() = default;
    CAppendFile(const CAppendFile&) = delete;
    CAppendFile& operator=(const CAppendFile&) = delete;

    // Writes the job in the log file's layout, or reads it from a load archive (throws
    // CArchiveException when the file ends early; the job is then not to be used).
    void Serialize(CArchive& ar);
    std::string GetName() const { return m_strName; }
    // Renamed in the join tree, or named for a set found without a log.
    void SetName(std::string strName) { m_strName = std::move(strName); }
    const CPieceList& GetPieceList() const { return m_PieceList; }
    // The pieces in place of those it has, as a set found without a log gives them.
    void SetPieces(const std::vector<std::string>& pieces) {
        m_PieceList.assign(pieces.begin(), pieces.end());
    }
    // The log file it was read from or is saved to; empty until it has one.
    const std::string& GetLogFile() const { return m_strLogFile; }
    void SetLogFile(std::string strLogFile) { m_strLogFile = std::move(strLogFile); }
    // The folder its relative piece names and its target are taken from, with its separator.
    const std::string& GetLogDir() const { return m_strLogDir; }
    void SetLogDir(std::string strLogDir) { m_strLogDir = std::move(strLogDir); }
    // Read by each run and by SaveLogFile as they start; changed only between runs.
    const JoinSettings& GetSettings() const { return m_settings; }
    void SetSettings(JoinSettings settings) { m_settings = std::move(settings); }
    // Whether a run reads the joined file back and hashes it as it is written.
    bool GetHashTarget() const { return m_bHashTarget; }
    void SetHashTarget(bool bHashTarget) { m_bHashTarget = bHashTarget; }
    // Whether a run writes the joined bytes to standard output, not to a file: nothing then
    // can be taken back, so damaged pieces are only told, after the last byte (a repair
    // offered before the join comes before the first).
    void SetToStandardOutput(bool bToStandardOutput) { m_bToStandardOutput = bToStandardOutput; }
    // When set, a log file being read hands it each entry in turn instead of keeping it in
    // the piece list, so that a log of millions of entries is gone through without holding
    // them. What it throws ends the reading.
    void SetEachEntry(std::function<void(const std::string& entry)> fnEachEntry) {
        m_fnEachEntry = std::move(fnEachEntry);
    }
    // How a front end tells of damage its own way, on the worker: given the set as verified
    // when recovery data is beside the log (nullptr for a checksum file); true to rebuild the
    // pieces, which it is asked only when the set is repairable. Unset: IDP_OFFER_REPAIR, or
    // IDP_PIECE_DAMAGED when nothing can rebuild them.
    void SetDamageHandler(
        std::function<bool(const Damage&, const CRecoveryCheck::Report*)> fnDamageFound) {
        m_fnDamageFound = std::move(fnDamageFound);
    }
    // The dialog of its runs, for a host that shows their figures by its own clock.
    CProgressDlg& GetProgressDlg() { return m_dlgProgress; }

    // One run; returns once the progress dialog has closed. Always true.
    bool Append();
    // Writes the job to its log file (choosing one first when it has none); IDP_CANNOT_WRITE_LOG on
    // failure.
    void SaveLogFile();
    // By position, as the join tree selects: nPiece -1 removes the target itself (after saving
    // it when bSaveLog), else that piece; a target left without pieces goes too. Names of
    // pieces repeat, so a name would not tell which one.
    int RemoveFile(int nPiece, bool bSaveLog);
    // Inserts strNew after piece nAfter, or at the end for -1; false when there is no such
    // piece.
    bool InsertFile(const std::string& strNew, int nAfter);
    // Stable, in case-insensitive order (ASCII letters folded, other bytes as they are).
    void Sort();
    RunEnd GetRunEnd() const { return m_runEnd; }
    // Opens a piece entry for reading: by its path, and then, for a name that a log file made
    // on Windows stored in CP932, by the bytes stored (a piece that kept that name on disk).
    // With opener, each folder's path is walked once over many pieces.
    platform::Error OpenPiece(const std::string& entry, platform::File& file,
                              platform::PathOpener* opener = nullptr) const;
    // The path OpenPiece opens: the decoded one unless only the bytes stored name a file.
    std::string PiecePath(const std::string& entry) const;
    // The checksum file beside its log, or for a set without one beside its first piece.
    std::string ChecksumFilePath() const;
    // After a completed run that hashed its target: the SHA-256 of the joined file as written.
    const std::optional<CSha256::Digest>& GetTargetDigest() const { return m_targetDigest; }
    // After a run: what its check found wrong (no pieces when nothing was).
    const Damage& GetDamage() const { return m_damage; }

    // The worker of one run: 1 when it completed, 0 when it ended early.
    static unsigned AppendThreadProc(void* pParam);

    // True when a sorts strictly before b in the pieces' order.
    static bool SortsBefore(const std::string& a, const std::string& b);

private:
    struct Run;

    RunEnd Join();
    // With m_settings.offerRepair: the offer, and the repair when it is taken.
    void OfferRepair();
    // The file names of the pieces, as a set's recovery data names them.
    std::vector<std::string> PieceNames() const;
    // Its log file, or for a set without one the log its first piece's cut would have made:
    // what a cut of the set, its recovery data and other runs over it go by.
    std::string SetLogPath() const;
    // Creates the target (left open in target) and copies every piece into it; with hash, the
    // target is read back through readBack as it grows.
    RunEnd JoinInto(platform::File& target, platform::File& readBack,
                    std::optional<CChecksumPool>& hash);
    // JoinInto for standard output: no target to make or lock, no repair after the bytes.
    RunEnd JoinToOutput(platform::File& target, platform::File& readBack,
                        std::optional<CChecksumPool>& hash);
    // Copies the pieces from first on to the end of the target, each handed to the check once
    // copied; steps: one progress step a piece.
    RunEnd CopyPieces(Run& run, std::size_t first, bool steps);
    // What the set beside the log checks the pieces by, on the CPUs the copy and (hashWhole)
    // the whole's hash leave; nullptr when nothing is there.
    std::unique_ptr<CJoinCheck> MakeCheck(bool hashWhole) const;
    // Once every piece is copied: waits for their check, and for damaged pieces offers the
    // repair and joins again from the first of them.
    RunEnd CheckPieces(Run& run);
    // Damage that nothing rebuilds: said, and the run fails.
    RunEnd Unrepairable(const CRecoveryCheck::Report* report);
    // The damaged pieces told to the caller's handler, or asked about when there is none.
    void TellDamage(const CRecoveryCheck::Report* report);
    unsigned EndRun(RunEnd end);
    // The bytes of the pieces that can be opened now.
    std::uint64_t PiecesSize() const;
    // The join folder in its stored form, with its separator.
    std::string WriteDir() const;
    bool WriteLogFile();

    std::string m_strName;
    CPieceList m_PieceList;
    std::string m_strLogFile;
    std::string m_strLogDir;
    CProgressDlg m_dlgProgress;
    // Piece paths whose names the log file stored in bytes other than the entry's (CP932
    // decoded to UTF-8): entry -> the path as stored.
    std::map<std::string, std::string> m_RawPieceNames;
    bool m_bHashTarget = false;
    bool m_bToStandardOutput = false;
    std::function<void(const std::string& entry)> m_fnEachEntry;
    JoinSettings m_settings;
    std::function<bool(const Damage&, const CRecoveryCheck::Report*)> m_fnDamageFound;
    RunEnd m_runEnd = RunEnd::kNone;
    Damage m_damage;
    std::optional<CSha256::Digest> m_targetDigest;
    // Whether the joined file goes to the disk before the run ends, decided by where it goes.
    COutputFlush m_flush;
    // Held for a run's life: the target alone, the pieces' set shared with other joins.
    platform::FileLock m_targetLock;
    platform::FileLock m_setLock;
};
