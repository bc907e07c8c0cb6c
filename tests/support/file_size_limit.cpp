/*
 * Lowers the process's file size limit and restores it, keeping SIGXFSZ ignored for as long as the
 * lower limit holds.
 */
#include "tests/support/file_size_limit.h"

#include <stdexcept>

namespace test_support {

FileSizeLimit::FileSizeLimit(std::uint64_t limit) {
    if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0) throw std::runtime_error("getrlimit failed");
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lowered = m_saved;
    // Only the soft limit drops; an unprivileged process could not raise a lowered hard limit
    // again.
    lowered.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) {
        std::signal(SIGXFSZ, m_savedHandler);
        throw std::runtime_error("setrlimit failed");
    }
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_savedHandler);
}

}  // namespace test_support
