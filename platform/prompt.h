#pragma once

#include <functional>
#include <string_view>

// The prompt port: how the engine asks the user. Callable from any thread; the call blocks
// until the installed handler returns the answer (IDOK, IDYES, IDNO, IDRETRY, IDCANCEL...).
namespace platform {

// Receives a string-table id, a message box style (res/resource.h) and what stands for the
// message's "%1" (empty for a message without one), returns the answer.
using PromptHandler = std::function<int(unsigned id, unsigned style, std::string_view arg)>;

// Installs the front end's handler; an empty handler restores the default, which answers
// IDOK to MB_OK, IDNO to MB_YESNO and IDCANCEL to everything else.
void SetPromptHandler(PromptHandler handler);

int MessageBox(unsigned id, unsigned style, std::string_view arg = {});

}  // namespace platform
