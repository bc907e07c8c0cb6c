/*
 * Checks what the progress window draws on a terminal line, by pointing its output at a temporary
 * file and reading that back. One test sets the bar and figures by hand; the other runs a whole
 * dialog with a worker thread, with and without a bar.
 */
#include "cli/terminal_progress_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/terminal_output.h"
#include "engine/jobs/progress_dlg.h"
#include "platform/worker_thread.h"
#include "res/resource.h"

namespace {

// Flushes and rewinds because the text was written through the same stream. The stream stays open
// for the caller to close.
std::string Shown(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
    return text;
}

// The dialog's figures stand beside the bar on the line redrawn in place; the bar keeps to
// the columns an 80-column terminal leaves it.
TEST(TerminalProgressWindow, TheFiguresStandBesideTheBar) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    {
        CTerminalOutput output(stream);
        CTerminalProgressWindow window(output, true);
        window.SetProgressPos(IDC_PROGRESS, 0);
        window.SetItemText(IDC_PROGRESS_FIGURES, "612 MB / 2.0 GB  185 MB/s  0:08 left");
        window.SetProgressPos(IDC_PROGRESS, 30);
        output.EndBar();
    }
    // The bar is 30 columns wide, so 30% fills 9 and leaves 21 blank. With brackets, percentage
    // and figures the line takes 75 columns.
    const std::string line = "[" + std::string(9, '#') + std::string(21, ' ') +
                             "]  30%  612 MB / 2.0 GB  185 MB/s  0:08 left";
    const std::string shown = Shown(stream);
    EXPECT_NE(shown.find(line), std::string::npos) << shown;
    EXPECT_LE(line.size(), 80u);
    std::fclose(stream);
}

// A join's total costs a call per piece: it is counted where the bar shows it, and only there.
TEST(TerminalProgressWindow, TheTotalIsCountedOnlyForABarThatShowsIt) {
    for (const bool drawBar : {true, false}) {
        SCOPED_TRACE(drawBar ? "bar" : "no bar");
        std::FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        int counted = 0;
        std::string figures;
        {
            CTerminalOutput output(stream);
            CTerminalProgressWindow window(output, drawBar);
            CProgressDlg dlg;
            dlg.CountTotalBytes([&counted] {
                ++counted;
                return std::uint64_t{1500000};
            });
            // The worker ends the dialog at once, so a count can come only from showing the total,
            // not from work done. It uses dlg, hence the Join before dlg goes.
            dlg.m_pThread = platform::WorkerThread::CreateSuspended([&dlg] {
                dlg.PostCommand(IDOK);
                return 1u;
            });
            window.Run(dlg, {});
            dlg.m_pThread->Join();
            figures = window.GetItemText(IDC_PROGRESS_FIGURES);
            output.EndBar();
        }
        std::fclose(stream);
        EXPECT_EQ(counted, drawBar ? 1 : 0);
        // 1500000 bytes read as 1.5 MB in decimal units; without a bar that text must be absent.
        EXPECT_EQ(figures.find("1.5 MB") != std::string::npos, drawBar) << figures;
    }
}

}  // namespace
