#include "platform/file_mapping.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/file.h"

namespace platform {

FileMapping::~FileMapping() {
    Unmap();
}

Error FileMapping::Map(const File& file) {
    Unmap();
    struct stat st;
    if (::fstat(file.Descriptor(), &st) != 0) return ErrorFromErrno(errno);
    // An empty file has no bytes to map; a device or a pipe has no end.
    if (!S_ISREG(st.st_mode)) return ErrorFromErrno(ENODEV);
    if (st.st_size <= 0) return ErrorFromErrno(ENODATA);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, file.Descriptor(), 0);
    if (data == MAP_FAILED) return ErrorFromErrno(errno);
    m_data = static_cast<const std::byte*>(data);
    m_size = size;
    return Error::kNone;
}

Error FileMapping::WriteRange(File& file, std::uint64_t offset, std::uint64_t size) const {
    // A few writers with a window each stay far below 100 MiB resident; larger windows
    // measured no faster.
    constexpr std::uint64_t kWindow = std::uint64_t{8} << 20;
    constexpr std::uint64_t kPrefaultAtLeast = std::uint64_t{64} << 10;
    const bool drop = size >= (std::uint64_t{2} << 20);
    while (size > 0) {
        const std::uint64_t length = std::min(size, kWindow);
        // A few pages fault in as cheaply as the call that would map them in first.
        if (length >= kPrefaultAtLeast) Prefault(offset, length);
        const Error error = file.WriteAll(m_data + offset, static_cast<std::size_t>(length));
        if (drop) Release(offset, length);
        if (error != Error::kNone) return error;
        offset += length;
        size -= length;
    }
    return Error::kNone;
}

void FileMapping::Prefault(std::uint64_t offset, std::uint64_t size) const {
    if (m_data == nullptr || offset >= m_size || size == 0) return;
    static const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t begin = offset / page * page;
    const std::uint64_t end = std::min(m_size, offset + std::min(size, m_size - offset));
    // Measured on a cached 2 GiB file: writing it in pieces from a mapping not faulted in took
    // up to 2.5 times as long, each copy inside write() falling short at an unmapped page.
    ::madvise(const_cast<std::byte*>(m_data) + begin, end - begin, MADV_POPULATE_READ);
}

void FileMapping::Release(std::uint64_t offset, std::uint64_t size) const {
    static const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t begin = offset / page * page;
    const std::uint64_t end = std::min(m_size, (offset + size + page - 1) / page * page);
    ::madvise(const_cast<std::byte*>(m_data) + begin, end - begin, MADV_DONTNEED);
}

void FileMapping::Unmap() {
    if (m_data != nullptr) {
        ::munmap(const_cast<std::byte*>(m_data), m_size);
        m_data = nullptr;
        m_size = 0;
    }
}

}  // namespace platform
