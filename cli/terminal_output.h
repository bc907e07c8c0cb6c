#pragma once

#include <cstdio>
#include <mutex>
#include <string_view>

// The terminal's error stream, shared by the progress bar (drawn by the main thread) and the
// questions (asked by the worker), so that a question never lands in the middle of the bar.
class CTerminalOutput {
public:
    explicit CTerminalOutput(std::FILE* stream);

    // A whole line; an open bar line is ended first. Said to an open question, it is the
    // answer given in the user's place and ends that question's line.
    void Line(std::string_view text);
    // Text left open for the answer the user types. Until AnswerTyped, the bar is not drawn,
    // so that it cannot overwrite the question.
    void Question(std::string_view text);
    // The user's Enter has ended the question's line.
    void AnswerTyped();
    // Redraws the bar line in place.
    void Bar(std::string_view text);
    // Ends an open bar line.
    void EndBar();
    // Clears the bar's line, as if it had never been drawn.
    void DropBar();

private:
    void BreakBar();

    std::mutex m_mutex;
    std::FILE* m_stream;
    bool m_barOpen = false;
    bool m_questionOpen = false;
};
