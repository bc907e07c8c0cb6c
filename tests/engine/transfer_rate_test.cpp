#include "engine/jobs/transfer_rate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(TransferRate, SizesAndTimesAreShownAsFileManagersShowThem) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } sizes[] = {
        {0, "0 B"},
        {999, "999 B"},
        {1000, "1.0 KB"},
        {1500, "1.5 KB"},
        {9949, "9.9 KB"},
        {9950, "10 KB"},
        {612000000, "612 MB"},
        {999499, "999 KB"},
        {999500, "1.0 MB"},
        {2000000000, "2.0 GB"},
        {18446744073709551615u, "18 EB"},
    };
    for (const auto& c : sizes) EXPECT_EQ(CTransferRate::FormatBytes(c.bytes), c.text) << c.bytes;
    const struct {
        std::chrono::seconds duration;
        const char* text;
    } times[] = {{0s, "0:00"}, {7s, "0:07"}, {754s, "12:34"}, {3723s, "1:02:03"}, {-5s, "0:00"}};
    for (const auto& c : times) EXPECT_EQ(CTransferRate::FormatDuration(c.duration), c.text);
}

// On a scripted clock: the rate is the average since the start, the time left is rounded up,
// new figures come at most every quarter of a second, and the last bytes always show.
TEST(TransferRate, FiguresFollowAScriptedClock) {
    std::chrono::steady_clock::time_point now;
    CTransferRate rate([&now] { return now; });
    constexpr const char* kFormat = "%1 / %2 ・ %3 ・ 残り %4";
    constexpr std::uint64_t kTotal = 2000000000;
    rate.Start();
    ASSERT_TRUE(rate.Update(0, kTotal));
    EXPECT_EQ(rate.Text(kFormat), "0 B / 2.0 GB ・ -- ・ 残り -:--");
    now += 100ms;
    EXPECT_FALSE(rate.Update(10000000, kTotal));
    EXPECT_EQ(rate.Text(kFormat), "0 B / 2.0 GB ・ -- ・ 残り -:--");
    now += 3200ms;
    ASSERT_TRUE(rate.Update(612000000, kTotal));
    EXPECT_EQ(rate.Text(kFormat), "612 MB / 2.0 GB ・ 185 MB/s ・ 残り 0:08");
    now += 10ms;
    ASSERT_TRUE(rate.Update(kTotal, kTotal));
    EXPECT_EQ(rate.Text("%1 / %2  %3  %4 left"), "2.0 GB / 2.0 GB  604 MB/s  0:00 left");
    // More than was counted at the start: the total grows with it.
    now += 1s;
    ASSERT_TRUE(rate.Update(kTotal + 500000000, kTotal));
    EXPECT_EQ(rate.Text("%1 / %2"), "2.5 GB / 2.5 GB");
}

}  // namespace
