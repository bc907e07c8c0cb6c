/*
 * Answers a join's questions about recovery data by way of CRecoveryCheck, and reads the index
 * that the pieces are checked by. ReadIndex tries the index file alone and loads the whole set
 * only when that fails. Verify returns a set that the caller owns and can hand to Repair; nothing
 * is kept here between calls.
 */
#include "engine/jobs/join_repair.h"

#include <vector>

#include "engine/archive/path_rules.h"
#include "engine/recovery/par2_packet.h"

std::string CJoinRepair::IndexFor(const std::string& setLog) {
    return CRecoveryCheck::IndexFor(setLog);
}

std::optional<CPar2Index> CJoinRepair::ReadIndex(const std::string& indexPath,
                                                 const std::vector<std::string>& pieces) {
    // The volumes are not read for a whole index: their recovery blocks are hashed as they are
    // scanned, which would cost the join the time of reading them.
    std::vector<CPar2Packet::Found> packets;
    CPar2Index index;
    const CPar2Packet::Limits limits{CPar2Index::MostIndexBytes(), nullptr};
    // Only a failed scan or read goes on to the slower load below. An index that reads well but
    // disagrees with the pieces ends the search at once.
    if (CPar2Packet::Scan(indexPath, packets, limits) && index.Read(packets)) {
        const std::string folder(engine::FolderPart(engine::kNativeStyle, indexPath));
        // Another cut's data would call right pieces damaged.
        if (!CRecoveryCheck::Disagreement(index, folder, pieces).empty()) return std::nullopt;
        return index;
    }
    CRecoveryCheck set;
    // UsePieces is asked only once the load has succeeded, and an answer that is not empty means
    // the set is refused.
    if (set.Load(indexPath) != CRecoveryCheck::LoadResult::kRead ||
        !set.UsePieces(pieces).empty()) {
        return std::nullopt;
    }
    return set.Index();
}

std::unique_ptr<CRecoveryCheck> CJoinRepair::BeforeJoin(const std::string& setLog,
                                                        const std::vector<std::string>& pieces,
                                                        unsigned threads, CRunProgress& progress,
                                                        CRecoveryReason& problem) {
    return CRecoveryCheck::CheckBeforeJoin(setLog, pieces, threads, &progress, problem);
}

std::unique_ptr<CRecoveryCheck> CJoinRepair::Verify(const std::string& indexPath,
                                                    const std::vector<std::string>& pieces,
                                                    unsigned threads, CRunProgress& progress) {
    auto set = std::make_unique<CRecoveryCheck>();
    if (set->Load(indexPath, &progress) != CRecoveryCheck::LoadResult::kRead ||
        !set->UsePieces(pieces).empty()) {
        return nullptr;
    }
    set->Verify(threads, &progress);
    // A stopped run may have verified only part of the set, so the set is dropped rather than
    // given to a repair.
    if (progress.Stopped()) return nullptr;
    return set;
}

bool CJoinRepair::Repair(CRecoveryCheck& set, unsigned threads, std::uint64_t memory,
                         std::string& error, CRunProgress& progress) {
    return set.Repair(threads, error, &progress, memory);
}
