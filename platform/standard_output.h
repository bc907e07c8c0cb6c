#pragma once

namespace platform {

// Called as a program ends: flushes and closes standard output, as GNU's close_stdout does, so
// that output lost on a full disk or a broken pipe is an error rather than a silent success.
// Returns status, or 1 after "program: write error: ..." on standard error when the output
// failed. A standard output closed before the start and never written to is no error.
int CloseStandardOutput(const char* program, int status);

}  // namespace platform
