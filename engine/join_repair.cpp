/*
 * Gives a join its steps for checking pieces against a recovery set and rebuilding them, with the
 * work itself done by CRecoveryCheck. Repair works on a set the caller already holds, such as the
 * one Verify returns, and both announce their phase to the run's progress before they start.
 */
#include "engine/join_repair.h"

#include <vector>

#include "engine/par2_packet.h"

std::string CJoinRepair::IndexFor(const std::string& setLog) {
    return CRecoveryCheck::IndexFor(setLog);
}

std::optional<CPar2Index> CJoinRepair::ReadIndex(const std::string& indexPath) {
    // The volumes are not read for a whole index: their recovery blocks are hashed as they are
    // scanned, which would cost the join the time of reading them.
    std::vector<CPar2Packet::Found> packets;
    CPar2Index index;
    // The set is loaded in full only when this one file cannot be scanned or its packets do not
    // make an index.
    if (CPar2Packet::Scan(indexPath, packets) && index.Read(packets)) return index;
    CRecoveryCheck set;
    if (set.Load(indexPath) != CRecoveryCheck::LoadResult::kRead) return std::nullopt;
    return set.Index();
}

std::unique_ptr<CRecoveryCheck> CJoinRepair::BeforeJoin(const std::string& setLog,
                                                        unsigned threads) {
    return CRecoveryCheck::CheckBeforeJoin(setLog, threads);
}

std::unique_ptr<CRecoveryCheck> CJoinRepair::Verify(const std::string& indexPath, unsigned threads,
                                                    CRunProgress& progress) {
    auto set = std::make_unique<CRecoveryCheck>();
    progress.BeginPhase(CRunProgress::Phase::kChecking, 0);
    if (set->Load(indexPath) != CRecoveryCheck::LoadResult::kRead) return nullptr;
    set->Verify(threads);
    // A stopped check may have covered only part of the set, so its result is dropped. Null
    // therefore means either a stop or a set that did not load; progress.Stopped() tells which.
    if (progress.Stopped()) return nullptr;
    return set;
}

bool CJoinRepair::Repair(CRecoveryCheck& set, unsigned threads, std::string& error,
                         CRunProgress& progress) {
    progress.BeginPhase(CRunProgress::Phase::kRebuilding, 0);
    return set.Repair(threads, error);
}
