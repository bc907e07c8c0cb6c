#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/error.h"

namespace platform {

// An open file descriptor, closed with the object.
class File {
public:
    // Device and inode: tells whether two paths (links included) name the same file.
    struct Id {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const Id&) const = default;
    };

    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file for reading. Others may still read it. A folder is refused.
    Error OpenForRead(const std::string& path);
    // Opens path for writing, creating it when missing, without touching its content; existed
    // tells whether it was already there. Links are followed.
    Error OpenAlways(const std::string& path, bool& existed);

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }

    Error GetSize(std::uint64_t& size) const;
    Error GetId(Id& id) const;
    // Discards the content. Devices and pipes have none to discard, as with O_TRUNC.
    Error Truncate();
    // Writes every byte, looping over short writes.
    Error WriteAll(const void* data, std::size_t size);
    // Reads up to size bytes; read is 0 at the end of the file.
    Error Read(void* buffer, std::size_t size, std::size_t& read);
    void Close();

private:
    int m_fd = -1;
};

}  // namespace platform
