#pragma once

#include "platform/modal_host.h"

class CInterruptWatcher;
class CTerminalOutput;

// Shows the progress dialog in the terminal and makes Ctrl+C its Cancel.
class CTerminalProgressHost : public CModalHost {
public:
    CTerminalProgressHost(CTerminalOutput& output, bool drawBar, CInterruptWatcher& interrupts);

    int RunModal(CModalDialog& dialog) override;

    // Pieces finished in the last run (steps the dialog received).
    int GetSteps() const { return m_steps; }

private:
    CTerminalOutput& m_output;
    bool m_drawBar;
    CInterruptWatcher& m_interrupts;
    int m_steps = 0;
    // The notice of Ctrl+C, of a termination, given once a session.
    bool m_toldInterrupt = false;
    bool m_toldTerminate = false;
};
