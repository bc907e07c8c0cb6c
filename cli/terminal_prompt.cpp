/*
 * Puts questions to the user on the terminal, or answers them itself when there is nobody to ask.
 * Depending on the question, the answer comes from --yes, from the default of a run that is not
 * interactive, or from a line read by ReadLine. When ReadLine fails, the question gets that same
 * default. After each question, either AnswerTyped or Line must follow, since the output holds the
 * bar back until then.
 */
#include "cli/terminal_prompt.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "cli/cli_texts.h"
#include "cli/printable.h"
#include "cli/terminal_output.h"
#include "engine/archive/ascii_case.h"
#include "res/resource.h"

namespace {

// A question with two answers. The second is also given unasked, without a terminal or when
// reading fails, so the order within a constant matters.
struct Choice {
    Text keys;                   // shown after the message
    std::string_view firstWord;  // typed, in English whatever the language
    Text firstShown;
    platform::Answer firstAnswer;
    std::string_view secondWord;
    Text secondShown;
    platform::Answer secondAnswer;  // also the answer that ends the run
};

constexpr Choice kYesNo{Text::kKeysYesNo, "Yes", Text::kYes, IDYES, "No", Text::kNo, IDNO};
constexpr Choice kRetryCancel{Text::kKeysRetryCancel, "Retry", Text::kRetry, IDRETRY, "Cancel",
                              Text::kCancel,          IDCANCEL};
// For OfferRepair, which uses the words and texts and returns a bool; the two answer ids are not
// read there.
constexpr Choice kRepairJoin{Text::kKeysRepairJoin, "Repair", Text::kRepair, IDYES, "Join",
                             Text::kJoin,           IDNO};

// "y", "ye" and "yes" in any case all mean Yes; the two words of a choice start differently.
bool Abbreviates(const std::string& typed, std::string_view word) {
    // An empty line matches nothing, so a bare Enter repeats a question asked in a loop and means
    // no in Confirm. "yesterday" is longer than "Yes" and is turned down.
    return !typed.empty() && typed.size() <= word.size() &&
           engine::EqualsIgnoringAsciiCase(typed, word.substr(0, typed.size()));
}

std::string Shown(Language language, Text text) {
    return std::string(GetText(text, language));
}

}  // namespace

CTerminalPrompt::CTerminalPrompt(CTerminalOutput& output, int inputFd, bool interactive,
                                 bool yesToOverwrite, int wakeFd, Language language)
    : m_output(output),
      m_inputFd(inputFd),
      m_interactive(interactive),
      m_yesToOverwrite(yesToOverwrite),
      m_wakeFd(wakeFd),
      m_language(language) {}

// Named by Confirm, by OfferRepair and by an Ask without a path of its own, so it is to be set
// before them.
void CTerminalPrompt::SetSubject(std::string subject) {
    m_subject = std::move(subject);
}

platform::Answer CTerminalPrompt::Ask(platform::StringId id, platform::PromptStyle style,
                                      const platform::PromptSubject& subject) {
    // A question names its own file where the engine gave one (a piece, the log file), else
    // the file the run is about.
    const std::string message =
        "kestrup-cli: " +
        EngineMessage(id, subject.path.empty() ? std::string_view(m_subject) : subject.path,
                      subject.error, m_language);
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
    // Pieces that may not come from one cut are joined as given, as an existing file is replaced.
    const bool answeredByYes =
        id == IDP_OVERWRITE || id == IDP_SET_LOG_DIFFERS || id == IDP_SET_SIZES_DIFFER;
    // --yes speaks only for these three Yes/No questions; every other one goes on to the user or
    // to its second answer.
    if (choice == &kYesNo && answeredByYes && m_yesToOverwrite) {
        m_output.Line(message + " -> " + Shown(m_language, Text::kYes));
        return IDYES;
    }
    if (!m_interactive) {
        // The message is printed with the answer taken, so that the output of an unattended run
        // shows what was decided.
        m_output.Line(message + " -> " + Shown(m_language, choice->secondShown));
        return choice->secondAnswer;
    }
    // Text that fits neither word brings the whole question again. A failed read leaves the loop,
    // so the end of the input cannot make it spin.
    for (;;) {
        m_output.Question(message + " " + Shown(m_language, choice->keys) + " ");
        std::string line;
        if (!ReadLine(line)) {
            m_output.Line("-> " + Shown(m_language, choice->secondShown));
            return choice->secondAnswer;
        }
        m_output.AnswerTyped();
        // The English word may be shortened, but the word shown in the session's language has to
        // match exactly.
        if (Abbreviates(line, choice->firstWord) || line == Shown(m_language, choice->firstShown)) {
            return choice->firstAnswer;
        }
        if (Abbreviates(line, choice->secondWord) ||
            line == Shown(m_language, choice->secondShown)) {
            return choice->secondAnswer;
        }
    }
}

// Asks once and takes whatever is not a yes as a no. --yes has no say here, unlike in Ask and
// OfferRepair.
bool CTerminalPrompt::Confirm(const std::string& question) {
    const std::string message = "kestrup-cli: " + Printable(m_subject) + ": " + question + " " +
                                Shown(m_language, Text::kKeysConfirm);
    if (!m_interactive) {
        m_output.Line(message + " -> " + Shown(m_language, Text::kNo));
        return false;
    }
    m_output.Question(message + " ");
    std::string line;
    if (!ReadLine(line)) {
        m_output.Line("-> " + Shown(m_language, Text::kNo));
        return false;
    }
    m_output.AnswerTyped();
    return Abbreviates(line, kYesNo.firstWord) || line == Shown(m_language, Text::kYes);
}

bool CTerminalPrompt::OfferRepair(const std::string& question) {
    const std::string message = "kestrup-cli: " + Printable(m_subject) + ": " + question;
    // --yes answers it on a terminal too.
    if (!m_interactive || m_yesToOverwrite) {
        // Two cases meet here: --yes chooses the repair, with or without a terminal, and a run
        // that is merely not interactive joins without it.
        m_output.Line(
            message + " -> " +
            Shown(m_language, m_yesToOverwrite ? kRepairJoin.firstShown : kRepairJoin.secondShown));
        return m_yesToOverwrite;
    }
    for (;;) {
        m_output.Question(message + " " + Shown(m_language, kRepairJoin.keys) + " ");
        std::string line;
        if (!ReadLine(line)) {
            m_output.Line("-> " + Shown(m_language, kRepairJoin.secondShown));
            return false;
        }
        m_output.AnswerTyped();
        if (Abbreviates(line, kRepairJoin.firstWord) ||
            line == Shown(m_language, kRepairJoin.firstShown)) {
            return true;
        }
        if (Abbreviates(line, kRepairJoin.secondWord) ||
            line == Shown(m_language, kRepairJoin.secondShown)) {
            return false;
        }
    }
}

// Reads byte by byte from the descriptor itself, so nothing past the newline is taken and no
// buffered input is hidden from poll. On false, line may hold a part of an answer, which the
// callers ignore.
bool CTerminalPrompt::ReadLine(std::string& line) {
    line.clear();
    for (;;) {
        pollfd fds[2] = {{m_inputFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            // A signal alone does not end the wait; it is the wake descriptor that does.
            if (errno == EINTR) continue;
            return false;
        }
        // Looked at before the input, so a wake wins over text already typed. Nothing is read from
        // it here, so unless it is drained elsewhere, a later question ends at once too.
        if (fds[1].revents != 0) return false;
        char c;
        const ssize_t n = ::read(m_inputFd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the input: "yes" without a newline after it is not taken as an
        // answer.
        if (n <= 0) return false;
        if (c == '\n') return true;
        // Carriage returns are left out, so "yes\r\n" reads as "yes".
        if (c != '\r') line += c;
    }
}
