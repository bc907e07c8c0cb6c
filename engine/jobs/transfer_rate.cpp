/*
 * Turns the byte counts a run reports into the text of its progress line. Update and UpdateNow
 * read the clock and pass the counts to Take, which stores them and works out an average rate over
 * the current window; Text formats what Take stored and reads no clock. StartAt and Resume move
 * the beginning of that window. Pause freezes the rate but not the counts.
 */
#include "engine/jobs/transfer_rate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Replaces the first occurrence alone; text without the key comes back unchanged. Text can chain
// these calls because no figure it puts in contains a percent sign.
std::string Replace(std::string text, std::string_view key, const std::string& value) {
    const std::size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, key.size(), value);
    return text;
}

}  // namespace

// An empty std::function throws when called, so the steady clock takes its place here.
CTransferRate::CTransferRate(Clock clock)
    : m_clock(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); }) {}

void CTransferRate::Start() {
    StartAt(m_clock());
}

void CTransferRate::StartAt(std::chrono::steady_clock::time_point start) {
    m_start = m_windowStart = start;
    m_nWindowDone = 0;
    m_bPaused = m_bAnswered = false;
    // Makes the next Update take figures at once, however soon it comes.
    m_bTaken = false;
    m_nDone = m_nTotal = 0;
    m_dRate = 0.0;
}

void CTransferRate::Pause() {
    m_bPaused = true;
}

void CTransferRate::Resume(std::chrono::steady_clock::time_point at, std::uint64_t nDone) {
    m_bPaused = false;
    // Stays set until the next StartAt, so Take keeps the old rate through a window too short or
    // without new bytes.
    m_bAnswered = true;
    m_windowStart = at;
    m_nWindowDone = nDone;
}

bool CTransferRate::Update(std::uint64_t nDone, std::uint64_t nTotal) {
    const auto now = m_clock();
    // A total of 0 is not known (a stream's): no byte is its last.
    if (m_bTaken && now - m_taken < kInterval && (nTotal == 0 || nDone < nTotal)) return false;
    Take(now, nDone, nTotal);
    return true;
}

void CTransferRate::UpdateNow(std::uint64_t nDone, std::uint64_t nTotal) {
    Take(m_clock(), nDone, nTotal);
}

void CTransferRate::Take(std::chrono::steady_clock::time_point now, std::uint64_t nDone,
                         std::uint64_t nTotal) {
    m_bTaken = true;
    m_taken = now;
    // Stored before the early returns below, so the bytes shown stay current even while the rate
    // stands still.
    m_nDone = nDone;
    // A piece that was not there at the start (its disk put in later) adds to the total.
    m_nTotal = nTotal == 0 ? 0 : std::max(nTotal, nDone);
    // While a question is open the time does not count.
    if (m_bPaused) return;
    const auto window = now - m_windowStart;
    // A window just begun after an answer would guess from a few bytes.
    if (m_bAnswered && window < kInterval) return;
    const double elapsed = std::chrono::duration<double>(window).count();
    // A count below the window's start gives 0 instead of wrapping round. With 50 MB done at the
    // answer and 80 MB ten seconds later, the rate is 3 MB/s, whatever came before the question.
    const std::uint64_t done = nDone > m_nWindowDone ? nDone - m_nWindowDone : 0;
    if (elapsed > 0.0 && done > 0) {
        m_dRate = static_cast<double>(done) / elapsed;
    } else if (!m_bAnswered) {
        m_dRate = 0.0;
    }
}

std::string CTransferRate::Text(std::string_view format) const {
    std::string rate = "--";
    std::string left = "-:--";
    if (m_dRate > 0.0) {
        rate = FormatBytes(static_cast<std::uint64_t>(m_dRate)) + "/s";
        const std::uint64_t remaining = m_nTotal > m_nDone ? m_nTotal - m_nDone : 0;
        // Rounded up, so time left never shows as 0:00 while bytes remain: 10 bytes at 4 B/s are
        // 2.5 s, shown as 0:03.
        const auto seconds = static_cast<std::int64_t>(std::ceil(remaining / m_dRate));
        if (m_nTotal != 0) left = FormatDuration(std::chrono::seconds(seconds));
    }
    std::string text(format);
    text = Replace(std::move(text), "%1", FormatBytes(m_nDone));
    text = Replace(std::move(text), "%2", m_nTotal != 0 ? FormatBytes(m_nTotal) : "?");
    text = Replace(std::move(text), "%3", rate);
    return Replace(std::move(text), "%4", left);
}

std::string CTransferRate::FormatBytes(std::uint64_t nBytes) {
    if (nBytes < 1000) return std::to_string(nBytes) + " B";
    static constexpr std::array<const char*, 6> kUnits = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(nBytes) / 1000.0;
    std::size_t unit = 0;
    // Rounded as shown: 999.7 KB is shown as 1.0 MB, not as 1000 KB.
    while (unit + 1 < kUnits.size() && value >= 999.5) {
        value /= 1000.0;
        ++unit;
    }
    char buffer[32];
    // From 9.95 on, one decimal would round to "10.0", so the decimal is dropped there: 9.94 gives
    // "9.9" and 9.96 gives "10".
    std::snprintf(buffer, sizeof buffer, value < 9.95 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
    return buffer;
}

std::string CTransferRate::FormatDuration(std::chrono::seconds duration) {
    // A negative duration counts as 0. 3723 s splits into 1 hour, 62 % 60 = 2 minutes and 3
    // seconds, shown as 1:02:03.
    const auto total = duration.count() < 0 ? 0 : duration.count();
    const auto hours = total / 3600;
    const auto minutes = total / 60 % 60;
    const auto seconds = total % 60;
    char buffer[48];
    if (hours > 0) {
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", static_cast<long long>(hours),
                      static_cast<long long>(minutes), static_cast<long long>(seconds));
    } else {
        std::snprintf(buffer, sizeof buffer, "%lld:%02lld", static_cast<long long>(minutes),
                      static_cast<long long>(seconds));
    }
    return buffer;
}
