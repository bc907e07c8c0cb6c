#include "platform/thread_budget.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// The shapes of a run take their threads in turn from the CPUs: what one took the next cannot
// have, and a shape that needs threads to work has them even when none are left.
TEST(ThreadBudget, EachShapeTakesFromWhatTheOnesBeforeLeft) {
    struct Case {
        unsigned cpus;
        std::vector<std::pair<unsigned, unsigned>> takes;  // want, least
        std::vector<unsigned> got;
    };
    const Case cases[] = {
        // A cut with recovery data on five CPUs: the worker, four writers, the feed the rest.
        {5, {{1, 1}, {4, 4}, {5, 1}}, {1, 4, 1}},
        // On one CPU the worker writes; the feed still has its one thread.
        {1, {{1, 1}, {0, 0}, {1, 1}}, {1, 0, 1}},
        // More writers than CPUs, as the user asked: granted, and nothing is left.
        {4, {{1, 1}, {16, 16}, {2, 0}}, {1, 16, 0}},
        // A join's check on fifteen: the worker, the whole's hash, the check on the rest.
        {15, {{1, 1}, {1, 1}, {15, 0}}, {1, 1, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpus);
        platform::ThreadBudget budget(c.cpus);
        std::vector<unsigned> got;
        for (const auto& [want, least] : c.takes) got.push_back(budget.Take(want, least));
        EXPECT_EQ(got, c.got);
        EXPECT_EQ(budget.Cpus(), c.cpus);
    }
}
