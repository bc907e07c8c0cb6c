#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/recovery/par2_index.h"
#include "engine/recovery/recovery_reason.h"
#include "engine/recovery/run_progress.h"

class CRegionCombiner;

// The missing input slices of a PAR2 set, from intact recovery blocks and the intact slices
// where they stand: recovery block r, less the known slices times their constants, is the sum
// of the missing ones times theirs, which the inverse of the missing ones' constants gives.
class CSliceSolver {
public:
    // An intact recovery block: its data in a volume.
    struct Block {
        std::string path;
        std::uint64_t dataOffset = 0;
        std::uint32_t exponent = 0;
    };
    // A file of the set where it stands, which of its slices are intact and where each
    // intact one starts in it (its own place, or where shifted bytes moved it).
    struct Source {
        std::string path;
        std::vector<bool> good;
        std::vector<std::uint64_t> at;
    };

    // missing: the input slices lost, ascending; blocks: at least as many, by exponent; files:
    // in the index's order. rebuilt (of missing.size() outputs) gets slice missing[k] as its
    // output k. False when it cannot, error saying why (kStopped for a stop).
    static bool Solve(const CPar2Index& index, const std::vector<Source>& files,
                      const std::vector<Block>& blocks, const std::vector<std::size_t>& missing,
                      unsigned threads, CRegionCombiner& rebuilt, CRunProgress& progress,
                      CRecoveryReason& error);
};
