#include "engine/recovery/gf_matrix.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/recovery/gf16.h"
#include "engine/recovery/region_kernel.h"

namespace {

// The rows a thread takes at a time in a step of the elimination.
constexpr std::size_t kRowsTaken = 8;
// Fewer rows a thread than this and the steps' meeting costs more than it saves.
constexpr std::size_t kRowsPerThread = 64;

const unsigned char* Bytes(const std::uint16_t* words) {
    return reinterpret_cast<const unsigned char*>(words);
}
unsigned char* Bytes(std::uint16_t* words) {
    return reinterpret_cast<unsigned char*>(words);
}

}  // namespace

CGfMatrix::CGfMatrix(std::size_t rows, std::size_t columns)
    : m_nRows(rows), m_nColumns(columns), m_values(rows * columns, 0) {}

std::optional<CGfMatrix> CGfMatrix::Inverse(unsigned threads) const {
    if (m_nRows != m_nColumns) return std::nullopt;
    const CGf16& field = CGf16::Field();
    const CRegionKernel& kernel = CRegionKernel::Best();
    const std::size_t n = m_nRows;
    const std::size_t width = 2 * n;
    // Each row beside its row of the identity, so that a row operation is one region.
    std::vector<std::uint16_t> rows(n * width, 0);
    for (std::size_t i = 0; i < n; ++i) {
        std::copy_n(m_values.begin() + static_cast<std::ptrdiff_t>(i * n), n,
                    rows.begin() + static_cast<std::ptrdiff_t>(i * width));
        rows[i * width + n + i] = 1;
    }
    std::size_t column = 0;
    bool begun = false;
    bool over = n == 0;
    bool singular = false;
    std::atomic<std::size_t> next{0};
    // Between steps, on one thread: the next column's pivot row in place and scaled to 1.
    const auto pivot = [&]() noexcept {
        if (std::exchange(begun, true)) ++column;
        if (column == n) {
            over = true;
            return;
        }
        std::size_t row = column;
        while (row < n && rows[row * width + column] == 0) ++row;
        if (row == n) {
            over = singular = true;
            return;
        }
        std::uint16_t* const target = rows.data() + column * width;
        if (row != column) std::swap_ranges(target, target + width, rows.data() + row * width);
        // Left of the pivot the row is zero already.
        const std::uint16_t scale = field.Inverse(target[column]);
        for (std::size_t k = column; k < width; ++k) target[k] = field.Multiply(target[k], scale);
        next = 0;
    };
    const std::size_t workers =
        std::clamp<std::size_t>(n / kRowsPerThread, 1, std::max(threads, 1U));
    std::barrier step(static_cast<std::ptrdiff_t>(workers), pivot);
    const auto eliminate = [&] {
        // The barrier's completion (pivot) sets over between steps, where every thread waits.
        for (;;) {
            step.arrive_and_wait();
            if (over) return;
            const std::uint16_t* const source = rows.data() + column * width + column;
            for (std::size_t from = next.fetch_add(kRowsTaken); from < n;
                 from = next.fetch_add(kRowsTaken)) {
                for (std::size_t row = from; row < std::min(from + kRowsTaken, n); ++row) {
                    std::uint16_t* const target = rows.data() + row * width + column;
                    if (row == column || *target == 0) continue;
                    // Subtraction is addition in a field of characteristic 2.
                    const CRegionKernel::Factor factor = kernel.Prepare(*target);
                    const CRegionKernel::Term term{Bytes(source), &factor};
                    kernel.MultiplyAccumulate(&term, 1, Bytes(target), 2 * (width - column));
                }
            }
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < workers; ++t) {
        try {
            pool.emplace_back(eliminate);
        } catch (const std::system_error&) {
            // One thread fewer meets at every step.
            step.arrive_and_drop();
        }
    }
    eliminate();
    for (std::thread& thread : pool) thread.join();
    if (singular) return std::nullopt;
    CGfMatrix inverse(n, n);
    for (std::size_t i = 0; i < n; ++i) {
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(i * width + n), n,
                    inverse.m_values.begin() + static_cast<std::ptrdiff_t>(i * n));
    }
    return inverse;
}

CGfMatrix CGfMatrix::operator*(const CGfMatrix& other) const {
    const CGf16& field = CGf16::Field();
    CGfMatrix product(m_nRows, other.m_nColumns);
    for (std::size_t row = 0; row < m_nRows; ++row) {
        for (std::size_t k = 0; k < m_nColumns; ++k) {
            const std::uint16_t value = At(row, k);
            if (value == 0) continue;
            for (std::size_t column = 0; column < other.m_nColumns; ++column) {
                product.At(row, column) ^= field.Multiply(value, other.At(k, column));
            }
        }
    }
    return product;
}
