#pragma once

// How a cut or join run ended; the jobs keep the last one for front ends that report it.
enum class RunEnd {
    kNone,        // not run yet
    kCompleted,   // every piece written (and a cut's log when logging is on)
    kCancelled,   // Cancel seen before a piece
    kRefused,     // No to overwriting an existing file
    kFailed,      // an error, or Cancel on a retry question
    kTerminated,  // the process was asked to terminate; the piece under way was removed
};
