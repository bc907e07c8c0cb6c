#include "cli/terminal_session.h"

#include <unistd.h>

#include <cstdio>
#include <new>

#include "platform/modal_host.h"
#include "platform/prompt.h"

CTerminalSession::CTerminalSession(bool yesToOverwrite, bool quiet, bool forceBar)
    : m_output(stderr),
      m_prompt(m_output, STDIN_FILENO, ::isatty(STDIN_FILENO) == 1, yesToOverwrite,
               m_interrupts.WakeDescriptor()),
      m_host(m_output, forceBar || (!quiet && ::isatty(STDERR_FILENO) == 1), m_interrupts) {
    platform::SetPromptHandler(
        // The engine's questions have no "%1"; what they are about comes as their subject.
        [this](platform::StringId id, platform::PromptStyle style, std::string_view,
               const platform::PromptSubject& subject) {
            try {
                return m_prompt.Ask(id, style, subject);
            } catch (const std::bad_alloc&) {
                // Not even the message fits: said in words that need no memory, and answered
                // as a refusal by the port.
                std::fputs("kestrup-cli: out of memory\n", stderr);
                throw;
            }
        });
    platform::SetModalHost(&m_host);
}

CTerminalSession::~CTerminalSession() {
    // Both registrations refer to members of this object, so they are withdrawn before those
    // members are destroyed.
    platform::SetModalHost(nullptr);
    platform::SetPromptHandler({});
}
