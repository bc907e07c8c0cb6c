/*
 * Answers the program's questions from a list of steps, in strict order. The constructor installs
 * a handler that passes each question to Answer, which compares it with the next step. Differences
 * and steps left over at the end become test failures.
 */
#include "tests/support/scripted_prompt.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/prompt.h"
#include "res/resource.h"

namespace test_support {

ScriptedPrompt::ScriptedPrompt(std::vector<PromptStep> steps) : m_steps(std::move(steps)) {
    // The handler holds this, so the destructor takes it out before the object goes.
    platform::SetPromptHandler(
        [this](platform::StringId id, platform::PromptStyle style, std::string_view arg,
               const platform::PromptSubject&) { return Answer(id, style, arg); });
}

ScriptedPrompt::~ScriptedPrompt() {
    platform::SetPromptHandler({});
    for (std::size_t i = m_next; i < m_steps.size(); ++i) {
        ADD_FAILURE() << "question " << static_cast<unsigned>(m_steps[i].id) << " (step " << i
                      << ") was never asked";
    }
}

platform::Answer ScriptedPrompt::Answer(platform::StringId id, platform::PromptStyle style,
                                        std::string_view arg) {
    PromptStep step{};
    {
        std::lock_guard lock(m_mutex);
        if (m_next < m_steps.size() && m_steps[m_next].id == id && m_steps[m_next].style == style &&
            m_steps[m_next].arg == arg) {
            step = m_steps[m_next++];
        } else {
            // m_next stays put, so the same step is still expected from the next question.
            ADD_FAILURE() << "unexpected question " << static_cast<unsigned>(id) << " with buttons "
                          << static_cast<unsigned>(style.buttons) << " and icon 0x" << std::hex
                          << static_cast<unsigned>(style.icon) << " (\"" << arg << "\") at step "
                          << std::dec << m_next;
            return style.buttons == MB_YESNO ? IDNO : style.buttons == MB_OK ? IDOK : IDCANCEL;
        }
    }
    // Run with the lock released, as an action that leads to another question would lock m_mutex
    // again.
    if (step.action) step.action();
    return step.answer;
}

}  // namespace test_support
