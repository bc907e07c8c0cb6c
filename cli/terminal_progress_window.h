#pragma once

#include <string>

#include "platform/headless_window.h"

class CTerminalOutput;

// The progress dialog on a terminal: its text as a line, then a bar redrawn in place.
class CTerminalProgressWindow : public CHeadlessWindow {
public:
    // Draws nothing unless drawBar: the bar is for a terminal only.
    CTerminalProgressWindow(CTerminalOutput& output, bool drawBar);

    void SetItemText(int id, const std::string& text) override;
    void SetProgressPos(int id, int pos) override;

private:
    CTerminalOutput& m_output;
    bool m_drawBar;
};
