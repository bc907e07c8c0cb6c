#pragma once

#include <string>
#include <utility>

#include "cli/interrupt_watcher.h"
#include "cli/terminal_output.h"
#include "cli/terminal_progress_host.h"
#include "cli/terminal_prompt.h"

// Everything a command that runs jobs needs on a terminal: Ctrl+C as Cancel (SIGTERM and SIGHUP
// as a Cancel that removes the piece under way), questions asked
// on the terminal and the progress dialog drawn there. Installed as the engine's prompt and
// modal host for its lifetime. Make it before any other thread.
class CTerminalSession {
public:
    // quiet: no bar and no figures, even on a terminal; forceBar: the bar on any stream, a
    // pipe or a file too, and over quiet.
    explicit CTerminalSession(bool yesToOverwrite, bool quiet = false, bool forceBar = false);
    ~CTerminalSession();
    CTerminalSession(const CTerminalSession&) = delete;
    CTerminalSession& operator=(const CTerminalSession&) = delete;

    bool Interrupted() const { return m_interrupts.Interrupted(); }
    bool Terminated() const { return m_interrupts.Terminated(); }
    // The file the next questions are about.
    void SetSubject(std::string subject) { m_prompt.SetSubject(std::move(subject)); }
    // Pieces finished in the last run.
    int GetSteps() const { return m_host.GetSteps(); }
    // A yes/no question of the tool's own about the subject, between runs.
    bool Confirm(const std::string& question) { return m_prompt.Confirm(question); }
    // The offer to rebuild lost pieces before a join: true for Repair.
    bool OfferRepair(const std::string& question) { return m_prompt.OfferRepair(question); }
    // A line on the terminal's error stream, between runs or questions.
    void Line(const std::string& text) { m_output.Line(text); }

private:
    CInterruptWatcher m_interrupts;  // first, so every later thread leaves SIGINT to it
    CTerminalOutput m_output;
    CTerminalPrompt m_prompt;
    CTerminalProgressHost m_host;
};
