#include "engine/recovery/slice_solver.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <utility>

#include "engine/recovery/for_each_index.h"
#include "engine/recovery/gf16.h"
#include "engine/recovery/region_combiner.h"
#include "engine/recovery/region_kernel.h"
#include "platform/error.h"
#include "platform/file.h"

namespace {

// The symbols of constants and coefficients a span of the folding holds: 8 MiB of them.
constexpr std::size_t kFoldSymbols = std::size_t{1} << 22;

// ForEachIndex, out of memory thrown as the solver's callers expect.
template <typename Work>
void Each(std::size_t count, unsigned threads, Work work) {
    if (!ForEachIndex(count, threads, std::move(work))) throw std::bad_alloc();
}

CGfMatrix InverseOf(const CPar2Index& index, const std::vector<CSliceSolver::Block>& blocks,
                    const std::vector<std::size_t>& missing, unsigned threads) {
    const std::vector<std::uint16_t> bases = CPar2Index::BaseConstants(index.TotalSlices());
    const std::size_t m = missing.size();
    CGfMatrix system(m, m);
    for (std::size_t r = 0; r < m; ++r) {
        for (std::size_t j = 0; j < m; ++j) {
            system.At(r, j) = CPar2Index::Coefficient(bases[missing[j]], blocks[r].exponent);
        }
    }
    std::optional<CGfMatrix> inverse = system.Inverse(threads);
    return inverse ? std::move(*inverse) : CGfMatrix(0, 0);
}

}  // namespace

CSliceSolver::Plan CSliceSolver::PlanFor(std::size_t missing, std::size_t sliceSize,
                                         std::uint64_t memory) {
    const std::uint64_t slots = memory / std::max<std::size_t>(sliceSize, 1);
    // The combiner's batches are a quarter of what it holds in flight, and each batch is a
    // pass over its outputs: fewer in flight costs memory bandwidth, more groups a read of
    // every piece each.
    const auto least = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(slots / 4, 1, CRegionCombiner::kMostInFlight));
    // One slot for the slice a rebuilt file is written through. A pass saved is worth
    // batches of four.
    if (std::uint64_t{missing} + std::min<std::size_t>(least, 16) + 1 <= slots) {
        return {std::max<std::size_t>(missing, 1),
                static_cast<std::size_t>(
                    std::min<std::uint64_t>(CRegionCombiner::kMostInFlight, slots - missing - 1))};
    }
    const std::uint64_t rest = slots > least + 1 ? slots - least - 1 : 1;
    return {
        static_cast<std::size_t>(std::min<std::uint64_t>(rest, std::max<std::size_t>(missing, 1))),
        least};
}

CSliceSolver::CSliceSolver(const CPar2Index& index, const std::vector<Source>& files,
                           const std::vector<Block>& blocks,
                           const std::vector<std::size_t>& missing, unsigned threads)
    : m_index(index),
      m_files(files),
      m_blocks(blocks),
      m_missing(missing),
      m_inverse(InverseOf(index, blocks, missing, threads)) {}

bool CSliceSolver::Solve(std::size_t first, unsigned threads, CRegionCombiner& rebuilt,
                         CRunProgress& progress, CRecoveryReason& error) const {
    const CGf16& field = CGf16::Field();
    const CRegionKernel& kernel = CRegionKernel::Best();
    const std::vector<std::uint16_t> bases = CPar2Index::BaseConstants(m_index.TotalSlices());
    const std::size_t m = m_missing.size();
    const std::size_t outputs = rebuilt.Outputs();
    const std::size_t sliceSize = static_cast<std::size_t>(m_index.m_nSliceSize);
    const auto stopped = [&] {
        if (!progress.Stopped()) return false;
        error = CRecoveryReason(CRecoveryReason::Id::kStopped);
        return true;
    };
    for (std::size_t r = 0; r < m; ++r) {
        if (stopped()) return false;
        platform::File volume;
        CRegionCombiner::Block block = rebuilt.TakeBlock();
        if (volume.OpenForRead(m_blocks[r].path) != platform::Error::kNone ||
            !volume.ReadExactly(block.get(), sliceSize, m_blocks[r].dataOffset)) {
            error = CRecoveryReason(CRecoveryReason::Id::kCannotRead, {m_blocks[r].path},
                                    platform::GetLastError() != 0 ? platform::GetLastError() : EIO);
            return false;
        }
        progress.AddBytes(sliceSize);
        std::vector<std::uint16_t> coefficients(outputs);
        for (std::size_t k = 0; k < outputs; ++k) coefficients[k] = m_inverse.At(first + k, r);
        rebuilt.Add(std::move(block), std::move(coefficients));
    }
    // The intact slices in the set's order: the file, the slice in it, its number in the set.
    struct Known {
        std::size_t file;
        std::size_t slice;
        std::size_t number;
    };
    std::vector<Known> known;
    for (std::size_t i = 0, start = 0; i < m_files.size(); start += m_files[i].good.size(), ++i) {
        for (std::size_t s = 0; s < m_files[i].good.size(); ++s) {
            if (m_files[i].good[s]) known.push_back({i, s, start + s});
        }
    }
    // Output k is the sum over r of inverse(first + k, r) times (recovery block r plus each
    // known slice times its constant in it). So the known slices' coefficients for k are the
    // row of the inverse times the constants, a row of them (one per recovery block) a region:
    // worked for a span of known slices at a time, whose constants and coefficients stay
    // within some megabytes and a thread's share within a millisecond, so that a stop is seen.
    const std::size_t span = std::clamp<std::size_t>(kFoldSymbols / (m + outputs), 16,
                                                     std::max<std::size_t>(known.size(), 16));
    std::vector<std::uint16_t> constants(m * span);
    std::vector<std::uint16_t> folded(outputs * span);
    platform::File input;
    std::size_t opened = m_files.size();
    for (std::size_t from = 0; from < known.size(); from += span) {
        if (stopped()) return false;
        const std::size_t count = std::min(span, known.size() - from);
        // The slice's constant in block r is its base to the block's exponent.
        Each(m, threads, [&](std::size_t r) {
            for (std::size_t j = 0; j < count; ++j) {
                const std::uint64_t base = field.Log(bases[known[from + j].number]);
                constants[r * span + j] = field.Exp(
                    static_cast<std::uint32_t>((base * m_blocks[r].exponent) % CGf16::kOrder));
            }
        });
        std::fill(folded.begin(), folded.end(), 0);
        Each(outputs, threads, [&](std::size_t k) {
            if (progress.Stopped()) return;
            std::vector<CRegionKernel::Factor> factors;
            std::vector<CRegionKernel::Term> terms;
            factors.reserve(m);
            terms.reserve(m);
            for (std::size_t r = 0; r < m; ++r) {
                const std::uint16_t value = m_inverse.At(first + k, r);
                if (value == 0) continue;
                factors.push_back(kernel.Prepare(value));
                terms.push_back({reinterpret_cast<const unsigned char*>(&constants[r * span]),
                                 &factors.back()});
            }
            kernel.MultiplyAccumulate(terms.data(), terms.size(),
                                      reinterpret_cast<unsigned char*>(&folded[k * span]),
                                      2 * count);
        });
        for (std::size_t j = 0; j < count; ++j) {
            const auto [i, s, number] = known[from + j];
            const Source& report = m_files[i];
            if (opened != i) {
                if (input.OpenForRead(report.path) != platform::Error::kNone) {
                    error = CRecoveryReason(CRecoveryReason::Id::kCannotRead, {report.path},
                                            platform::GetLastError());
                    return false;
                }
                opened = i;
            }
            if (stopped()) return false;
            CRegionCombiner::Block block = rebuilt.TakeBlock();
            std::size_t got = 0;
            if (input.ReadUpTo(block.get(), sliceSize, report.at[s], got) !=
                platform::Error::kNone) {
                error = CRecoveryReason(CRecoveryReason::Id::kCannotRead, {report.path},
                                        platform::GetLastError());
                return false;
            }
            progress.AddBytes(sliceSize);
            // Bytes past the slice's length in the file are the zeros of the padding.
            const auto valid = static_cast<std::size_t>(std::min<std::uint64_t>(
                sliceSize, m_index.m_files[i].length - std::uint64_t{s} * sliceSize));
            std::fill(block.get() + std::min(got, valid), block.get() + sliceSize, 0);
            std::vector<std::uint16_t> coefficients(outputs);
            for (std::size_t k = 0; k < outputs; ++k) coefficients[k] = folded[k * span + j];
            rebuilt.Add(std::move(block), std::move(coefficients));
        }
    }
    rebuilt.Finish();
    return !stopped();
}
