#pragma once

#include <pthread.h>

namespace test_support {

// While it lives, creating a thread with the default attributes fails with EAGAIN: the
// default stack becomes 64 TiB, which no system grants. Throws when it cannot be set.
class ThreadCreationBlocker {
public:
    ThreadCreationBlocker();
    ~ThreadCreationBlocker();
    ThreadCreationBlocker(const ThreadCreationBlocker&) = delete;
    ThreadCreationBlocker& operator=(const ThreadCreationBlocker&) = delete;

private:
    pthread_attr_t m_saved;
    pthread_attr_t m_huge;
};

}  // namespace test_support
