#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/recovery/par2_index.h"
#include "engine/recovery/recovery_check.h"
#include "engine/recovery/run_progress.h"

// What a join asks of the recovery data beside its log: every call the join makes into
// CRecoveryCheck is here, each phase it drives counted on the run's progress.
class CJoinRepair {
public:
    // The index beside the set's log (movie.par2 for movie.kpl); empty when there is none.
    static std::string IndexFor(const std::string& setLog);
    // The index at indexPath as the check of a join goes by it: read from the index alone, or,
    // when that is damaged, from the copies in its volumes. nullopt when neither can be read
    // or it is not the set of these pieces (their file names).
    static std::optional<CPar2Index> ReadIndex(const std::string& indexPath,
                                               const std::vector<std::string>& pieces);
    // Before the join: the set of the index beside setLog, verified, when a piece is missing or
    // not of its length; nullptr when there is nothing to offer (problem says why when the
    // recovery data is there but not used).
    static std::unique_ptr<CRecoveryCheck> BeforeJoin(const std::string& setLog,
                                                      const std::vector<std::string>& pieces,
                                                      unsigned threads, CRunProgress& progress,
                                                      CRecoveryReason& problem);
    // After the join found pieces damaged: the set of the index at indexPath, loaded, checked
    // against the pieces and verified; nullptr when it cannot be read, is not theirs, or
    // progress was stopped.
    static std::unique_ptr<CRecoveryCheck> Verify(const std::string& indexPath,
                                                  const std::vector<std::string>& pieces,
                                                  unsigned threads, CRunProgress& progress);
    // Rebuilds what Verify found missing or damaged, holding no more than memory of blocks at
    // once; false, with error saying why, when the set is not whole afterwards.
    static bool Repair(CRecoveryCheck& set, unsigned threads, std::uint64_t memory,
                       std::string& error, CRunProgress& progress);
};
