/*
 * Holds the stop request in one atomic flag that stays set until cleared, so repeated requests
 * count as one.
 */
#include "platform/termination.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> g_terminationRequested{false};

}  // namespace

void RequestTermination() {
    g_terminationRequested.store(true);
}

bool TerminationRequested() {
    return g_terminationRequested.load();
}

void ClearTermination() {
    g_terminationRequested.store(false);
}

}  // namespace platform
