#pragma once

#include <functional>

// The prompt port: how the engine asks the user. Callable from any thread; the call blocks
// until the installed handler returns the answer (IDOK, IDYES, IDNO, IDRETRY, IDCANCEL...).
namespace platform {

// Receives a string-table id and a message box style (res/resource.h), returns the answer.
using PromptHandler = std::function<int(unsigned id, unsigned style)>;

// Installs the front end's handler; an empty handler restores the default, which answers
// IDOK to MB_OK, IDNO to MB_YESNO and IDCANCEL to everything else.
void SetPromptHandler(PromptHandler handler);

int MessageBox(unsigned id, unsigned style);

}  // namespace platform
