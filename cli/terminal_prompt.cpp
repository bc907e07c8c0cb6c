#include "cli/terminal_prompt.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "cli/printable.h"
#include "cli/terminal_output.h"
#include "engine/ascii_case.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

struct Choice {
    const char* keys;  // shown after the message
    std::string_view firstWord;
    platform::Answer firstAnswer;
    std::string_view secondWord;
    platform::Answer secondAnswer;  // also the answer that ends the run
};

constexpr Choice kYesNo{"[y]es/[n]o", "Yes", IDYES, "No", IDNO};
constexpr Choice kRetryCancel{"[r]etry/[c]ancel", "Retry", IDRETRY, "Cancel", IDCANCEL};
constexpr Choice kRepairJoin{"[r]epair/[j]oin as it is", "Repair", IDYES, "Join", IDNO};

// "y", "ye" and "yes" in any case all mean Yes; the two words of a choice start differently.
bool Abbreviates(const std::string& typed, std::string_view word) {
    return !typed.empty() && typed.size() <= word.size() &&
           engine::EqualsIgnoringAsciiCase(typed, word.substr(0, typed.size()));
}

}  // namespace

CTerminalPrompt::CTerminalPrompt(CTerminalOutput& output, int inputFd, bool interactive,
                                 bool yesToOverwrite, int wakeFd)
    : m_output(output),
      m_inputFd(inputFd),
      m_interactive(interactive),
      m_yesToOverwrite(yesToOverwrite),
      m_wakeFd(wakeFd) {}

void CTerminalPrompt::SetSubject(std::string subject) {
    m_subject = std::move(subject);
}

platform::Answer CTerminalPrompt::Ask(unsigned id, platform::PromptStyle style) {
    const std::string message =
        "kestrup-cli: " + Printable(m_subject) + ": " + std::string(res::LoadString(id));
    const Choice* choice = nullptr;
    switch (style.buttons) {
        case MB_YESNO:
            choice = &kYesNo;
            break;
        case MB_RETRYCANCEL:
            choice = &kRetryCancel;
            break;
        default:
            // Nothing to choose: the message is the whole of it.
            m_output.Line(message);
            return style.buttons == MB_OK ? IDOK : IDCANCEL;
    }
    if (choice == &kYesNo && id == IDP_OVERWRITE && m_yesToOverwrite) {
        m_output.Line(message + " -> Yes");
        return IDYES;
    }
    if (!m_interactive) {
        m_output.Line(message + " -> " + std::string(choice->secondWord));
        return choice->secondAnswer;
    }
    for (;;) {
        m_output.Question(message + " " + choice->keys + " ");
        std::string line;
        if (!ReadLine(line)) {
            m_output.Line("-> " + std::string(choice->secondWord));
            return choice->secondAnswer;
        }
        m_output.AnswerTyped();
        if (Abbreviates(line, choice->firstWord)) return choice->firstAnswer;
        if (Abbreviates(line, choice->secondWord)) return choice->secondAnswer;
    }
}

bool CTerminalPrompt::Confirm(const std::string& question) {
    const std::string message = "kestrup-cli: " + Printable(m_subject) + ": " + question + " [y/N]";
    if (!m_interactive) {
        m_output.Line(message + " -> No");
        return false;
    }
    m_output.Question(message + " ");
    std::string line;
    if (!ReadLine(line)) {
        m_output.Line("-> No");
        return false;
    }
    m_output.AnswerTyped();
    return Abbreviates(line, kYesNo.firstWord);
}

bool CTerminalPrompt::OfferRepair(const std::string& question) {
    const std::string message = "kestrup-cli: " + Printable(m_subject) + ": " + question;
    if (!m_interactive) {
        m_output.Line(
            message + " -> " +
            std::string(m_yesToOverwrite ? kRepairJoin.firstWord : kRepairJoin.secondWord));
        return m_yesToOverwrite;
    }
    for (;;) {
        m_output.Question(message + " " + kRepairJoin.keys + " ");
        std::string line;
        if (!ReadLine(line)) {
            m_output.Line("-> " + std::string(kRepairJoin.secondWord));
            return false;
        }
        m_output.AnswerTyped();
        if (Abbreviates(line, kRepairJoin.firstWord)) return true;
        if (Abbreviates(line, kRepairJoin.secondWord)) return false;
    }
}

bool CTerminalPrompt::ReadLine(std::string& line) {
    line.clear();
    for (;;) {
        pollfd fds[2] = {{m_inputFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents != 0) return false;
        char c;
        const ssize_t n = ::read(m_inputFd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\n') return true;
        if (c != '\r') line += c;
    }
}
