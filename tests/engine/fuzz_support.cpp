/*
 * Reports a fuzz target's failure on stderr before aborting, and picks its folder by a
 * write-access probe.
 */
#include "tests/engine/fuzz_support.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace fuzz_support {

void Fail(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what.c_str());
    std::abort();
}

// An empty string means /dev/shm is missing or not writable.
std::string FastTempRoot() {
    if (::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return {};
}

}  // namespace fuzz_support
