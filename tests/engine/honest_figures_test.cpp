#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/jobs/progress_dlg.h"
#include "engine/jobs/transfer_rate.h"
#include "platform/headless_modal_host.h"
#include "platform/modal_host.h"
#include "platform/prompt.h"
#include "res/resource.h"

namespace {

using namespace std::chrono_literals;
constexpr const char* kFormat = "%1 / %2 ・ %3 ・ 残り %4";
constexpr std::uint64_t kMB = 1000000;

// 100 MB in 10 s, a question open for 15 s, then 20 MB in 1 s: the open question neither
// lowers the rate while it stands nor after, and the rate after it is the new window's.
TEST(HonestFigures, AQuestionStopsTheClockAndRestartsTheWindow) {
    std::chrono::steady_clock::time_point now;
    CTransferRate rate([&now] { return now; });
    rate.Start();
    now += 10s;
    ASSERT_TRUE(rate.Update(100 * kMB, 1000 * kMB));
    EXPECT_EQ(rate.Text(kFormat), "100 MB / 1.0 GB ・ 10 MB/s ・ 残り 1:30");
    rate.Pause();
    now += 15s;
    ASSERT_TRUE(rate.Update(100 * kMB, 1000 * kMB));
    EXPECT_EQ(rate.Text(kFormat), "100 MB / 1.0 GB ・ 10 MB/s ・ 残り 1:30");
    rate.Resume(now, 100 * kMB);
    // Too soon after the answer to say: the rate from before stands.
    now += 100ms;
    rate.UpdateNow(102 * kMB, 1000 * kMB);
    EXPECT_EQ(rate.Text(kFormat), "102 MB / 1.0 GB ・ 10 MB/s ・ 残り 1:30");
    now += 900ms;
    rate.UpdateNow(120 * kMB, 1000 * kMB);
    EXPECT_EQ(rate.Text(kFormat), "120 MB / 1.0 GB ・ 20 MB/s ・ 残り 0:44");
    // A new start forgets the question.
    rate.Start();
    now += 2s;
    rate.UpdateNow(10 * kMB, 1000 * kMB);
    EXPECT_EQ(rate.Text("%3"), "5.0 MB/s");
}

// The dialog hears of its worker's questions: four pieces of 1 MB a second each, the overwrite
// question open for 15 s after the second. The figures at the end count the copying only.
TEST(HonestFigures, TheDialogsRateLeavesOutAQuestionsTime) {
    std::atomic<std::int64_t> ms{0};
    const auto at = [&ms] {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms.load()));
    };
    platform::SetPromptHandler([&ms](platform::StringId, platform::PromptStyle, std::string_view,
                                     const platform::PromptSubject&) {
        ms += 15000;
        return platform::kAnswerYes;
    });
    std::string figures;
    CHeadlessModalHost host;
    host.SetObserver([&figures](CHeadlessWindow& window, CModalDialog&, unsigned id) {
        if (id == ID_PROGRESS_STEP) figures = window.GetItemText(IDC_PROGRESS_FIGURES);
    });
    platform::SetModalHost(&host);
    CProgressDlg dlg;
    dlg.m_rate = CTransferRate(at);
    dlg.SetTotalBytes(4 * kMB);
    const int result = dlg.RunWorker(4, 1, "joining", IDS_JOINING_TEXT, [&dlg, &ms] {
        for (int piece = 0; piece < 4; ++piece) {
            if (piece == 2) platform::MessageBox(IDP_CANNOT_OPEN, MB_YESNO);
            dlg.AddBytes(kMB);
            ms += 1000;
            dlg.PostCommand(ID_PROGRESS_STEP);
        }
        dlg.PostCommand(IDOK);
        return 0u;
    });
    platform::SetModalHost(nullptr);
    platform::SetPromptHandler({});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(figures, "4.0 MB / 4.0 MB ・ 1.0 MB/s ・ 残り 0:00");
}

}  // namespace
