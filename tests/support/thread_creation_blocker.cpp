/*
 * Raises the default thread stack size to 2^46 bytes, 64 TiB, so that starting a thread with
 * default attributes fails for want of address space. Threads given their own stack size are not
 * affected.
 */
#include "tests/support/thread_creation_blocker.h"

#include <cstddef>
#include <stdexcept>

namespace test_support {

ThreadCreationBlocker::ThreadCreationBlocker() {
    if (pthread_getattr_default_np(&m_saved) != 0) {
        throw std::runtime_error("pthread_getattr_default_np failed");
    }
    pthread_attr_init(&m_huge);
    if (pthread_attr_setstacksize(&m_huge, std::size_t{1} << 46) != 0 ||
        pthread_setattr_default_np(&m_huge) != 0) {
        pthread_attr_destroy(&m_huge);
        pthread_attr_destroy(&m_saved);
        throw std::runtime_error("cannot set the default thread stack");
    }
}

ThreadCreationBlocker::~ThreadCreationBlocker() {
    // The saved default goes back before its attributes are destroyed.
    pthread_setattr_default_np(&m_saved);
    pthread_attr_destroy(&m_huge);
    pthread_attr_destroy(&m_saved);
}

}  // namespace test_support
