#include "cli/terminal_session.h"

#include <unistd.h>

#include <cstdio>

#include "platform/modal_host.h"
#include "platform/prompt.h"

CTerminalSession::CTerminalSession(bool yesToOverwrite)
    : m_output(stderr),
      m_prompt(m_output, STDIN_FILENO, ::isatty(STDIN_FILENO) == 1, yesToOverwrite,
               m_interrupts.WakeDescriptor()),
      m_host(m_output, ::isatty(STDERR_FILENO) == 1, m_interrupts) {
    platform::SetPromptHandler(
        // The engine's questions name nothing: none has a "%1".
        [this](unsigned id, platform::PromptStyle style, std::string_view) {
            return m_prompt.Ask(id, style);
        });
    platform::SetModalHost(&m_host);
}

CTerminalSession::~CTerminalSession() {
    platform::SetModalHost(nullptr);
    platform::SetPromptHandler({});
}
