#pragma once

// A process-wide request to stop at once, as on SIGTERM: unlike Cancel, which finishes the
// piece under way, it stops long writes between chunks and the jobs remove the piece they
// were writing. Set from any thread (a signal handler included). Cleared only where no job can
// be running any more: the window clears it at exit, before it writes its log files back.
namespace platform {

void RequestTermination();
bool TerminationRequested();
void ClearTermination();

}  // namespace platform
