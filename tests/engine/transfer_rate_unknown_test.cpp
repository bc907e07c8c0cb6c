#include <gtest/gtest.h>

#include <chrono>

#include "engine/jobs/transfer_rate.h"

namespace {

using namespace std::chrono_literals;

// A stream's total is known only at its end: no time left is guessed, and its bytes are shown
// no more often than any run's.
TEST(TransferRateUnknownTotal, ShowsTheBytesAndRateOnly) {
    std::chrono::steady_clock::time_point now;
    CTransferRate rate([&now] { return now; });
    rate.Start();
    ASSERT_TRUE(rate.Update(0, 0));
    EXPECT_EQ(rate.Text("%1 / %2  %3  %4 left"), "0 B / ?  --  -:-- left");
    now += 2s;
    ASSERT_TRUE(rate.Update(50000000, 0));
    EXPECT_EQ(rate.Text("%1 / %2  %3  %4 left"), "50 MB / ?  25 MB/s  -:-- left");
    now += 100ms;
    EXPECT_FALSE(rate.Update(60000000, 0));
}

}  // namespace
