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
// A plain pointer: a thread-local object with a destructor has glibc register one as a thread
// first touches it, which aborts the process when memory is short.
thread_local std::function<void()>* t_beforeQuestion = nullptr;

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
    if (handler) next = std::make_shared<const PromptHandler>(std::move(handler));
    std::lock_guard lock(g_mutex);
    g_handler = std::move(next);
}

void SetBeforeQuestion(std::function<void()> hook) {
    delete std::exchange(t_beforeQuestion, nullptr);
    // Without it the bar is only a little behind at a question.
    try {
        if (hook) t_beforeQuestion = new std::function<void()>(std::move(hook));
    } catch (const std::bad_alloc&) {
    }
}

PromptSubject FailureOf(std::string_view path) {
    return {path, GetLastError()};
}

Answer MessageBox(unsigned id, PromptStyle style, std::string_view arg,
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
    try {
        return handler ? (*handler)(id, style, arg, subject) : DefaultAnswer(style);
    } catch (const std::bad_alloc&) {
        return DefaultAnswer(style);
    }
}

Answer MessageBox(unsigned id, PromptStyle style, const PromptSubject& subject) {
    return MessageBox(id, style, {}, subject);
}

}  // namespace platform
