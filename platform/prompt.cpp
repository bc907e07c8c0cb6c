#include "platform/prompt.h"

#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "platform/error.h"

namespace platform {
namespace {

std::mutex g_mutex;
std::shared_ptr<const PromptHandler> g_handler;
// A plain pointer: a thread_local with a destructor registers it on first use, which without
// memory aborts the process.
thread_local std::function<void()>* t_beforeQuestion = nullptr;
thread_local std::function<void()>* t_afterQuestion = nullptr;

void SetHook(std::function<void()>*& slot, std::function<void()> hook) {
    delete std::exchange(slot, nullptr);
    // Without memory for it, questions come without it.
    if (hook) slot = new (std::nothrow) std::function<void()>(std::move(hook));
}

Answer DefaultAnswer(PromptStyle style) {
    switch (style.buttons) {
        case Buttons::kOk:
            return kAnswerOk;
        case Buttons::kYesNo:
        case Buttons::kRepairJoin:
            return kAnswerNo;
        default:
            return kAnswerCancel;
    }
}

}  // namespace

void SetPromptHandler(PromptHandler handler) {
    std::shared_ptr<const PromptHandler> next;
    // An empty handler leaves next null, which is what MessageBox tests before it takes the
    // default answer.
    if (handler) next = std::make_shared<const PromptHandler>(std::move(handler));
    std::lock_guard lock(g_mutex);
    g_handler = std::move(next);
}

void SetBeforeQuestion(std::function<void()> hook) {
    SetHook(t_beforeQuestion, std::move(hook));
}

void SetAfterQuestion(std::function<void()> hook) {
    SetHook(t_afterQuestion, std::move(hook));
}

PromptSubject FailureOf(std::string_view path) {
    // The subject only views path, so the string must outlive it, and the error must be read
    // before another call replaces it.
    return {path, GetLastError()};
}

Answer MessageBox(StringId id, PromptStyle style, std::string_view arg,
                  const PromptSubject& subject) {
    if (t_beforeQuestion != nullptr) (*t_beforeQuestion)();
    std::shared_ptr<const PromptHandler> handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    // Called outside the lock: a question may wait for the user as long as it likes, and a
    // handler replaced meanwhile stays alive until it returns. A question that cannot be put
    // for want of memory (often the one that says so) is answered as a refusal.
    Answer answer;
    try {
        answer = handler ? (*handler)(id, style, arg, subject) : DefaultAnswer(style);
    } catch (const std::bad_alloc&) {
        answer = DefaultAnswer(style);
    }
    if (t_afterQuestion != nullptr) (*t_afterQuestion)();
    return answer;
}

Answer MessageBox(StringId id, PromptStyle style, const PromptSubject& subject) {
    return MessageBox(id, style, {}, subject);
}

}  // namespace platform
