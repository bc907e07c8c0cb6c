#pragma once

#include <cstdint>
#include <string>

#include "engine/jobs/output_flush.h"
#include "engine/recovery/recovery_memory.h"

// How a join job runs and saves its log, held by the job as a value: filled once by the
// document from the profile (and again after the options sheet's OK) and by kestrup-cli from
// its arguments.
struct JoinSettings {
    // The join folder as stored: empty for the log file's own folder.
    std::string writeDir;
    COutputFlush::Mode flush = COutputFlush::Mode::kAutomatic;
    // Where the automatic flush looks for a medium that can leave the machine: the system's;
    // tests give a tree of their own.
    platform::RemovableMedia media{};
    // Whether a run first offers to rebuild pieces that are missing or not of their length
    // from recovery data beside its log file (IDP_OFFER_REPAIR). Off: the program's own join.
    // Pieces found damaged while they are joined are offered either way.
    bool offerRepair = false;
    // The most a repair of the set holds of its blocks at once (--memory); the window keeps
    // the default.
    std::uint64_t recoveryMemory = kRecoveryMemory;
};
