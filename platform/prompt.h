#pragma once

#include <functional>
#include <string_view>

// The prompt port: how the engine asks the user. Callable from any thread; the call blocks
// until the installed handler returns the answer.
namespace platform {

// A text of the string table (res/resource.h names them IDS_, IDP_, AFX_IDS_, AFX_IDP_): what
// a question says. Its own type, so that a command or control id cannot be asked.
enum class StringId : unsigned {};
// No text: what a function that may name a question returns when it has none.
inline constexpr StringId kNoString{};

// A question's answer, numbered as dialog results are (res/resource.h names them IDOK,
// IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO), so that it also serves as one.
enum Answer : int {
    kAnswerOk = 1,
    kAnswerCancel = 2,
    kAnswerAbort = 3,
    kAnswerRetry = 4,
    kAnswerIgnore = 5,
    kAnswerYes = 6,
    kAnswerNo = 7,
};

// The buttons a question offers (res/resource.h: MB_OK ... MB_RETRYCANCEL).
enum class Buttons : unsigned {
    kOk = 0,
    kOkCancel = 1,
    kAbortRetryIgnore = 2,
    kYesNoCancel = 3,
    kYesNo = 4,
    kRetryCancel = 5,
    // The program's own: rebuild lost pieces (Yes) or join as it is (No).
    kRepairJoin = 6,
};

// The icon beside a question's text; kNone leaves it to the front end (MB_ICONHAND ...).
enum class Icon : unsigned {
    kNone = 0,
    kHand = 0x10,
    kQuestion = 0x20,
    kExclamation = 0x30,
    kAsterisk = 0x40,
};

// A question's buttons and icon, written as MB_YESNO | MB_ICONEXCLAMATION.
struct PromptStyle {
    // Implicit, so that MB_OK alone is a style.
    constexpr PromptStyle(Buttons b = Buttons::kOk, Icon i = Icon::kNone) : buttons(b), icon(i) {}
    friend constexpr bool operator==(PromptStyle, PromptStyle) = default;

    Buttons buttons;
    Icon icon;
};

constexpr PromptStyle operator|(Buttons buttons, Icon icon) {
    return {buttons, icon};
}

// What a question is about: the file, and the system's reason (an errno value, 0 for none)
// when a call on it failed. Empty when the question names no file of its own. A front end that
// can say them does (the command line, as cp and split do); the window's boxes keep the
// program's own texts.
struct PromptSubject {
    std::string_view path;
    int error = 0;
};

// The file at path, with this thread's last error as the reason: for a question asked right
// after a call on it failed.
PromptSubject FailureOf(std::string_view path);

// Receives a string-table id, the style, what stands for the message's "%1" (empty for a
// message without one) and what the question is about, returns the answer.
using PromptHandler = std::function<Answer(StringId id, PromptStyle style, std::string_view arg,
                                           const PromptSubject& subject)>;

// Installs the front end's handler; an empty handler restores the default, which answers OK
// to MB_OK, No to MB_YESNO and Cancel to everything else.
void SetPromptHandler(PromptHandler handler);

Answer MessageBox(StringId id, PromptStyle style, std::string_view arg = {},
                  const PromptSubject& subject = {});
Answer MessageBox(StringId id, PromptStyle style, const PromptSubject& subject);

// Runs hook on the calling thread before each question that thread asks from now on (an empty
// hook: nothing), so that what it has to show is shown before it waits for the user.
void SetBeforeQuestion(std::function<void()> hook);
// The same after each answer, before MessageBox returns it.
void SetAfterQuestion(std::function<void()> hook);

}  // namespace platform
