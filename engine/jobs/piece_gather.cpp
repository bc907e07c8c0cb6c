/*
 * Packs small pieces end to end in one buffer and writes them out together. Read checks no room
 * itself, so Takes must have agreed to the same length first; Land empties the buffer for the next
 * batch.
 */
#include "engine/jobs/piece_gather.h"

#include <unistd.h>

#include <cerrno>

#include "platform/file.h"

using platform::Error;

bool CPieceGather::Takes(std::uint64_t length) const {
    // With 1,000,000 bytes held, 48,576 remain, so a 50,000-byte piece is refused although small.
    return Small(length) && m_nPieces < kPiecesAtMost && length <= kBuffer - m_nHeld;
}

bool CPieceGather::Read(const platform::File& piece, std::uint64_t length) {
    if (!m_buffer) m_buffer = std::make_unique<std::byte[]>(kBuffer);
    const auto size = static_cast<std::size_t>(length);
    std::size_t got = 0;
    if (piece.ReadUpTo(m_buffer.get() + m_nHeld, size, 0, got) != Error::kNone) return false;
    if (got != size) {
        // Shorter than when it was opened.
        platform::SetLastError(ENODATA);
        return false;
    }
    // Advanced only after a full read, so the next piece overwrites a failed one's bytes.
    m_nHeld += size;
    ++m_nPieces;
    return true;
}

Error CPieceGather::Land(platform::File& target) {
    while (m_nLanded < m_nHeld) {
        const ssize_t n =
            ::write(target.Descriptor(), m_buffer.get() + m_nLanded, m_nHeld - m_nLanded);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return platform::ErrorFromErrno(errno);
        if (n == 0) return platform::ErrorFromErrno(EIO);
        // Kept when a later write fails, so Held() counts only what is unwritten.
        m_nLanded += static_cast<std::size_t>(n);
    }
    m_nHeld = 0;
    m_nLanded = 0;
    m_nPieces = 0;
    return Error::kNone;
}
