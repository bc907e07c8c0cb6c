#pragma once

#include <string>

#include "platform/headless_window.h"

class CTerminalOutput;

// The progress dialog on a terminal: its text as a line, then a bar redrawn in place with the
// dialog's figures (bytes done of the total, rate, time left) beside it.
class CTerminalProgressWindow : public CHeadlessWindow {
public:
    // Draws nothing unless drawBar: the bar is for a terminal only.
    CTerminalProgressWindow(CTerminalOutput& output, bool drawBar);

    void SetItemText(platform::ControlId id, const std::string& text) override;
    void SetProgressPos(platform::ControlId id, int pos) override;
    bool ShowsFigures() const override { return m_drawBar; }

private:
    CTerminalOutput& m_output;
    bool m_drawBar;
    std::string m_figures;
    bool m_barMoved = false;  // since the last line of text
};
