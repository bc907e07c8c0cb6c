#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace platform {
class File;
}

// A cut's pieces made by sharing the source's blocks (platform/file_clone.h), where the pieces'
// folder is on the source's file system, that file system can share, and the pieces start on
// its blocks: nothing is copied, and the source and its pieces take the room once.
class CPieceClone {
public:
    // Decided once a run, before its first piece: cutSize 0 (a text cut, whose pieces end
    // after a line feed anywhere) never shares.
    void Decide(const platform::File& source, const std::string& folder, std::uint64_t cutSize);

    // Makes piece, new and empty, hold source's length bytes from offset; false where they
    // must be written (nothing changed). Called by any writer at once.
    bool Fill(const platform::File& source, std::uint64_t offset, std::uint64_t length,
              const platform::File& piece) const;

private:
    std::uint64_t m_nBlock = 0;
    std::uint64_t m_nSourceSize = 0;
    mutable std::atomic<bool> m_bShares{false};
};
