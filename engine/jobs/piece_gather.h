#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/error.h"

namespace platform {
class File;
}

// Small pieces of a join read one after another into one buffer and written to the target
// together: one write for many pieces in place of a copy call each. 16384 pieces of 4 KiB
// (open, read, close each, a write per 64) took 63 ms in a C loop here, against 110 ms with a
// copy_file_range a piece, which on a file system that cannot share moves the bytes through a
// pipe inside the kernel.
class CPieceGather {
public:
    CPieceGather() = default;
    CPieceGather(const CPieceGather&) = delete;
    CPieceGather& operator=(const CPieceGather&) = delete;

    // Whether a piece of length bytes is gathered rather than copied on its own.
    static bool Small(std::uint64_t length) { return length <= kPieceAtMost; }
    // Whether a small piece of length bytes fits beside what is held.
    bool Takes(std::uint64_t length) const;
    // Reads the piece's length bytes from its start; false when it gave fewer (the thread's
    // last error says why, ENODATA at its end), nothing then being held of it.
    bool Read(const platform::File& piece, std::uint64_t length);
    bool Empty() const { return Held() == 0; }
    // The bytes read and not yet in the target.
    std::uint64_t Held() const { return m_nHeld - m_nLanded; }
    // Writes what it holds at target's position, whole even while a termination is asked for
    // (the pieces in it are then joined); empty after unless it failed, when Held() is what did
    // not reach the target.
    platform::Error Land(platform::File& target);

private:
    // Larger pieces are copied on their own, where reading them costs as much as the call.
    static constexpr std::uint64_t kPieceAtMost = std::uint64_t{64} << 10;
    static constexpr std::size_t kBuffer = std::size_t{1} << 20;
    // A write per this many pieces measured no slower than per megabyte.
    static constexpr std::size_t kPiecesAtMost = 64;

    std::unique_ptr<std::byte[]> m_buffer;
    std::size_t m_nHeld = 0;
    std::size_t m_nLanded = 0;
    std::size_t m_nPieces = 0;
};
