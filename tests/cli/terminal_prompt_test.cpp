/*
 * Asks questions through CTerminalPrompt and checks both the answer returned and the text printed.
 * The fixture gives the prompt the read ends of two pipes, one for typed input and one for the
 * wake-up, and a temporary file for its output. Type, or EndInput, has to come before Ask, because
 * Ask runs in the test's own thread and nobody else could supply an answer while it waits. Shown
 * then reads the temporary file back.
 */
#include "cli/terminal_prompt.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "cli/terminal_output.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

// A prompt reading typed lines from a pipe and writing to a temporary file.
class TerminalPromptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(m_input), 0);
        ASSERT_EQ(::pipe(m_wake), 0);
        m_stream = std::tmpfile();
        ASSERT_NE(m_stream, nullptr);
        m_output = std::make_unique<CTerminalOutput>(m_stream);
    }
    void TearDown() override {
        for (int fd : {m_input[0], m_input[1], m_wake[0], m_wake[1]}) {
            if (fd >= 0) ::close(fd);
        }
        std::fclose(m_stream);
    }

    CTerminalPrompt Make(bool interactive, bool yes, Language language = Language::kEnglish) {
        CTerminalPrompt prompt(*m_output, m_input[0], interactive, yes, m_wake[0], language);
        // This subject is named when Ask is given none, or an empty one as in the first case of
        // the table below.
        prompt.SetSubject("movie.avi");
        return prompt;
    }
    void Type(const std::string& text) {
        ASSERT_EQ(::write(m_input[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Closing the one write end gives the reader end of file. The -1 keeps TearDown from closing
    // the descriptor twice.
    void EndInput() {
        ::close(m_input[1]);
        m_input[1] = -1;
    }
    // Returns everything printed since the file was last emptied, so a second call in a test
    // repeats the earlier text.
    std::string Shown() {
        std::fflush(m_stream);
        std::rewind(m_stream);
        std::string text;
        for (int c; (c = std::fgetc(m_stream)) != EOF;) text += static_cast<char>(c);
        return text;
    }

    int m_input[2] = {-1, -1};
    int m_wake[2] = {-1, -1};
    std::FILE* m_stream = nullptr;
    std::unique_ptr<CTerminalOutput> m_output;
};

constexpr platform::PromptStyle kYesNo = MB_YESNO | MB_ICONEXCLAMATION;
constexpr platform::PromptStyle kRetryCancel = MB_RETRYCANCEL | MB_ICONEXCLAMATION;

}  // namespace

TEST_F(TerminalPromptTest, OnATerminalShowsTheMessageAndTheKeysAndAsksUntilAnswered) {
    CTerminalPrompt prompt = Make(true, false);
    // Neither "maybe" nor the empty line is an answer, and "YES" counts in any case, so the
    // question appears three times.
    Type("maybe\n\nYES\n");
    EXPECT_EQ(prompt.Ask(IDP_OVERWRITE, kYesNo), IDYES);
    const std::string question = "kestrup-cli: 'movie.avi' already exists. Replace it? [y]es/[n]o ";
    EXPECT_EQ(Shown(), question + question + question);

    // Both lines are in the pipe before the first Ask, which must use up "n" and leave "r" for the
    // next question.
    Type("n\nr\n");
    EXPECT_EQ(prompt.Ask(IDP_OVERWRITE, kYesNo), IDNO);
    EXPECT_EQ(prompt.Ask(IDP_DISK_FULL, kRetryCancel), IDRETRY);
    EXPECT_NE(Shown().find("no room for 'movie.avi' [r]etry/[c]ancel "), std::string::npos);
    Type("C\n");
    EXPECT_EQ(prompt.Ask(IDP_DISK_FULL, kRetryCancel), IDCANCEL);
}

TEST_F(TerminalPromptTest, EndOfInputOrCtrlCAnswersTheWayThatEndsTheRun) {
    CTerminalPrompt prompt = Make(true, false);
    // One wake byte must settle both questions below, so its effect has to outlast the first Ask.
    ASSERT_EQ(::write(m_wake[1], "x", 1), 1);
    EXPECT_EQ(prompt.Ask(IDP_DISK_FULL, kRetryCancel), IDCANCEL);
    EXPECT_EQ(prompt.Ask(IDP_OVERWRITE, kYesNo), IDNO);

    // A new prompt with no wake descriptor, so that the end of input alone decides the answer.
    CTerminalPrompt atEnd(*m_output, m_input[0], true, false, -1);
    EndInput();
    EXPECT_EQ(atEnd.Ask(IDP_OVERWRITE, kYesNo), IDNO);
}

TEST_F(TerminalPromptTest, WithoutATerminalAnswersAtOnce) {
    // With yes set, overwriting is accepted, but a retry question still gets Cancel: with nobody
    // there to free space, Retry could repeat forever. MB_OK leaves no choice, so its line ends
    // without an arrow and answer.
    const struct {
        bool yes;
        platform::StringId id;
        platform::PromptStyle style;
        platform::Answer answer;
        platform::PromptSubject subject;
        Language language;
        const char* shown;
    } cases[] = {
        {false,
         IDP_OVERWRITE,
         kYesNo,
         IDNO,
         {},
         Language::kEnglish,
         "'movie.avi' already exists. Replace it? -> No"},
        {true,
         IDP_OVERWRITE,
         kYesNo,
         IDYES,
         {"m.000"},
         Language::kEnglish,
         "'m.000' already exists. Replace it? -> Yes"},
        {true,
         IDP_DISK_FULL,
         kRetryCancel,
         IDCANCEL,
         {"m.003", ENOSPC},
         Language::kEnglish,
         "no room for 'm.003': No space left on device -> Cancel"},
        {true,
         IDP_WRITE_FAILED,
         MB_OK,
         IDOK,
         {"m.001", EIO},
         Language::kEnglish,
         "cannot write 'm.001': Input/output error"},
        // The program's own texts, the file and the reason, and the answer, all in Japanese.
        {false,
         IDP_OVERWRITE,
         kYesNo,
         IDNO,
         {"m.000"},
         Language::kJapanese,
         "'m.000': すでにﾌｧｲﾙが存在します。上書きしてもよろしいですか。 -> いいえ"},
        {true,
         IDP_CANNOT_OPEN_WRITE,
         kRetryCancel,
         IDCANCEL,
         {"m.000", ENOSPC},
         Language::kJapanese,
         "'m.000': 書き込み先のﾌｧｲﾙを開けません。 (No space left on device) -> ｷｬﾝｾﾙ"},
    };
    for (const auto& c : cases) {
        std::fflush(m_stream);
        // Flushing first keeps old buffered text out of the emptied file, and rewinding afterwards
        // makes the next line start at offset 0 instead of behind a gap of zero bytes.
        ASSERT_EQ(::ftruncate(::fileno(m_stream), 0), 0);
        std::rewind(m_stream);
        CTerminalPrompt prompt = Make(false, c.yes, c.language);
        EXPECT_EQ(prompt.Ask(c.id, c.style, c.subject), c.answer) << static_cast<unsigned>(c.id);
        EXPECT_EQ(Shown(), "kestrup-cli: " + std::string(c.shown) + "\n");
    }
}
