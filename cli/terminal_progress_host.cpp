#include "cli/terminal_progress_host.h"

#include "cli/interrupt_watcher.h"
#include "cli/terminal_output.h"
#include "cli/terminal_progress_window.h"
#include "engine/progress_dlg.h"
#include "platform/modal_dialog.h"
#include "res/resource.h"

CTerminalProgressHost::CTerminalProgressHost(CTerminalOutput& output, bool drawBar,
                                             CInterruptWatcher& interrupts)
    : m_output(output), m_drawBar(drawBar), m_interrupts(interrupts) {}

int CTerminalProgressHost::RunModal(CModalDialog& dialog) {
    // The window's figures in this tool's words.
    if (auto* pProgress = dynamic_cast<CProgressDlg*>(&dialog)) {
        pProgress->m_strFiguresFormat = "%1 / %2  %3  %4 left";
    }
    CTerminalProgressWindow window(m_output, m_drawBar);
    m_steps = 0;
    bool cancelled = false;
    bool terminated = false;
    m_interrupts.SetTarget(&window);
    const int result = window.Run(dialog, [&](CHeadlessWindow&, CModalDialog& shown, unsigned id) {
        if (id == ID_PROGRESS_STEP) ++m_steps;
        // The watcher's IDCANCEL is lost when Ctrl+C came before the loop took posts.
        if (!cancelled && m_interrupts.Interrupted()) {
            if (id != IDCANCEL) shown.OnCommand(IDCANCEL);
            cancelled = true;
            if (!m_interrupts.Terminated()) {
                m_output.Line("kestrup-cli: cancelled; the piece under way is finished first");
            }
        }
        if (!terminated && m_interrupts.Terminated()) {
            terminated = true;
            m_output.Line("kestrup-cli: terminated; the piece under way is removed");
        }
    });
    m_interrupts.SetTarget(nullptr);
    m_output.EndBar();
    return result;
}
