#include "cli/terminal_progress_window.h"

#include <algorithm>

#include "cli/printable.h"
#include "cli/terminal_output.h"
#include "res/resource.h"

namespace {

constexpr int kBarWidth = 40;

}  // namespace

CTerminalProgressWindow::CTerminalProgressWindow(CTerminalOutput& output, bool drawBar)
    : m_output(output), m_drawBar(drawBar) {}

void CTerminalProgressWindow::SetItemText(int id, const std::string& text) {
    CHeadlessWindow::SetItemText(id, text);
    // The text names a file, whose control bytes must not reach the terminal.
    if (m_drawBar && id == IDC_PROGRESS_TEXT) m_output.Line(Printable(text));
}

void CTerminalProgressWindow::SetProgressPos(int id, int pos) {
    CHeadlessWindow::SetProgressPos(id, pos);
    if (!m_drawBar || id != IDC_PROGRESS) return;
    // Past 100 the bar shows full, as the dialog's does.
    const int percent = std::clamp(pos, 0, 100);
    const int filled = percent * kBarWidth / 100;
    std::string bar = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] ";
    const std::string number = std::to_string(percent);
    bar += std::string(3 - number.size(), ' ') + number + "%";
    m_output.Bar(bar);
}
