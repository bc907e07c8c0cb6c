/*
 * Runs the progress dialog without a screen, on a headless host whose observer records what the
 * window shows as commands arrive. A worker thread created suspended posts steps, phases or bytes
 * to the dialog and ends with IDOK, which closes it; DoModal sets the worker going and returns
 * once that command is handled. The tests follow the bar's percentage, the text and caption, a
 * cancel that waits for the worker, and a dialog used again. Each run needs a new worker, because
 * the dialog drops the old one when it ends.
 */
#include "engine/jobs/progress_dlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/headless_modal_host.h"
#include "platform/modal_host.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

// Runs dlg with a worker that posts steps steps, then IDOK; returns the bar positions seen.
class ProgressDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The observer sees the window after the dialog has handled the command, so the first step
        // already shows its new position. Range, caption and text are read at IDOK, while the
        // window is still there.
        m_host.SetObserver([this](CHeadlessWindow& window, CModalDialog&, unsigned id) {
            if (id == ID_PROGRESS_STEP) m_positions.push_back(window.GetProgressPos(IDC_PROGRESS));
            if (id == IDOK) {
                m_range = window.GetProgressRange(IDC_PROGRESS);
                m_caption = window.GetCaption();
                m_text = window.GetItemText(IDC_PROGRESS_TEXT);
            }
        });
        platform::SetModalHost(&m_host);
    }
    // The host is a member of the fixture, so it is withdrawn before the fixture is destroyed.
    void TearDown() override { platform::SetModalHost(nullptr); }

    std::vector<int> Run(std::int64_t upper, std::int64_t step, int steps) {
        m_positions.clear();
        m_dlg.m_nLower = 0;
        m_dlg.m_nUpper = upper;
        m_dlg.m_nStep = step;
        // Nothing here resumes the worker; DoModal does, so no command is posted before the dialog
        // is ready for it.
        m_dlg.m_pThread = platform::WorkerThread::CreateSuspended([this, steps] {
            for (int i = 0; i < steps; ++i) m_dlg.PostCommand(ID_PROGRESS_STEP);
            m_dlg.PostCommand(IDOK);
            return 1u;
        });
        EXPECT_EQ(m_dlg.DoModal(), IDOK);
        EXPECT_EQ(m_dlg.m_pThread, nullptr);
        return m_positions;
    }

    CHeadlessModalHost m_host;
    CProgressDlg m_dlg;
    std::vector<int> m_positions;
    std::pair<int, int> m_range;
    std::string m_caption;
    std::string m_text;
};

}  // namespace

TEST_F(ProgressDlgTest, StepsAdvanceTheBarInPercent) {
    // A step is worth step * 100 / upper percent: 100 of 250 gives 40. The last, shorter piece
    // counts as a full step, so the third one reaches 120 although the range ends at 100. In the
    // last case the step is far beyond an int, and the position stops at 2147483647.
    const struct {
        const char* label;
        std::int64_t upper;
        std::int64_t step;
        int steps;
        double dStep;
        std::vector<int> positions;
    } cases[] = {
        {"cut of 250 bytes by 100", 250, 100, 3, 40.0, {40, 80, 120}},
        {"join of four pieces", 4, 1, 4, 25.0, {25, 50, 75, 100}},
        // Beyond 32 bits: 8 GiB in pieces of 2 GiB.
        {"cut of 8 GiB by 2 GiB",
         std::int64_t{8} << 30,
         std::int64_t{2} << 30,
         4,
         25.0,
         {25, 50, 75, 100}},
        {"one step far beyond the whole", 1, 0xFFFFFFFF, 1, 429496729500.0, {2147483647}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Run(c.upper, c.step, c.steps), c.positions);
        EXPECT_DOUBLE_EQ(m_dlg.m_dStep, c.dStep);
        EXPECT_EQ(m_range, std::make_pair(0, 100));
    }
}

TEST_F(ProgressDlgTest, ShowsItsTextAndCaption) {
    m_dlg.m_strText = res::FormatString(IDS_CUTTING_TEXT, "/d/movie.avi");
    m_dlg.SetCaption(IDS_CUTTING_CAPTION);
    // No steps are needed: the IDOK that ends the run is where the observer reads the caption and
    // text.
    Run(250, 100, 0);
    EXPECT_EQ(m_caption, "ファイルを分割中");
    EXPECT_EQ(m_text, "\"/d/movie.avi\"を分割中...");
}

TEST_F(ProgressDlgTest, NoSpanNoStepStillCloses) {
    // An empty span must give a step of 0 instead of a division by zero, and the worker's IDOK
    // still closes the dialog.
    EXPECT_EQ(Run(0, 1, 0), std::vector<int>{});
    EXPECT_EQ(m_dlg.m_dStep, 0.0);
}

TEST_F(ProgressDlgTest, CancelStaysUpUntilTheWorkerEndsAndTheNextRunStartsClean) {
    // Cancel after the first step; the worker finishes its "piece" and only then posts IDOK.
    m_host.SetObserver([this](CHeadlessWindow& window, CModalDialog& dialog, unsigned id) {
        if (id == ID_PROGRESS_STEP) {
            m_positions.push_back(window.GetProgressPos(IDC_PROGRESS));
            // Cancelling from inside the observer only raises the abort flag. The dialog goes on
            // handling commands, which is why the second step still moves the bar to 80.
            if (m_positions.size() == 1) dialog.OnCommand(IDCANCEL);
        }
    });
    // Starts as true so that the check below fails if the worker never ran.
    bool abortedAtStart = true;
    m_dlg.m_nUpper = 250;
    m_dlg.m_nStep = 100;
    m_dlg.m_pThread = platform::WorkerThread::CreateSuspended([&] {
        abortedAtStart = m_dlg.IsAborted();
        m_dlg.PostCommand(ID_PROGRESS_STEP);
        while (!m_dlg.IsAborted()) std::this_thread::yield();
        m_dlg.PostCommand(ID_PROGRESS_STEP);
        m_dlg.PostCommand(IDOK);
        // The worker's own return value is 0, yet DoModal gives IDOK: the result comes from the
        // command posted.
        return 0u;
    });
    EXPECT_EQ(m_dlg.DoModal(), IDOK);
    EXPECT_FALSE(abortedAtStart);
    EXPECT_EQ(m_positions, (std::vector<int>{40, 80}));
    EXPECT_TRUE(m_dlg.IsAborted());

    // The same dialog again: the flag and the bar are reset before the worker runs.
    m_positions.clear();
    m_dlg.m_pThread = platform::WorkerThread::CreateSuspended([&] {
        abortedAtStart = m_dlg.IsAborted();
        m_dlg.PostCommand(IDOK);
        return 0u;
    });
    // A stale position as an earlier run could leave it. With no steps in this run, only a reset
    // by DoModal can bring it to 0, and the abort flag still set from the cancel must be cleared
    // before the worker reads it.
    m_dlg.m_dPos = 500.0;
    EXPECT_EQ(m_dlg.DoModal(), IDOK);
    EXPECT_FALSE(abortedAtStart);
    EXPECT_EQ(m_dlg.m_dPos, 0.0);
    EXPECT_EQ(m_dlg.m_ctrlProgress.GetPos(), 0);
}

TEST(ProgressDlg, WithoutAWorkerNothingIsShown) {
    struct RecordingHost : CModalHost {
        // Would return 1 if called, so the -1 expected below can only come from the dialog itself.
        int RunModal(CModalDialog&) override { return ++runs; }
        int runs = 0;
    } host;
    platform::SetModalHost(&host);
    CProgressDlg dlg;
    EXPECT_EQ(dlg.DoModal(), -1);
    platform::SetModalHost(nullptr);
    EXPECT_EQ(host.runs, 0);
}

// A phase after the pieces shows its own line, and its bytes move the bar (never counted as
// pieces); back at the pieces, their line is as it was.
TEST_F(ProgressDlgTest, APhaseShowsItsLineAndItsBytesMoveTheBar) {
    std::vector<std::string> texts;
    std::vector<int> positions;
    int steps = 0;
    // Written by the observer and read by the worker, hence atomic; the other records are read
    // only after DoModal returns.
    std::atomic<int> seen{0};
    m_host.SetObserver([&](CHeadlessWindow& window, CModalDialog&, unsigned id) {
        if (id == ID_PROGRESS_PHASE) texts.push_back(window.GetItemText(IDC_PROGRESS_TEXT));
        if (id == ID_PROGRESS_STEP) ++steps;
        if (id == ID_PROGRESS_BYTES) {
            positions.push_back(window.GetProgressPos(IDC_PROGRESS));
            ++seen;
        }
    });
    // Gives up after about 5 seconds without failing, so a lost update shows as a wrong list of
    // positions and not as a hang.
    const auto waitFor = [&seen](int count) {
        for (int i = 0; i < 1000 && seen < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    m_dlg.m_strText = "pieces";
    m_dlg.m_nUpper = 2;
    m_dlg.m_nStep = 1;
    m_dlg.m_pThread = platform::WorkerThread::CreateSuspended([&] {
        m_dlg.Step();
        m_dlg.BeginPhase(CRunProgress::Phase::kChecking, 1000);
        EXPECT_FALSE(m_dlg.Stopped());
        m_dlg.AddBytes(500);
        // Lets the dialog show 500 of 1000 as 50 before more bytes are added, which could
        // otherwise change the first position seen.
        waitFor(1);
        // The next bytes move the bar only once the interval has passed.
        m_dlg.AddBytes(100);
        // The 100 bytes before this cause no update of their own but still count: 500 + 100 + 150
        // of 1000 give 75, and 60 is never seen.
        std::this_thread::sleep_for(CProgressDlg::kPhaseInterval * 2);
        m_dlg.AddBytes(150);
        waitFor(2);
        m_dlg.BeginPhase(CRunProgress::Phase::kPieces, 0);
        // Called on the worker's own thread, so the very next look at the flag must already see
        // the stop.
        m_dlg.OnCancel();
        EXPECT_TRUE(m_dlg.Stopped());
        m_dlg.PostCommand(IDOK);
        return 1U;
    });
    EXPECT_EQ(m_dlg.DoModal(), IDOK);
    EXPECT_EQ(texts, (std::vector<std::string>{std::string(res::LoadString(IDS_PHASE_CHECKING)),
                                               "pieces"}));
    EXPECT_EQ(positions, (std::vector<int>{50, 75}));
    EXPECT_EQ(steps, 1);
}
