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
    // ENOMEM: no memory (or address space) for what was asked, as a mapping.
    kOutOfMemory,
    kOther,
};

// Also keeps err as this thread's last error.
Error ErrorFromErrno(int err);

// The system's reason (an errno value) for this thread's last failed call, as ErrorFromErrno
// kept it: what a message names after the file ("No such file or directory"). 0 for none.
int GetLastError();
void SetLastError(int err);

}  // namespace platform
