#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive/name_codec.h"
#include "engine/checksums/checksum_pool.h"
#include "engine/checksums/sha256.h"
#include "engine/jobs/cut_seal.h"
#include "engine/jobs/cut_settings.h"
#include "engine/jobs/earlier_set.h"
#include "engine/jobs/join_script.h"
#include "engine/jobs/output_flush.h"
#include "engine/jobs/piece_clone.h"
#include "engine/jobs/progress_dlg.h"
#include "engine/jobs/run_end.h"
#include "engine/jobs/sync_batch.h"
#include "engine/recovery/recovery_creator.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/file_mapping.h"
#include "platform/task_pool.h"
#include "platform/thread_budget.h"

class CRecoveryFeed;

// One file of the cut list. It maps its source read-only for its whole life; each Cut is one
// run that writes the source as numbered pieces (and, with logging on, the log file naming
// them) from a worker thread behind the progress dialog, asking the user whenever a piece
// exists, cannot be created or does not fit. The worker decides each piece and asks in piece
// order; a pool of writer threads (m_settings.jobs) writes the pieces it hands on. The source may
// change under the job: bytes are never read from the mapping in user space (where a shortened file
// raises SIGBUS), and a source found shorter ends the run as a failed read. This file holds the
// piece scheduler; what a run writes once its pieces are in place is CCutSeal's, and what an
// earlier cut of the same set left is cleared by CEarlierSet.
class CCutFile {
public:
    // Thrown by the constructor once the user has been told why the source cannot be used.
    class CCutFileException {
    public:
        virtual ~CCutFileException() = default;
        int m_nCause = 0;
    };

    using RunEnd = ::RunEnd;

    CCutFile(std::string strPathName, CutSettings settings);
    // A stream's job: source (standard input, a pipe, a FIFO) is read once, as its bytes come,
    // into pieces named as a file at strPathName would be; nothing is mapped, and the size is
    // known only at its end. Cut by size only: a piece count and recovery data need the size
    // (or every piece) before the first is written.
    CCutFile(std::string strPathName, platform::File source, CutSettings settings);
    virtual ~CCutFile() = default;
    CCutFile(const CCutFile&) = delete;
    CCutFile& operator=(const CCutFile&) = delete;

    bool MapFile();
    // One run; returns once the progress dialog has closed. Always true.
    bool Cut();
    std::string GetPathName() const { return m_strPathName; }
    std::uint64_t GetFileSize() const { return m_nFileSize; }
    // The source's identity: the same file by any name or link.
    const platform::File::Id& GetSourceId() const { return m_sourceStamp.id; }
    // How many pieces a run will write with the settings as they stand; in text cut mode the
    // most it can write, since a piece may run on past its cut point.
    std::uint64_t GetPieceCount() const;
    // Exactly how many pieces a run will write: in text cut mode by that rule, reading the
    // source once as far as its line feeds take the pieces.
    std::uint64_t CountPieces() const;
    // The path of piece number nNumber; makes its folder when an output folder is set.
    std::string GetPieceName(int nNumber) const;
    RunEnd GetRunEnd() const { return m_runEnd; }
    bool IsStream() const { return m_bStream; }
    // The most one file may hold where the pieces go, when a run's pieces would be larger: 0
    // while they fit (FAT holds 4 GiB - 1).
    std::uint64_t OutputFileLimit() const;
    // The pieces the last run put in place, as its progress dialog counted them.
    std::size_t GetPiecesWritten() const { return m_dlgProgress.GetStepsShown(); }
    // After a completed run with recovery data: the files it wrote, the index first.
    const std::vector<std::string>& GetRecoveryFiles() const { return m_seal.RecoveryFiles(); }

    // The worker of one run: 1 when it completed, 0 when it ended early.
    static unsigned CutThreadProc(void* pParam);

    // One less than the CPUs the process may run on, at least 1 and at most 8: creating new
    // files' pages scales with cores, and one thread writing is at its limit well before the
    // disk is.
    static unsigned DefaultJobs();
    // Whether the log file's encoding can hold the names a run of this job writes.
    bool CanLogNames() const;

    // Read by each run as it starts and while it goes; changed only between runs.
    CutSettings m_settings;

private:
    // The parts of a run in files of their own, on the job's state.
    friend class CCutSeal;
    friend class CEarlierSet;

    // One piece of a run on its way to the disk.
    struct Piece {
        enum class State {
            kNew,      // not created yet
            kWriting,  // created, handed to a writer
            kWritten,  // whole, waiting for the pieces before it
        };
        std::string path;
        // Where it is written until it is whole and every piece before it is in place; empty
        // once it has its name, and for a file without a name until then.
        std::string temporary;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        State state = State::kNew;
        platform::File file;
    };

    unsigned Run();
    // Takes the set's lock for the run; false, once the user has been told, when another run
    // holds it or it cannot be taken.
    bool LockSet();
    // False, once the user has been told, when a piece would be larger than the output's file
    // system holds in one file.
    bool FitsOutput() const;
    // The pieces, then the recovery, checksum and log files; checksums may be null. jobs
    // writers are already taken from budget, the recovery data takes what is left.
    RunEnd CutAndSeal(CChecksumPool* checksums, unsigned jobs, platform::ThreadBudget& budget);
    // The writers of a run: as set, or by default DefaultJobs(), or 1 for pieces under
    // 256 KiB or with recovery data; twice DefaultJobs() where each piece is synced.
    unsigned Writers() const;
    // The pieces of a run, in order; kNone when every one is written.
    RunEnd CutPieces(platform::TaskPool& writers);
    // Hands a quietly created piece to a writer, or writes it here: alone when the writers are
    // not to be used for it, and with its questions once every piece before it is done.
    RunEnd Dispatch(Piece piece, platform::TaskPool& writers);
    // Takes in the pieces written, in order, reporting each, until at most nLeft are still
    // being written; a failed piece is handled once all the others have finished.
    RunEnd Collect(platform::TaskPool& writers, std::size_t nLeft);
    // The lowest failed piece of the writers, handled as the sequential writer would: the
    // message, the disk-full question, the retry of the same piece. The pieces still in flight
    // are finished first; the failed ones among them are removed and written again later.
    // reason: the writer's errno.
    RunEnd HandleFailure(platform::TaskPool& writers, Piece failed, platform::Error error,
                         int reason);
    // Where the run flushes, brings the names given since the last call to the disk; kNone, or
    // kFailed once the user has been told. Called by Finished once a batch is named, and
    // before the files that name the pieces.
    RunEnd SyncNames();
    // Gives a whole piece its name and reports it; the pieces before it have theirs.
    RunEnd Finished(Piece& piece);
    // Creates the file a piece is written to: without a name where the run can name such files
    // and bTaken is false (its name free when looked at), else under a hidden name.
    platform::Error CreatePiece(Piece& piece, bool bTaken);
    // Puts a whole piece in place under its name.
    platform::Error GiveName(Piece& piece);
    // Where the run flushes, the writers' whole pieces wait in m_whole until the batch they
    // are in is synced (CSyncBatch): then they take their names. kReady: a batch whose sync is
    // done; kBatch: the batch being synced, waited for; kAll: every piece held, waited for, and
    // the folder synced after.
    enum class HeldWait { kReady, kBatch, kAll };
    RunEnd NameWhole(platform::TaskPool& writers, HeldWait wait);
    // The source's bytes before end have been written: their pages may leave the mapping.
    void ReleaseSource(std::uint64_t end);
    // Hands every piece held and not being synced to m_syncBatch.
    void StartSync();
    // Waits for the pieces in flight and removes them: the run ends before their turn.
    void DiscardFlight(platform::TaskPool& writers);
    static void Discard(Piece& piece);
    // Writes one piece (under its temporary name) from the source's bytes, asking about a name
    // already taken; kNone when it was written whole, else how the run ends. A piece that
    // cannot be written whole is removed.
    RunEnd WritePiece(Piece& piece);
    // A stream's pieces, in order, until its end; kNone when every one is written.
    RunEnd CutStream();
    // Fills a created piece from the stream with the bytes it holds, setting its length;
    // bReadFailed tells a failure of the stream from one of the piece.
    platform::Error FillFromStream(Piece& piece, bool& bReadFailed);
    // Reads the stream's next bytes into m_streamBuffer once none are left, waking for Cancel
    // (kOther, m_bStreamCancelled) and termination; bReadFailed as for FillFromStream.
    platform::Error ReadStream(bool& bReadFailed);
    // Fills a created piece; on any thread. bSync: its data are synced too where the run
    // flushes, else they are left to NameWhole.
    platform::Error FillPiece(platform::File& file, std::uint64_t nOffset, std::uint64_t nLength,
                              bool bSync) const;
    // After the piece strPiece failed with error (reason: the errno) and was removed: kNone to
    // write it again (Retry on a full disk), else how the run ends.
    RunEnd PieceFailed(const std::string& strPiece, platform::File& file, platform::Error error,
                       int reason);
    // The size pieces are cut at: the cut size, or what gives the piece count.
    std::uint64_t CutSize() const;
    // nWritten: pieces already written in this run. False when the source turned out shorter
    // than the job's size.
    bool PieceLength(std::uint64_t nOffset, std::uint64_t nRemaining, std::uint64_t nWritten,
                     std::uint64_t& nLength) const;
    // Brings what the run wrote so far to the disk: before a question that invites changing
    // the disk always, before the end where the run's rule says so.
    platform::Error FlushPieces(bool bQuestion) const;
    unsigned EndRun(RunEnd end);
    // Opens the source by its path into file: 0, or the prompt that says why not (it is no
    // longer the file the job was made for, among others).
    platform::StringId OpenSource(platform::File& file) const;
    // During a run: 0 while the source is as the job found it (as tar watches a file it
    // reads), else the prompt that says how it changed.
    platform::StringId SourceChange() const;
    // Whether it changed, once the user has been told.
    bool SourceChanged() const;
    // Whether strPath is the source itself or a hard link to it (a symbolic link is not).
    bool NamesSource(const std::string& strPath) const;
    // The output folder in its stored form, with its separator.
    std::string WriteDir() const;
    // The pieces a run will write, planned from the source, for recovery data computed while
    // they are written; nullptr when the source cannot be read.
    std::unique_ptr<CRecoveryFeed> PlanRecovery(platform::ThreadBudget& budget);

    std::string m_strPathName;
    platform::FileMapping m_hFileMap;
    // Open during a run only, so that a long list of jobs holds no descriptors: lengths and
    // line feeds are read through it.
    platform::File m_source;
    std::uint64_t m_nFileSize = 0;
    std::string m_strLogFile;
    std::list<std::string> m_PieceList;
    CProgressDlg m_dlgProgress;
    // The source as it was when the job was made: a run cuts only that file, unchanged, and a
    // piece or log path naming it (by any link) must not be written.
    platform::File::Stamp m_sourceStamp;
    RunEnd m_runEnd = RunEnd::kNone;
    // Whether this run's pieces are written into files without a name, each linked into place
    // once whole: one folder operation a piece in place of a creation and a rename.
    bool m_bUnnamed = false;
    // The run's last whole piece, kept open to flush its file system.
    platform::File m_lastPiece;
    // Whether the run's pieces go to the disk before it ends, decided by where they go.
    COutputFlush m_flush;
    CPieceClone m_pieceClone;
    // The pieces renamed into place since the folder was last synced, and their bytes.
    std::uint64_t m_nNamedPieces = 0;
    std::uint64_t m_nNamedBytes = 0;
    // Held for the run's life: no other run works on the same pieces meanwhile.
    platform::FileLock m_runLock;
    // During a run: the pieces handed to the writers or written ahead, in order, and those to
    // take up again before new ones after a failure.
    std::deque<Piece> m_flight;
    std::deque<Piece> m_carried;
    // The writers' whole pieces (before those in flight) whose data are not synced yet.
    std::deque<Piece> m_whole;
    CSyncBatch m_syncBatch;
    // The first of m_whole, handed to m_syncBatch.
    std::size_t m_nSyncing = 0;
    std::uint64_t m_nBytesInFlight = 0;
    // The free space last read, the bytes in flight then and those handed to the writers
    // since: while what was read covers them all and the next piece, the disk is not asked
    // again (one statfs a piece is a good part of a small piece's cost).
    std::uint64_t m_nFreeSeen = 0;
    std::uint64_t m_nFlightAtFree = 0;
    std::uint64_t m_nDispatchedSinceFree = 0;
    // The output folder this run has made; each piece's name would make it again.
    mutable std::string m_strMadeFolder;
    // The source up to here is dropped from the process's resident pages.
    std::uint64_t m_nReleased = 0;
    // During a run with checksums: where each finished piece is hashed.
    CChecksumPool* m_pChecksums = nullptr;
    // During a run with recovery data: where each finished piece is read back.
    CRecoveryFeed* m_pRecovery = nullptr;
    // During a run with a join script: the pieces written so far, with their sizes.
    CJoinScript m_joinScript;
    CCutSeal m_seal{*this};
    CEarlierSet m_earlierSet{*this};
    // A stream's job: what it reads from, the bytes read and not yet written
    // (m_streamBuffer[m_nStreamAt, m_nStreamHeld)), whether its end was met, and with checksums
    // the digests of its pieces and of the whole, hashed as the bytes pass.
    bool m_bStream = false;
    platform::File m_stream;
    std::vector<char> m_streamBuffer;
    std::size_t m_nStreamAt = 0;
    std::size_t m_nStreamHeld = 0;
    bool m_bStreamEnded = false;
    // Cancel came while the stream was awaited.
    bool m_bStreamCancelled = false;
    std::optional<CSha256> m_streamWhole;
    CChecksumPool::Result m_streamSums;
};
