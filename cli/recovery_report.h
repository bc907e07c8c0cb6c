#pragma once

#include <functional>
#include <string>

#include "engine/recovery/recovery_check.h"

class CTerminalSession;

// How verify, repair and join tell a recovery set's state on the terminal.
namespace recovery_report {

// "movie.avi (24 pieces): 2 damaged, repairable with 3 of 12 recovery blocks", or what is
// intact, or how many more blocks a repair needs.
std::string Summary(const std::string& whole, const CRecoveryCheck::Report& report);

// One line per missing or damaged piece, on standard output.
void PrintProblems(const CRecoveryCheck::Report& report);

// What a load of the set of the index at indexPath came to, said on standard error when it
// is not to be used (refused: UsePieces' answer, said by check's Problem() in this process's
// language); then the files read only in part. True when the set is to be used.
bool SayLoaded(CRecoveryCheck::LoadResult loaded, const std::string& indexPath,
               const CRecoveryCheck& check, const std::string& refused);

// Runs work behind the progress dialog: its phases drawn on the terminal of the session that
// is installed, Ctrl+C and SIGTERM as its stop. False when it ran out of memory (said so) or
// no thread could run it.
bool RunInPhases(const std::function<void(CRunProgress&)>& work);

// What a stopped check or repair says.
void SayStopped();

// The threads a verify or repair uses: every CPU this process may run on.
unsigned Threads();

}  // namespace recovery_report
