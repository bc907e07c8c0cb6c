#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The figures of a run's progress line: the bytes done of the total, the rate and the time
// left, measured on a clock a test can script. New figures are due at most every kInterval,
// and always once the last byte is done. The rate is the average since the run started or,
// after a question, since its answer: the time a question stood open is no time worked.
class CTransferRate {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds kInterval{250};

    // The steady clock unless given another.
    explicit CTransferRate(Clock clock = {});

    // The run starts now, or when it started (a time of Now()).
    void Start();
    void StartAt(std::chrono::steady_clock::time_point start);
    // The time on its clock, and when the run started.
    std::chrono::steady_clock::time_point Now() const { return m_clock(); }
    std::chrono::steady_clock::time_point Started() const { return m_start; }
    // True when new figures are due (and taken): the first call, kInterval after the last
    // figures taken, or the last byte done.
    bool Update(std::uint64_t nDone, std::uint64_t nTotal);
    // The same, whenever it was last taken: for figures that go with a bar that moved.
    void UpdateNow(std::uint64_t nDone, std::uint64_t nTotal);
    // A question opened: the rate stands still until Resume. Resume starts the rate's window
    // again at the answer (a time of Now()) with the bytes done then; until that window is
    // kInterval long the rate from before the question stands.
    void Pause();
    void Resume(std::chrono::steady_clock::time_point at, std::uint64_t nDone);
    bool Paused() const { return m_bPaused; }
    // format with %1 the bytes done, %2 the total, %3 the rate and %4 the time left; before a
    // rate is known (nothing done yet) "--" stands for the rate and "-:--" for the time; a
    // total of 0, not known, shows as "?" with "-:--" left.
    std::string Text(std::string_view format) const;

    // Decimal units, as file managers show sizes: "999 B", "1.5 KB", "612 MB", "2.0 GB".
    static std::string FormatBytes(std::uint64_t nBytes);
    // "0:07", "12:34", "1:02:03".
    static std::string FormatDuration(std::chrono::seconds duration);

private:
    void Take(std::chrono::steady_clock::time_point now, std::uint64_t nDone, std::uint64_t nTotal);

    Clock m_clock;
    std::chrono::steady_clock::time_point m_start;
    // The rate's window: since the start or the last answer, and the bytes done then.
    std::chrono::steady_clock::time_point m_windowStart;
    std::uint64_t m_nWindowDone = 0;
    bool m_bPaused = false;
    bool m_bAnswered = false;
    std::chrono::steady_clock::time_point m_taken;
    bool m_bTaken = false;
    std::uint64_t m_nDone = 0;
    std::uint64_t m_nTotal = 0;
    // Bytes per second; 0 while unknown.
    double m_dRate = 0.0;
};
