/*
 * Runs a modal dialog in a terminal window and turns signals into its Cancel. RunModal first puts
 * a progress dialog's texts into this tool's words, then makes the window the watcher's target and
 * runs it. The callback counts steps and looks for an interrupt at each command it is given. Which
 * notices were given is kept in the host, so that several dialogs in a row do not repeat them.
 */
#include "cli/terminal_progress_host.h"

#include <utility>

#include "cli/cli_texts.h"
#include "cli/interrupt_watcher.h"
#include "cli/terminal_output.h"
#include "cli/terminal_progress_window.h"
#include "engine/jobs/progress_dlg.h"
#include "platform/modal_dialog.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

// The dialog's "\"movie.avi\"を分割中..." as this tool says it in English; in Japanese, and
// any other text, as it is.
std::string InOwnWords(const std::string& text) {
    if (CurrentLanguage() == Language::kJapanese) return text;
    // The name runs from the first quote to the last, so that one with a quote inside stays whole:
    // "a"b.avi" gives a"b.avi.
    const std::size_t first = text.find('"');
    const std::size_t last = text.rfind('"');
    if (first == std::string::npos || last <= first) return text;
    const std::string file = text.substr(first + 1, last - first - 1);
    for (const auto& [id, own] : {std::pair{IDS_CUTTING_TEXT, Text::kCutting},
                                  std::pair{IDS_JOINING_TEXT, Text::kJoining}}) {
        // The dialog's text is built again from the name and compared as a whole, so other text
        // that happens to hold quotes comes back unchanged.
        if (res::FormatString(id, file) == text) return FormatText(own, {"'" + file + "'"});
    }
    return text;
}

}  // namespace

CTerminalProgressHost::CTerminalProgressHost(CTerminalOutput& output, bool drawBar,
                                             CInterruptWatcher& interrupts)
    : m_output(output), m_drawBar(drawBar), m_interrupts(interrupts) {}

int CTerminalProgressHost::RunModal(CModalDialog& dialog) {
    // The window's text and figures in this tool's words.
    if (auto* pProgress = dynamic_cast<CProgressDlg*>(&dialog)) {
        // Set before window.Run, so that they are in place when the dialog starts; a dialog of
        // another kind is run as it is.
        pProgress->m_strFiguresFormat = std::string(GetText(Text::kFigures));
        pProgress->m_strText = InOwnWords(pProgress->m_strText);
        pProgress->m_phaseText = [](CRunProgress::Phase phase) {
            switch (phase) {
                case CRunProgress::Phase::kFinishing:
                    return std::string(GetText(Text::kPhaseFinishing));
                case CRunProgress::Phase::kRebuilding:
                    return std::string(GetText(Text::kPhaseRebuilding));
                case CRunProgress::Phase::kChecking:
                case CRunProgress::Phase::kPieces:
                    break;
            }
            return std::string(GetText(Text::kPhaseChecking));
        };
    }
    CTerminalProgressWindow window(m_output, m_drawBar);
    m_steps = 0;
    bool cancelled = false;
    m_interrupts.SetTarget(&window);
    const int result = window.Run(dialog, [&](CHeadlessWindow&, CModalDialog& shown, unsigned id) {
        if (id == ID_PROGRESS_STEP) ++m_steps;
        // The watcher's IDCANCEL is lost when Ctrl+C came before the loop took posts.
        if (!cancelled && m_interrupts.Interrupted()) {
            // Not sent again when this command is itself the IDCANCEL; cancelled keeps it to once
            // a run.
            if (id != IDCANCEL) shown.OnCommand(IDCANCEL);
            cancelled = true;
            if (!m_interrupts.Terminated() && !std::exchange(m_toldInterrupt, true)) {
                // Only pieces are finished first, and a stream's not even those; a later phase
                // just stops.
                const auto* pProgress = dynamic_cast<const CProgressDlg*>(&shown);
                // A dialog that is no CProgressDlg counts as being at its pieces and gets
                // kCancelNotice.
                const bool pieces = pProgress == nullptr ||
                                    pProgress->CurrentPhase() == CRunProgress::Phase::kPieces;
                const Text notice = !pieces ? Text::kCancelPhaseNotice
                                    : pProgress != nullptr && pProgress->m_bCancelRemovesPiece
                                        ? Text::kStreamCancelNotice
                                        : Text::kCancelNotice;
                m_output.Line("kestrup-cli: " + std::string(GetText(notice)));
            }
        }
        // Said once, however many dialogs the signal ends.
        if (m_interrupts.Terminated() && !std::exchange(m_toldTerminate, true)) {
            m_output.Line("kestrup-cli: " + std::string(GetText(Text::kTerminateNotice)));
        }
    });
    // window is a local, so the watcher must let go of it before this function returns.
    m_interrupts.SetTarget(nullptr);
    m_output.EndBar();
    return result;
}
