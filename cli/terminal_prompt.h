#pragma once

#include <string>
#include <string_view>

#include "cli/language.h"
#include "platform/prompt.h"

class CTerminalOutput;

// Answers the engine's questions on a terminal: what went wrong, the file it is about and the
// system's reason, then the keys to press, in the language given. Without a terminal, Yes/No
// questions answer No and Retry/Cancel questions Cancel, except that --yes answers Yes to the
// overwrite question. Once Ctrl+C has been pressed every question is answered the way that
// ends the run.
class CTerminalPrompt {
public:
    CTerminalPrompt(CTerminalOutput& output, int inputFd, bool interactive, bool yesToOverwrite,
                    int wakeFd, Language language = CurrentLanguage());

    // The file the next questions are about; set while no run is under way.
    void SetSubject(std::string subject);
    // The prompt port's handler: callable from the worker.
    platform::Answer Ask(platform::StringId id, platform::PromptStyle style,
                         const platform::PromptSubject& subject = {});
    // A question of the tool's own, "[y/N]": true only for a typed Yes. Without a terminal,
    // or after Ctrl+C, the answer is No.
    bool Confirm(const std::string& question);
    // The offer to rebuild lost pieces before a join, "[r]epair/[j]oin as it is": true for
    // Repair. --yes answers it Repair without a terminal; otherwise, or after Ctrl+C, the
    // answer is to join as it is.
    bool OfferRepair(const std::string& question);

private:
    // One line typed by the user; false at the end of input or at Ctrl+C.
    bool ReadLine(std::string& line);

    CTerminalOutput& m_output;
    int m_inputFd;
    bool m_interactive;
    bool m_yesToOverwrite;
    int m_wakeFd;
    std::string m_subject;
    Language m_language;
};
