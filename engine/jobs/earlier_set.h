#pragma once

class CCutFile;

// What an earlier cut of the same set left, cleared by a run before it first changes a piece
// (its log, checksum file, join script, recovery files and pieces) or as it starts (the
// temporaries of a run that was killed), so that nothing beside the new pieces describes others.
class CEarlierSet {
public:
    explicit CEarlierSet(CCutFile& job) : m_job(job) {}
    CEarlierSet(const CEarlierSet&) = delete;
    CEarlierSet& operator=(const CEarlierSet&) = delete;

    // As a run starts: nothing of the earlier set removed yet.
    void Reset() { m_bEarlierLogRemoved = false; }
    // Removes this run's log path and checksum file path once, before the run first changes a
    // piece, so that neither ever describes pieces a later run has changed.
    void RemoveEarlierLog();
    // Removes what a run over the same names left under temporary names when it was killed
    // (its pieces, log and checksum file in the making).
    void RemoveStaleTemporaries() const;

private:
    // With it, the pieces its log names that this run does not write: left beside the new
    // ones, a join without the log would take them for one set.
    void RemoveEarlierPieces() const;

    CCutFile& m_job;
    bool m_bEarlierLogRemoved = false;
};
