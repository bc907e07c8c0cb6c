#pragma once

#include "platform/system_info.h"

namespace platform {

// The CPUs one run's threads share: each shape of threads (writers, hashers, readers, combiner
// stripes) takes its share from what those started before it left, so that a run keeps to the
// CPUs it may use. A phase that runs alone, after the others have ended, starts a budget anew.
class ThreadBudget {
public:
    explicit ThreadBudget(unsigned cpus = GetUsableCpuCount()) : m_nCpus(cpus), m_nLeft(cpus) {}

    // Up to want threads of what is left; at least least, for a shape that needs them to work
    // at all (or that the user asked for), even when nothing is left.
    unsigned Take(unsigned want, unsigned least = 0);
    unsigned Cpus() const { return m_nCpus; }
    unsigned Left() const { return m_nLeft; }

private:
    unsigned m_nCpus;
    unsigned m_nLeft;
};

}  // namespace platform
