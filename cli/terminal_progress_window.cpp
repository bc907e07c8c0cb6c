#include "cli/terminal_progress_window.h"

#include <algorithm>

#include "cli/printable.h"
#include "cli/terminal_output.h"
#include "res/resource.h"

namespace {

// Room for the figures beside it on a line of 80 columns.
constexpr int kBarWidth = 30;

}  // namespace

CTerminalProgressWindow::CTerminalProgressWindow(CTerminalOutput& output, bool drawBar)
    : m_output(output), m_drawBar(drawBar) {}

void CTerminalProgressWindow::SetItemText(platform::ControlId id, const std::string& text) {
    CHeadlessWindow::SetItemText(id, text);
    // The text names a file, whose control bytes must not reach the terminal.
    if (m_drawBar && id == IDC_PROGRESS_TEXT && !text.empty()) {
        // A bar that never moved from nothing said nothing: the new line takes its place.
        if (!m_barMoved) m_output.DropBar();
        m_barMoved = false;
        m_output.Line(Printable(text));
    }
    // Drawn with the bar's next position.
    if (id == IDC_PROGRESS_FIGURES) m_figures = text;
}

void CTerminalProgressWindow::SetProgressPos(platform::ControlId id, int pos) {
    CHeadlessWindow::SetProgressPos(id, pos);
    if (!m_drawBar || id != IDC_PROGRESS) return;
    // Past 100 the bar shows full, as the dialog's does.
    const int percent = std::clamp(pos, 0, 100);
    m_barMoved = m_barMoved || percent > 0;
    const int filled = percent * kBarWidth / 100;
    std::string bar = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] ";
    const std::string number = std::to_string(percent);
    bar += std::string(3 - number.size(), ' ') + number + "%";
    if (!m_figures.empty()) bar += "  " + m_figures;
    m_output.Bar(bar);
}
