#pragma once

// A process-wide request to stop at once, as on SIGTERM: unlike Cancel, which finishes the
// piece under way, it stops long writes between chunks and the jobs remove the piece they
// were writing. Set from any thread; never cleared.
namespace platform {

void RequestTermination();
bool TerminationRequested();

}  // namespace platform
