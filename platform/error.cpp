#include "platform/error.h"

#include <cerrno>

namespace platform {

Error ErrorFromErrno(int err) {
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
        default:
            return Error::kOther;
    }
}

}  // namespace platform
