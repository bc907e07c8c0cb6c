#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "engine/jobs/progress_ctrl.h"
#include "engine/jobs/transfer_rate.h"
#include "engine/recovery/run_progress.h"
#include "platform/modal_dialog.h"
#include "platform/prompt.h"
#include "platform/worker_thread.h"

class CModalWindow;

// The modal dialog behind every cut and join run: one line of text, a bar, a line of figures
// (bytes done of the total, rate, time left), Cancel. Its worker is created suspended and
// resumed once the window exists; the worker adds the bytes of each piece, posts
// ID_PROGRESS_STEP after it and IDOK as its last act, which alone closes the dialog. Cancel
// only raises the abort flag the worker polls before each piece. A run's later phases (recovery
// data, a check, a repair) count bytes rather than pieces: each shows its own line of text,
// and the bar follows their bytes.
class CProgressDlg : public CModalDialog, public CRunProgress {
public:
    CProgressDlg() = default;

    // The string-table text of id becomes the caption.
    void SetCaption(platform::StringId id);

    // One run behind the dialog: the range 0 to nUpper in steps of nStep, the text and the
    // caption of nCaptionId, then worker started suspended and DoModal. Nothing is shown when
    // no thread can be made.
    int RunWorker(std::int64_t nUpper, std::int64_t nStep, std::string strText,
                  platform::StringId nCaptionId, platform::WorkerThread::Proc worker);

    // Shows the dialog through the installed modal host, then waits for the worker and drops
    // it. Without a worker nothing is shown (only the worker could close it); the result is
    // then -1, otherwise IDOK.
    int DoModal();

    // For the worker: its PostMessage to the dialog (dropped when no window is up), after the
    // steps it still holds, and the flag it polls.
    void PostCommand(unsigned id);
    // For the worker, after each finished piece: ID_PROGRESS_STEP, delivered step by step but
    // posted in batches when pieces end faster than the eye can follow (each post wakes the
    // dialog's thread); steps held back go out at the next post, before a question, or at
    // the latest kStepInterval after the first of them, with the next step.
    void Step();
    static constexpr std::chrono::milliseconds kStepInterval{4};
    bool IsAborted() const { return m_bAbort.load(); }
    // The steps the window has shown in the last run: a cut's pieces in place.
    std::size_t GetStepsShown() const { return m_nStepsShown; }
    // For the worker, before the ID_PROGRESS_STEP of the bytes: the run's size, and its bytes
    // done so far.
    void SetTotalBytes(std::uint64_t nBytes) {
        m_countTotal = {};
        m_nTotalBytes = nBytes;
    }
    // The same, counted as the dialog comes up, and only when its window shows the figures:
    // a join's total costs a call per piece.
    void CountTotalBytes(std::function<std::uint64_t()> count) { m_countTotal = std::move(count); }
    void AddBytes(std::uint64_t nBytes) override;

    // For the worker: a phase after the pieces (or the pieces again); any thread may add its
    // bytes and ask whether to stop.
    void BeginPhase(Phase phase, std::uint64_t total) override;
    bool Stopped() const override;
    Phase CurrentPhase() const { return m_phase.load(); }
    // Cancel removes the piece under way rather than finishing it (a stream's, whose bytes may
    // be long in coming); set before the run, for a front end to say so.
    bool m_bCancelRemovesPiece = false;
    // The line of text of each phase after the pieces; a front end may say it its own way.
    std::function<std::string(Phase)> m_phaseText;
    // How often a phase's bytes move the bar, at most.
    static constexpr std::chrono::milliseconds kPhaseInterval{100};

    unsigned GetTemplateId() const override;
    void AttachWindow(CModalWindow* window) override;
    bool OnInitDialog() override;
    void OnCommand(unsigned id) override;

    void OnProgressStep();
    void OnCancel();
    void OnOK();

    CProgressCtrl m_ctrlProgress;
    std::string m_strText;
    std::atomic<bool> m_bAbort{false};
    // 64-bit, so a source of any size gives the right step.
    std::int64_t m_nLower = 0;
    std::int64_t m_nUpper = 100;
    std::int64_t m_nStep = 10;
    double m_dStep = 0.0;
    double m_dPos = 0.0;
    std::string m_strCaption;
    std::unique_ptr<platform::WorkerThread> m_pThread;
    // The figures line: %1 done, %2 total, %3 rate, %4 time left (IDS_PROGRESS_FIGURES unless
    // a front end sets its own), and the clock it is measured on.
    std::string m_strFiguresFormat;
    CTransferRate m_rate;

private:
    // New figures when due, or at once when the bar moved (bForce): the bytes, rate and time
    // left go with the bar.
    void ShowFigures(bool bForce = false);
    // The worker's questions as the rate hears of them: its clock stands while one is open.
    void FollowQuestions();
    void OnQuestion();
    void OnAnswer();
    void OnPhase();
    void OnPhaseBytes();
    static platform::StringId PhaseTextId(Phase phase);

    std::function<std::uint64_t()> m_countTotal;
    std::atomic<std::uint64_t> m_nTotalBytes{0};
    std::atomic<std::uint64_t> m_nBytesDone{0};
    void PostHeldSteps();

    // Set by the host before OnInitDialog (so before the worker runs) and cleared after the
    // worker's last post has been handled.
    CModalWindow* m_pWindow = nullptr;
    // The worker's: steps not yet posted, and when steps were last posted.
    std::size_t m_nHeldSteps = 0;
    std::size_t m_nStepsShown = 0;
    std::chrono::steady_clock::time_point m_lastStepPost;
    std::atomic<Phase> m_phase{Phase::kPieces};
    // The pieces' figures while a later phase shows its own (worker only).
    std::uint64_t m_nPiecesTotal = 0;
    std::uint64_t m_nPiecesDone = 0;
    // A phase's bytes done and total as it ended, until the window has shown them.
    std::mutex m_endedMutex;
    struct Ended {
        std::uint64_t done = 0;
        std::uint64_t total = 0;
        std::chrono::steady_clock::time_point start;
    };
    std::optional<Ended> m_ended;
    // When the phase under way began on the worker (its figures' rate goes from then).
    std::chrono::steady_clock::time_point m_phaseStart;
    std::chrono::steady_clock::time_point m_piecesStart;
    // A question the worker has open, and the last answer (with the bytes done then) not yet
    // told to the rate; under m_endedMutex.
    bool m_bQuestionOpen = false;
    struct Answered {
        std::chrono::steady_clock::time_point at;
        std::uint64_t done = 0;
    };
    std::optional<Answered> m_answered;
    // When a phase's bytes last posted a step (steady clock, nanoseconds).
    std::atomic<std::int64_t> m_lastBytesPost{0};
};
