#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/recovery/gf_matrix.h"
#include "engine/recovery/par2_index.h"
#include "engine/recovery/recovery_reason.h"
#include "engine/recovery/run_progress.h"

class CRegionCombiner;

// The missing input slices of a PAR2 set, from intact recovery blocks and the intact slices
// where they stand: recovery block r, less the known slices times their constants, is the sum
// of the missing ones times theirs, which the inverse of the missing ones' constants gives.
// The inverse is folded into every known slice's coefficients, so that the missing slices are
// the one sum of the recovery blocks and the known slices, each read once for a group of them.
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
    // How a repair of that many slices keeps within its memory: the slices rebuilt in one
    // pass over the set, and the input blocks its combiner holds in flight.
    struct Plan {
        std::size_t group = 1;
        std::size_t inFlight = 1;
        // The passes over the set that rebuild missing slices.
        std::size_t Passes(std::size_t missing) const { return (missing + group - 1) / group; }
    };

    // The plan whose blocks (those rebuilt, those in flight and a file's one being written)
    // fit in memory, with at least one of each when even that does not fit.
    static Plan PlanFor(std::size_t missing, std::size_t sliceSize, std::uint64_t memory);

    // missing: the input slices lost, ascending; blocks: at least as many, by exponent; files:
    // in the index's order. All are used by reference and must outlive the solver. The inverse
    // is worked out on up to threads threads. Throws std::bad_alloc.
    CSliceSolver(const CPar2Index& index, const std::vector<Source>& files,
                 const std::vector<Block>& blocks, const std::vector<std::size_t>& missing,
                 unsigned threads);
    // False when the recovery blocks' constants leave the missing slices undetermined.
    bool Determined() const { return m_inverse.Rows() == m_missing.size(); }

    // After Determined: rebuilt (of some outputs) gets slice missing[first + k] as its output
    // k, from one read of the recovery blocks and the intact slices; the coefficients are
    // worked out on up to threads threads. False when it cannot, error saying why (kStopped
    // for a stop).
    bool Solve(std::size_t first, unsigned threads, CRegionCombiner& rebuilt,
               CRunProgress& progress, CRecoveryReason& error) const;

private:
    const CPar2Index& m_index;
    const std::vector<Source>& m_files;
    const std::vector<Block>& m_blocks;
    const std::vector<std::size_t>& m_missing;
    CGfMatrix m_inverse;  // of no rows when there is none
};
