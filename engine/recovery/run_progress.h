#pragma once

#include <cstdint>

#include "platform/termination.h"

// What a long phase of a run (finishing recovery data, checking a set, rebuilding pieces)
// tells of itself, and how it learns that it is to stop. Any thread may call it. This base
// shows nothing and stops only on termination: tests, the fuzzers and callers without a
// dialog use it as it is.
class CRunProgress {
public:
    enum class Phase {
        kPieces,      // the pieces of a cut or a join, step by step
        kFinishing,   // the recovery blocks, after a cut's last piece
        kChecking,    // a set's pieces against its recovery data
        kRebuilding,  // lost pieces from the recovery blocks
    };

    virtual ~CRunProgress() = default;

    // A phase of total bytes begins (0: not known); its bytes done count from 0 again.
    virtual void BeginPhase(Phase phase, std::uint64_t total) {
        static_cast<void>(phase);
        static_cast<void>(total);
    }
    virtual void AddBytes(std::uint64_t bytes) { static_cast<void>(bytes); }
    // Cancel, Ctrl+C or termination came: the phase ends as soon as it can, leaving nothing
    // half written under a final name.
    virtual bool Stopped() const { return platform::TerminationRequested(); }
};
