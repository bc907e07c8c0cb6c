#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prompt.h"

namespace test_support {

// One expected question and the answer to give. action, when set, runs on the asking thread
// before the answer is returned. arg is what the question's "%1" must stand for.
struct PromptStep {
    platform::StringId id;
    platform::PromptStyle style;
    platform::Answer answer;
    std::function<void()> action = {};
    std::string arg = {};
};

// Installs itself as the prompt handler for its lifetime. Each question must be the next step
// of the script, id and style alike; any other question is a test failure and is answered as
// a refusal. At destruction every step must have been asked.
class ScriptedPrompt {
public:
    explicit ScriptedPrompt(std::vector<PromptStep> steps = {});
    ~ScriptedPrompt();
    ScriptedPrompt(const ScriptedPrompt&) = delete;
    ScriptedPrompt& operator=(const ScriptedPrompt&) = delete;

private:
    platform::Answer Answer(platform::StringId id, platform::PromptStyle style,
                            std::string_view arg);

    std::mutex m_mutex;
    std::vector<PromptStep> m_steps;
    std::size_t m_next = 0;
};

}  // namespace test_support
