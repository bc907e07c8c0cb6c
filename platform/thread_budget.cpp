/*
 * Grants thread counts out of one shared remainder that does not drop below zero.
 */
#include "platform/thread_budget.h"

#include <algorithm>

namespace platform {

unsigned ThreadBudget::Take(unsigned want, unsigned least) {
    // With 1 left, Take(4, 2) grants 2 and leaves 0.
    const unsigned taken = std::max(std::min(want, m_nLeft), std::min(want, least));
    m_nLeft -= std::min(taken, m_nLeft);
    return taken;
}

}  // namespace platform
