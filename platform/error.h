#pragma once

// What the engine needs to know about a failed file or folder call.
namespace platform {

enum class Error {
    kNone,
    // A folder to create, or a file to create exclusively, is already there.
    kAlreadyExists,
    // ENOSPC or EDQUOT: the user may make room (or change the disk) and try again.
    kDiskFull,
    // A termination of the process was requested while the call was under way.
    kTerminated,
    // EMFILE or ENFILE: the process (or the system) has as many files open as it may.
    kTooManyFiles,
    kOther,
};

Error ErrorFromErrno(int err);

}  // namespace platform
