#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <regex>
#include <string>

#include "cli/terminal_output.h"
#include "cli/terminal_progress_window.h"
#include "engine/jobs/progress_dlg.h"
#include "platform/worker_thread.h"
#include "res/resource.h"

namespace {

// Ten pieces of 30 MB in far less than the rate's quarter of a second: every redraw of the
// bar shows the bytes of its own percentage, not those of the first one.
TEST(TerminalFigures, TheBytesMoveWithTheBar) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        CTerminalOutput output(stream);
        CTerminalProgressWindow window(output, true);
        CProgressDlg dlg;
        dlg.m_strFiguresFormat = "%1 / %2";
        dlg.SetTotalBytes(300000000);
        dlg.m_nUpper = 10;
        dlg.m_nStep = 1;
        // Each piece waits for the bar to show the one before.
        std::mutex mutex;
        std::condition_variable shown;
        int steps = 0;
        dlg.m_pThread = platform::WorkerThread::CreateSuspended([&] {
            for (int piece = 0; piece < 10; ++piece) {
                dlg.AddBytes(30000000);
                dlg.PostCommand(ID_PROGRESS_STEP);
                std::unique_lock lock(mutex);
                shown.wait(lock, [&] { return steps > piece; });
            }
            dlg.PostCommand(IDOK);
            return 1u;
        });
        window.Run(dlg, [&](CHeadlessWindow&, CModalDialog&, unsigned id) {
            if (id != ID_PROGRESS_STEP) return;
            std::lock_guard lock(mutex);
            ++steps;
            shown.notify_one();
        });
        dlg.m_pThread->Join();
        output.EndBar();
    }
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
    std::fclose(stream);
    const std::regex bar(R"(\]\s+(\d+)%  (\d+) MB / 300 MB)");
    int redraws = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), bar);
         it != std::sregex_iterator(); ++it, ++redraws) {
        EXPECT_EQ(std::stoi((*it)[2]), std::stoi((*it)[1]) * 3) << (*it)[0];
    }
    EXPECT_EQ(redraws, 10) << text;
}

}  // namespace
