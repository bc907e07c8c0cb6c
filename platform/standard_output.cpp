#include "platform/standard_output.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

int CloseStandardOutput(const char* program, int status) {
    const bool bPending = __fpending(stdout) != 0;
    const bool bFailedBefore = std::ferror(stdout) != 0;
    errno = 0;
    const bool bCloseFailed = std::fclose(stdout) != 0;
    const int error = errno;
    if (!bFailedBefore && !(bCloseFailed && (bPending || error != EBADF))) return status;
    // An earlier failed write leaves no errno behind once its buffer is gone.
    if (bCloseFailed && error != 0) {
        std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(error));
    } else {
        std::fprintf(stderr, "%s: write error\n", program);
    }
    return 1;
}

}  // namespace platform
