#include "engine/jobs/progress_dlg.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "platform/modal_host.h"
#include "platform/modal_window.h"
#include "platform/prompt.h"
#include "platform/termination.h"
#include "res/resource.h"
#include "res/string_table.h"

void CProgressDlg::SetCaption(platform::StringId id) {
    m_strCaption = res::LoadString(id);
}

int CProgressDlg::RunWorker(std::int64_t nUpper, std::int64_t nStep, std::string strText,
                            platform::StringId nCaptionId, platform::WorkerThread::Proc worker) {
    m_nLower = 0;
    m_nUpper = nUpper;
    m_nStep = nStep;
    m_strText = std::move(strText);
    SetCaption(nCaptionId);
    m_pThread = platform::WorkerThread::CreateSuspended([this, worker = std::move(worker)] {
        platform::SetBeforeQuestion([this] { OnQuestion(); });
        platform::SetAfterQuestion([this] { OnAnswer(); });
        const unsigned result = worker();
        platform::SetBeforeQuestion({});
        platform::SetAfterQuestion({});
        return result;
    });
    // No dialog without its worker, but the user is told why nothing happens.
    if (!m_pThread) platform::MessageBox(IDP_CANNOT_START_THREAD, MB_OK);
    return DoModal();
}

int CProgressDlg::DoModal() {
    if (!m_pThread) return -1;
    const int result = platform::ModalHost().RunModal(*this);
    m_pThread->Join();
    m_pThread.reset();
    return result;
}

void CProgressDlg::PostCommand(unsigned id) {
    PostHeldSteps();
    // A phase that ends the run is shown as it ended, however fast it went.
    if (id == IDOK && m_phase.load() != Phase::kPieces && m_pWindow != nullptr) {
        m_pWindow->PostCommand(ID_PROGRESS_BYTES);
    }
    if (m_pWindow != nullptr) m_pWindow->PostCommand(id);
}

void CProgressDlg::Step() {
    ++m_nHeldSteps;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastStepPost < kStepInterval) return;
    m_lastStepPost = now;
    PostHeldSteps();
}

void CProgressDlg::OnQuestion() {
    // The bar is up to date when a question comes.
    PostHeldSteps();
    std::lock_guard lock(m_endedMutex);
    m_bQuestionOpen = true;
}

void CProgressDlg::OnAnswer() {
    const Answered answered{m_rate.Now(), m_nBytesDone.load()};
    std::lock_guard lock(m_endedMutex);
    m_bQuestionOpen = false;
    m_answered = answered;
}

void CProgressDlg::FollowQuestions() {
    std::optional<Answered> answered;
    bool bOpen = false;
    {
        std::lock_guard lock(m_endedMutex);
        answered = std::exchange(m_answered, std::nullopt);
        bOpen = m_bQuestionOpen;
    }
    // An answer from before the phase now shown is no part of its window.
    if (answered && answered->at >= m_rate.Started()) m_rate.Resume(answered->at, answered->done);
    if (bOpen) m_rate.Pause();
}

void CProgressDlg::PostHeldSteps() {
    if (m_nHeldSteps == 0) return;
    if (m_pWindow != nullptr) m_pWindow->PostCommands(ID_PROGRESS_STEP, m_nHeldSteps);
    m_nHeldSteps = 0;
}

unsigned CProgressDlg::GetTemplateId() const {
    return IDD_PROGRESS;
}

void CProgressDlg::AttachWindow(CModalWindow* window) {
    m_pWindow = window;
    m_ctrlProgress.Bind(window, IDC_PROGRESS);
}

bool CProgressDlg::OnInitDialog() {
    m_pWindow->SetItemText(IDC_PROGRESS_TEXT, m_strText);
    m_ctrlProgress.SetRange(0, 100);
    const std::int64_t span = m_nUpper - m_nLower;
    // With no span no step ever arrives; the value only must not fault.
    m_dStep = span != 0 ? static_cast<double>(m_nStep) / static_cast<double>(span) * 100.0 : 0.0;
    m_dPos = 0.0;
    m_ctrlProgress.SetPos(0);
    m_pWindow->SetCaption(m_strCaption);
    if (m_strFiguresFormat.empty()) m_strFiguresFormat = res::LoadString(IDS_PROGRESS_FIGURES);
    m_nBytesDone = 0;
    if (m_countTotal) m_nTotalBytes = m_pWindow->ShowsFigures() ? m_countTotal() : 0;
    m_rate.Start();
    {
        std::lock_guard lock(m_endedMutex);
        m_phaseStart = m_rate.Started();
        m_bQuestionOpen = false;
        m_answered.reset();
    }
    ShowFigures();
    m_bAbort = false;
    m_phase = Phase::kPieces;
    // The first step of the run goes out at once.
    m_nHeldSteps = 0;
    m_nStepsShown = 0;
    m_lastStepPost = {};
    m_pThread->Resume();
    return true;
}

void CProgressDlg::OnCommand(unsigned id) {
    switch (id) {
        case ID_PROGRESS_STEP:
            OnProgressStep();
            break;
        case ID_PROGRESS_PHASE:
            OnPhase();
            break;
        case ID_PROGRESS_BYTES:
            OnPhaseBytes();
            break;
        case IDCANCEL:
            OnCancel();
            break;
        case IDOK:
            OnOK();
            break;
        default:
            break;
    }
}

void CProgressDlg::AddBytes(std::uint64_t nBytes) {
    m_nBytesDone += nBytes;
    if (m_phase.load() == Phase::kPieces) return;
    // No steps in these phases: the bytes move the bar, a few times a second.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    std::int64_t last = m_lastBytesPost.load();
    if (now - last < std::chrono::nanoseconds(kPhaseInterval).count() ||
        !m_lastBytesPost.compare_exchange_strong(last, now)) {
        return;
    }
    if (m_pWindow != nullptr) m_pWindow->PostCommand(ID_PROGRESS_BYTES);
}

void CProgressDlg::BeginPhase(Phase phase, std::uint64_t total) {
    PostHeldSteps();
    if (m_phase.load() == Phase::kPieces) {
        m_nPiecesTotal = m_nTotalBytes.load();
        m_nPiecesDone = m_nBytesDone.load();
    } else {
        // Shown as it ended before the next phase shows, however fast it went.
        std::lock_guard lock(m_endedMutex);
        m_ended = Ended{m_nBytesDone.load(), m_nTotalBytes.load(), m_phaseStart};
    }
    {
        std::lock_guard lock(m_endedMutex);
        if (m_phase.load() == Phase::kPieces) m_piecesStart = m_phaseStart;
        const auto now = m_rate.Now();
        m_phaseStart = phase == Phase::kPieces ? m_piecesStart : now;
        // Back at the pieces after a check or a repair: their rate is measured again from
        // here, the time in between was no copying.
        if (phase == Phase::kPieces) m_answered = Answered{now, m_nPiecesDone};
    }
    if (phase == Phase::kPieces) {
        // Back to the pieces, where they were.
        m_nTotalBytes = total != 0 ? total : m_nPiecesTotal;
        m_nBytesDone = m_nPiecesDone;
    } else {
        m_countTotal = {};
        m_nTotalBytes = total;
        m_nBytesDone = 0;
    }
    m_phase = phase;
    m_lastBytesPost = 0;
    if (m_pWindow != nullptr) m_pWindow->PostCommand(ID_PROGRESS_PHASE);
}

bool CProgressDlg::Stopped() const {
    return IsAborted() || platform::TerminationRequested();
}

void CProgressDlg::OnPhase() {
    std::optional<Ended> ended;
    std::chrono::steady_clock::time_point start;
    {
        std::lock_guard lock(m_endedMutex);
        ended = std::exchange(m_ended, std::nullopt);
        start = m_phaseStart;
    }
    if (ended) {
        const auto [done, total, began] = *ended;
        m_rate.StartAt(began);
        if (m_rate.Update(done, total)) {
            m_pWindow->SetItemText(IDC_PROGRESS_FIGURES, m_rate.Text(m_strFiguresFormat));
        }
        m_ctrlProgress.SetPos(total == 0 ? 100
                                         : static_cast<int>(std::min(done, total) * 100 / total));
    }
    const Phase phase = m_phase.load();
    if (phase != Phase::kPieces) {
        m_pWindow->SetItemText(
            IDC_PROGRESS_TEXT,
            m_phaseText ? m_phaseText(phase) : std::string(res::LoadString(PhaseTextId(phase))));
        m_ctrlProgress.SetPos(0);
    } else {
        // Back at the pieces, where they were.
        m_pWindow->SetItemText(IDC_PROGRESS_TEXT, m_strText);
        m_ctrlProgress.SetPos(static_cast<int>(std::min(m_dPos, 100.0)));
    }
    m_rate.StartAt(start);
    ShowFigures();
}

void CProgressDlg::OnPhaseBytes() {
    // Posted in a phase that may have ended since: the pieces' bar is theirs.
    if (m_phase.load() == Phase::kPieces) return;
    const std::uint64_t total = m_nTotalBytes.load();
    const std::uint64_t done = std::min(m_nBytesDone.load(), total);
    const int pos = total == 0 ? 0 : static_cast<int>(done * 100 / total);
    ShowFigures(pos != m_ctrlProgress.GetPos());
    m_ctrlProgress.SetPos(pos);
}

platform::StringId CProgressDlg::PhaseTextId(Phase phase) {
    switch (phase) {
        case Phase::kFinishing:
            return IDS_PHASE_FINISHING;
        case Phase::kChecking:
            return IDS_PHASE_CHECKING;
        case Phase::kRebuilding:
            return IDS_PHASE_REBUILDING;
        case Phase::kPieces:
            break;
    }
    return IDS_PHASE_CHECKING;
}

void CProgressDlg::OnProgressStep() {
    ++m_nStepsShown;
    const double before = m_dPos;
    m_dPos += m_dStep;
    // First, so that a front end drawing both on one line (kestrup-cli) has the new figures.
    ShowFigures(static_cast<std::int64_t>(before) != static_cast<std::int64_t>(m_dPos));
    // Beyond 100 the bar shows full; the bound keeps the conversion defined when one piece
    // stands for far more than the whole (a 4 GiB cut size on a small source).
    m_ctrlProgress.SetPos(m_dPos < INT_MAX ? static_cast<int>(m_dPos) : INT_MAX);
}

void CProgressDlg::ShowFigures(bool bForce) {
    FollowQuestions();
    const std::uint64_t done = m_nBytesDone.load();
    const std::uint64_t total = m_nTotalBytes.load();
    if (bForce) {
        m_rate.UpdateNow(done, total);
    } else if (!m_rate.Update(done, total)) {
        // At most a few times a second, however fast the pieces come.
        return;
    }
    m_pWindow->SetItemText(IDC_PROGRESS_FIGURES, m_rate.Text(m_strFiguresFormat));
}

void CProgressDlg::OnCancel() {
    m_bAbort = true;
}

void CProgressDlg::OnOK() {
    m_pWindow->EndDialog(IDOK);
}
