#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/error.h"

namespace platform {

class File;

// A read-only mapping of a whole file, unmapped with the object. It outlives the descriptor it
// was made from.
class FileMapping {
public:
    FileMapping() = default;
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // An empty file cannot be mapped (kOther), nor can anything but a regular file.
    Error Map(const File& file);
    void Unmap();

    // Writes [offset, offset + size) of the mapping to file (whose WriteAll loops over short
    // writes), a window at a time, each mapped in before its write. A range of 2 MiB or more
    // also drops each window from the process after its write, so the resident size stays
    // flat for any size (the page cache keeps the pages); a shorter one is left for the owner
    // to drop with Release over many ranges at once, since every drop interrupts each core the
    // process's threads run on. Threads may write ranges of one mapping at once.
    Error WriteRange(File& file, std::uint64_t offset, std::uint64_t size) const;
    // Drops the pages of [offset, offset + size), rounded out to whole pages, from the process
    // (not from the page cache). Safe while other threads write neighbouring ranges: a page
    // they still need is faulted in again from the page cache.
    void Release(std::uint64_t offset, std::uint64_t size) const;

    bool IsMapped() const { return m_data != nullptr; }
    const std::byte* Data() const { return m_data; }
    std::uint64_t Size() const { return m_size; }

private:
    // Maps in the pages of [offset, offset + size) at once, so that a write straight from the
    // mapping does not stop at each page fault. A hint only: a failure changes nothing.
    void Prefault(std::uint64_t offset, std::uint64_t size) const;
    const std::byte* m_data = nullptr;
    std::uint64_t m_size = 0;
};

}  // namespace platform
