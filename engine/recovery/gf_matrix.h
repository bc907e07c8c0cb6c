#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A matrix over GF(2^16), rows one after another, with the Gaussian elimination a repair
// solves its system by.
class CGfMatrix {
public:
    CGfMatrix(std::size_t rows, std::size_t columns);

    std::size_t Rows() const { return m_nRows; }
    std::uint16_t& At(std::size_t row, std::size_t column) {
        return m_values[row * m_nColumns + column];
    }
    std::uint16_t At(std::size_t row, std::size_t column) const {
        return m_values[row * m_nColumns + column];
    }

    // The inverse of a square matrix by Gauss-Jordan elimination, the rows of each step on up
    // to threads threads; nullopt when it is singular. Throws std::bad_alloc.
    std::optional<CGfMatrix> Inverse(unsigned threads = 1) const;
    // this * other; the columns of this must be the rows of other.
    CGfMatrix operator*(const CGfMatrix& other) const;
    bool operator==(const CGfMatrix& other) const = default;

private:
    std::size_t m_nRows;
    std::size_t m_nColumns;
    std::vector<std::uint16_t> m_values;
};
