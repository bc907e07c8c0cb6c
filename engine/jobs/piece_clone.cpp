#include "engine/jobs/piece_clone.h"

#include "platform/file.h"
#include "platform/file_clone.h"

using platform::Error;

void CPieceClone::Decide(const platform::File& source, const std::string& folder,
                         std::uint64_t cutSize) {
    m_bShares.store(false, std::memory_order_relaxed);
    m_nBlock = CloneBlockSize(source);
    if (cutSize == 0 || m_nBlock == 0 || cutSize % m_nBlock != 0 ||
        source.GetSize(m_nSourceSize) != Error::kNone) {
        return;
    }
    // Blocks are shared only within one file system.
    if (!platform::OnFileSystemOf(source, folder.empty() ? "." : folder)) return;
    m_bShares.store(true, std::memory_order_relaxed);
}

bool CPieceClone::Fill(const platform::File& source, std::uint64_t offset, std::uint64_t length,
                       const platform::File& piece) const {
    if (!m_bShares.load(std::memory_order_relaxed)) return false;
    // Pieces of a count spread evenly need not fall on blocks; the last one ends the source.
    if (offset % m_nBlock != 0 || (length % m_nBlock != 0 && offset + length != m_nSourceSize)) {
        return false;
    }
    switch (platform::CloneRange(source, offset, length, piece, 0)) {
        case platform::CloneResult::kCloned:
            return true;
        case platform::CloneResult::kCannot:
            // Found on the first piece: the rest are written without asking again.
            m_bShares.store(false, std::memory_order_relaxed);
            return false;
        case platform::CloneResult::kRefused:
            break;
    }
    return false;
}
