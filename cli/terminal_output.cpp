/*
 * Writes whole lines, questions and a progress bar to one stream under one mutex, with two flags
 * that remember what the cursor's line holds.
 */
#include "cli/terminal_output.h"

CTerminalOutput::CTerminalOutput(std::FILE* stream) : m_stream(stream) {}

void CTerminalOutput::Line(std::string_view text) {
    std::lock_guard lock(m_mutex);
    BreakBar();
    m_questionOpen = false;
    std::fwrite(text.data(), 1, text.size(), m_stream);
    std::fputc('\n', m_stream);
    std::fflush(m_stream);
}

void CTerminalOutput::Question(std::string_view text) {
    std::lock_guard lock(m_mutex);
    BreakBar();
    std::fwrite(text.data(), 1, text.size(), m_stream);
    std::fflush(m_stream);
    m_questionOpen = true;
}

void CTerminalOutput::AnswerTyped() {
    std::lock_guard lock(m_mutex);
    m_questionOpen = false;
}

void CTerminalOutput::Bar(std::string_view text) {
    std::lock_guard lock(m_mutex);
    // Dropped, not queued: the first update after the answer draws the bar again.
    if (m_questionOpen) return;
    std::fputc('\r', m_stream);
    std::fwrite(text.data(), 1, text.size(), m_stream);
    std::fflush(m_stream);
    m_barOpen = true;
}

void CTerminalOutput::EndBar() {
    std::lock_guard lock(m_mutex);
    BreakBar();
    std::fflush(m_stream);
}

void CTerminalOutput::DropBar() {
    std::lock_guard lock(m_mutex);
    // Erases only an open bar, so that a question or finished line stays.
    if (m_barOpen) std::fputs("\r\033[K", m_stream);
    m_barOpen = false;
    std::fflush(m_stream);
}

// The caller holds m_mutex already; locking it again here on the same thread would be undefined
// behaviour.
void CTerminalOutput::BreakBar() {
    if (m_barOpen) std::fputc('\n', m_stream);
    m_barOpen = false;
}
