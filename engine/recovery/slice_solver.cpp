#include "engine/recovery/slice_solver.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "engine/recovery/gf_matrix.h"
#include "engine/recovery/region_combiner.h"
#include "platform/error.h"
#include "platform/file.h"

bool CSliceSolver::Solve(const CPar2Index& index, const std::vector<Source>& files,
                         const std::vector<Block>& blocks, const std::vector<std::size_t>& missing,
                         unsigned threads, CRegionCombiner& rebuilt, CRunProgress& progress,
                         CRecoveryReason& error) {
    const std::vector<std::uint16_t> bases = CPar2Index::BaseConstants(index.TotalSlices());
    const std::size_t m = missing.size();
    const std::size_t sliceSize = static_cast<std::size_t>(index.m_nSliceSize);
    CGfMatrix system(m, m);
    for (std::size_t r = 0; r < m; ++r) {
        for (std::size_t j = 0; j < m; ++j) {
            system.At(r, j) = CPar2Index::Coefficient(bases[missing[j]], blocks[r].exponent);
        }
    }
    const std::optional<CGfMatrix> inverse = system.Inverse();
    if (!inverse) {
        error = CRecoveryReason(CRecoveryReason::Id::kUndetermined);
        return false;
    }
    const auto stopped = [&] {
        if (!progress.Stopped()) return false;
        error = CRecoveryReason(CRecoveryReason::Id::kStopped);
        return true;
    };
    CRegionCombiner sums(m, sliceSize, threads);
    for (std::size_t r = 0; r < m; ++r) {
        if (stopped()) return false;
        platform::File volume;
        CRegionCombiner::Block block = sums.TakeBlock();
        if (volume.OpenForRead(blocks[r].path) != platform::Error::kNone ||
            !volume.ReadExactly(block.get(), sliceSize, blocks[r].dataOffset)) {
            error = CRecoveryReason(CRecoveryReason::Id::kCannotRead, {blocks[r].path},
                                    platform::GetLastError() != 0 ? platform::GetLastError() : EIO);
            return false;
        }
        progress.AddBytes(sliceSize);
        std::vector<std::uint16_t> unit(m, 0);
        unit[r] = 1;
        sums.Add(std::move(block), std::move(unit));
    }
    for (std::size_t i = 0, first = 0; i < files.size(); first += files[i].good.size(), ++i) {
        const Source& report = files[i];
        if (std::find(report.good.begin(), report.good.end(), true) == report.good.end()) continue;
        platform::File input;
        if (input.OpenForRead(report.path) != platform::Error::kNone) {
            error = CRecoveryReason(CRecoveryReason::Id::kCannotRead, {report.path},
                                    platform::GetLastError());
            return false;
        }
        for (std::size_t s = 0; s < report.good.size(); ++s) {
            if (!report.good[s]) continue;
            if (stopped()) return false;
            CRegionCombiner::Block block = sums.TakeBlock();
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
                sliceSize, index.m_files[i].length - std::uint64_t{s} * sliceSize));
            std::fill(block.get() + std::min(got, valid), block.get() + sliceSize, 0);
            std::vector<std::uint16_t> coefficients(m);
            for (std::size_t r = 0; r < m; ++r) {
                coefficients[r] = CPar2Index::Coefficient(bases[first + s], blocks[r].exponent);
            }
            sums.Add(std::move(block), std::move(coefficients));
        }
    }
    sums.Finish();
    if (stopped()) return false;
    for (std::size_t r = 0; r < m; ++r) {
        CRegionCombiner::Block block = rebuilt.TakeBlock();
        std::copy(sums.Output(r), sums.Output(r) + sliceSize, block.get());
        std::vector<std::uint16_t> coefficients(m);
        for (std::size_t j = 0; j < m; ++j) coefficients[j] = inverse->At(j, r);
        rebuilt.Add(std::move(block), std::move(coefficients));
    }
    rebuilt.Finish();
    return !stopped();
}
