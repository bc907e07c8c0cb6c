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
    FileMapping(FileMapping&& other) noexcept;
    FileMapping& operator=(FileMapping&& other) noexcept;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // An empty file cannot be mapped (kOther), nor can anything but a regular file.
    Error Map(const File& file);
    void Unmap();

    // Maps in the pages of [offset, offset + size) at once, so that a write straight from the
    // mapping does not stop at each page fault. A hint only: a failure changes nothing.
    void Prefault(std::uint64_t offset, std::uint64_t size) const;

    bool IsMapped() const { return m_data != nullptr; }
    const std::byte* Data() const { return m_data; }
    std::uint64_t Size() const { return m_size; }

private:
    const std::byte* m_data = nullptr;
    std::uint64_t m_size = 0;
};

}  // namespace platform
