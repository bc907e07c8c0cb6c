/*
 * Maps errno values to the few failures that callers tell apart, and keeps the raw value per
 * thread for messages that name the exact reason.
 */
#include "platform/error.h"

#include <cerrno>

namespace platform {
namespace {

thread_local int t_lastError = 0;

}  // namespace

Error ErrorFromErrno(int err) {
    // Stored before the switch, so an err of 0 clears the thread's earlier error too.
    t_lastError = err;
    switch (err) {
        case 0:
            return Error::kNone;
        case EEXIST:
            return Error::kAlreadyExists;
        case ENOSPC:
        case EDQUOT:
            return Error::kDiskFull;
        case EMFILE:
        case ENFILE:
            return Error::kTooManyFiles;
        case ENOMEM:
            return Error::kOutOfMemory;
        default:
            return Error::kOther;
    }
}

int GetLastError() {
    return t_lastError;
}

void SetLastError(int err) {
    t_lastError = err;
}

}  // namespace platform
