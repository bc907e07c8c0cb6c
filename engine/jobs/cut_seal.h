#pragma once

#include <string>
#include <vector>

#include "engine/checksums/checksum_pool.h"
#include "engine/jobs/run_end.h"
#include "engine/recovery/recovery_creator.h"

class CCutFile;
class CRecoveryFeed;

// The sealing of a cut run once its pieces are in place: the recovery volumes, the checksum
// file, the join script, and last the log, the one file that vouches for the set. It works on
// its job's names, settings and pieces; the recovery files it sorts and writes are its own.
class CCutSeal {
public:
    using RunEnd = ::RunEnd;

    explicit CCutSeal(CCutFile& job) : m_job(job) {}
    CCutSeal(const CCutSeal&) = delete;
    CCutSeal& operator=(const CCutSeal&) = delete;

    // As a run starts: it has written no recovery file yet.
    void Reset() { m_recoveryFiles.clear(); }
    // Before the run changes anything: the recovery files beside that an earlier cut of this
    // set wrote (removed with the earlier log), and the others this run's recovery data would
    // replace, each asked about as a piece is. No ends the run (kRefused) with nothing changed;
    // the other files are not this run's to touch.
    RunEnd SortEarlierRecovery(const CRecoveryFeed* recovery);
    // Once every piece is written and named: the side files, then the log; kCompleted, or how
    // the run ends, the user told why. checksums and recovery may be null.
    RunEnd Seal(CChecksumPool* checksums, CRecoveryFeed* recovery);
    // After a completed run with recovery data: the files it wrote, the index first.
    const std::vector<std::string>& RecoveryFiles() const { return m_recoveryFiles; }
    // During a run: those an earlier cut of this set wrote, which go with its log.
    const std::vector<std::string>& EarlierRecovery() const { return m_earlierRecovery; }

private:
    bool WriteLogFile();
    // False, once the user has been told why, when the checksum file was not written.
    bool WriteChecksumFile(const CChecksumPool::Result& digests) const;
    // The recovery data's path without ".par2": beside the log, named as it is.
    std::string RecoveryBase() const;
    // After the pieces: the blocks finished and the recovery files written; kNone when they
    // were, else how the run ends, the user told why. bPiecesWhole: a failure that leaves the
    // pieces as written, so that they keep their log.
    RunEnd WriteRecovery(CRecoveryFeed& recovery, bool& bPiecesWhole);
    // Tells why; true when the pieces are as written.
    bool RecoveryFailed(const CRecoveryCreator::Problem& problem, const std::string& base) const;

    CCutFile& m_job;
    std::vector<std::string> m_recoveryFiles;
    // During a run: the recovery files an earlier cut of this set wrote, and those of others
    // the user gave up to this run's.
    std::vector<std::string> m_earlierRecovery;
    std::vector<std::string> m_acceptedRecovery;
};
