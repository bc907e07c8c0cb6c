#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace test_support {

// While it lives, a write that would take a file past limit bytes stops there and the next
// fails with EFBIG: a write error that is not a full disk. SIGXFSZ is ignored meanwhile so the
// process survives it. Throws when the limit cannot be set.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit m_saved;
    void (*m_savedHandler)(int);
};

}  // namespace test_support
