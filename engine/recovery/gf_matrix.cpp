#include "engine/recovery/gf_matrix.h"

#include <utility>

#include "engine/recovery/gf16.h"

CGfMatrix::CGfMatrix(std::size_t rows, std::size_t columns)
    : m_nRows(rows), m_nColumns(columns), m_values(rows * columns, 0) {}

std::optional<CGfMatrix> CGfMatrix::Inverse() const {
    if (m_nRows != m_nColumns) return std::nullopt;
    const CGf16& field = CGf16::Field();
    const std::size_t n = m_nRows;
    CGfMatrix work = *this;
    CGfMatrix inverse(n, n);
    for (std::size_t i = 0; i < n; ++i) inverse.At(i, i) = 1;
    for (std::size_t column = 0; column < n; ++column) {
        std::size_t pivot = column;
        while (pivot < n && work.At(pivot, column) == 0) ++pivot;
        if (pivot == n) return std::nullopt;
        if (pivot != column) {
            for (std::size_t k = 0; k < n; ++k) {
                std::swap(work.At(pivot, k), work.At(column, k));
                std::swap(inverse.At(pivot, k), inverse.At(column, k));
            }
        }
        const std::uint16_t scale = field.Inverse(work.At(column, column));
        for (std::size_t k = 0; k < n; ++k) {
            work.At(column, k) = field.Multiply(work.At(column, k), scale);
            inverse.At(column, k) = field.Multiply(inverse.At(column, k), scale);
        }
        for (std::size_t row = 0; row < n; ++row) {
            const std::uint16_t factor = work.At(row, column);
            if (row == column || factor == 0) continue;
            // Subtraction is addition in a field of characteristic 2.
            for (std::size_t k = 0; k < n; ++k) {
                work.At(row, k) ^= field.Multiply(factor, work.At(column, k));
                inverse.At(row, k) ^= field.Multiply(factor, inverse.At(column, k));
            }
        }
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
