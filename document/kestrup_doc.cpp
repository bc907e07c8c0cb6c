#include "document/kestrup_doc.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <algorithm>
#include <filesystem>
#include <new>

#include "document/advanced_prop_page.h"
#include "document/append_prop_page.h"
#include "document/cut_prop_page.h"
#include "document/document_window.h"
#include "document/file_list_port.h"
#include "document/file_tree_port.h"
#include "engine/archive/archive.h"
#include "engine/archive/archive_exception.h"
#include "engine/archive/path_rules.h"
#include "engine/checksums/checksum_file.h"
#include "engine/jobs/append_file.h"
#include "engine/jobs/checksum_check.h"
#include "engine/jobs/output_flush.h"
#include "engine/jobs/piece_set.h"
#include "framework/cmd_ui.h"
#include "framework/frame_wnd.h"
#include "framework/property_sheet.h"
#include "framework/qt_text.h"
#include "framework/view.h"
#include "framework/win_app.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/prompt.h"
#include "platform/termination.h"
#include "res/resource.h"
#include "res/string_table.h"
#include "settings/cut_size_presets.h"
#include "settings/job_settings_store.h"
#include "settings/stored_values.h"

namespace {

// The filter's label as the program has always shown it. On this system "*.*" would hide
// every file without a dot in its name, so the pattern behind the label is "*".
constexpr const char* kAllFilesLabel = "全てのﾌｧｲﾙ(*.*)";
constexpr const char* kAllFilesPattern = "(*)";
// Log files in any case, as their type is registered.
// And numbered pieces, each opened as the whole set it belongs to.
constexpr const char* kLogFilesLabel = "Kestrup ﾛｸﾞﾌｧｲﾙ・分割したﾌｧｲﾙ(*.kpl;*.000)";
constexpr const char* kLogFilesPattern =
    "(*.[kK][pP][lL] *.[0-9][0-9][0-9] *.[0-9][0-9][0-9][0-9]*)";

// The framework's standard message for a file that cannot be read.
platform::StringId FileErrorPrompt(const CArchiveException& e) {
    return e.m_cause == CArchiveException::endOfFile ? AFX_IDP_ARCH_ENDOFFILE
                                                     : AFX_IDP_FILE_GENERIC;
}

}  // namespace

const MessageMapEntry CKestrupDoc::messageEntries[] = {
    {ID_CUT, framework::OnCommand<&CKestrupDoc::OnCut>,
     framework::OnUpdate<&CKestrupDoc::OnUpdateCut>},
    {ID_CUT_ADD, framework::OnCommand<&CKestrupDoc::OnCutAdd>,
     framework::OnUpdate<&CKestrupDoc::OnUpdateCutAdd>},
    {ID_CUT_DELETE, framework::OnCommand<&CKestrupDoc::OnCutDelete>,
     framework::OnUpdate<&CKestrupDoc::OnUpdateCutDelete>},
    {ID_CUT_DELETEALL, framework::OnCommand<&CKestrupDoc::OnCutDeleteAll>,
     framework::OnUpdate<&CKestrupDoc::OnUpdateCutDeleteAll>},
    // Always enabled: no update handler.
    {ID_OPTIONS, framework::OnCommand<&CKestrupDoc::OnOptions>, nullptr},
    {ID_APPEND, framework::OnCommand<&CKestrupDoc::OnAppend>,
     framework::OnUpdate<&CKestrupDoc::OnUpdateAppend>},
    {ID_APPEND_NEW, framework::OnCommand<&CKestrupDoc::OnAppendNew>,
     framework::OnUpdate<&CKestrupDoc::OnUpdateAppendNew>},
    {ID_APPEND_OPENLOG, framework::OnCommand<&CKestrupDoc::OnAppendOpenLog>,
     framework::OnUpdate<&CKestrupDoc::OnUpdateAppendOpenLog>},
    {ID_APPEND_ADD, framework::OnCommand<&CKestrupDoc::OnAppendAdd>,
     framework::OnUpdate<&CKestrupDoc::OnUpdateAppendAdd>},
    {ID_APPEND_DELETE, framework::OnCommand<&CKestrupDoc::OnAppendDelete>,
     framework::OnUpdate<&CKestrupDoc::OnUpdateAppendDelete>},
    {ID_APPEND_RENAME, framework::OnCommand<&CKestrupDoc::OnAppendRename>,
     framework::OnUpdate<&CKestrupDoc::OnUpdateAppendRename>},
    {ID_APPEND_SORT, framework::OnCommand<&CKestrupDoc::OnAppendSort>,
     framework::OnUpdate<&CKestrupDoc::OnUpdateAppendSort>},
};
const MessageMap CKestrupDoc::messageMap{&CCmdTarget::messageMap, messageEntries};

const MessageMap* CKestrupDoc::GetMessageMap() const {
    return &messageMap;
}

CKestrupDoc::CKestrupDoc()
    : m_fnChooseCutFiles([](QWidget* pParent) {
          return ShowFileDialog(pParent, IDS_CUTADD_TITLE, kAllFilesLabel, kAllFilesPattern);
      }),
      m_fnChooseLogFiles([](QWidget* pParent) {
          return ShowFileDialog(pParent, IDS_OPENLOG_TITLE, kLogFilesLabel, kLogFilesPattern);
      }),
      m_fnChoosePieceFiles([](QWidget* pParent) {
          return ShowFileDialog(pParent, IDS_APPENDADD_TITLE, kAllFilesLabel, kAllFilesPattern);
      }) {
    LoadSettings();
}

CKestrupDoc::~CKestrupDoc() {
    DeleteContents();
    SaveSettings();
}

void CKestrupDoc::LoadSettings() {
    m_nSize = settings::kSize.Get();
    m_dwFreeSize = settings::kFreeSize.Get();
    m_bCutSelectOnly = settings::kCutSelectOnly.Get();
    m_bLogFileSave = settings::kLogFileSave.Get();
    m_cutSettings = settings::StoredCutSettings();
    settings::ReadAdvancedCutSettings(m_cutSettings);
    m_joinSettings = settings::StoredJoinSettings();
    // The window's joins offer to rebuild lost pieces from recovery data beside the log.
    m_joinSettings.offerRepair = true;
    m_AppendList.SetSettings(m_joinSettings);
}

void CKestrupDoc::SaveSettings() {
    settings::kSize.Set(m_nSize);
    settings::kFreeSize.Set(m_dwFreeSize);
    settings::kCutSelectOnly.Set(m_bCutSelectOnly);
    settings::kLogFileSave.Set(m_bLogFileSave);
    settings::StoreCutSettings(m_cutSettings);
    settings::StoreJoinSettings(m_joinSettings);
}

void CKestrupDoc::ApplySettings() {
    if (const auto size = settings::CutSizeOf(m_nSize, m_dwFreeSize)) {
        m_cutSettings.cutSize = *size;
    }
    // Read by the next run of each job, as the user has just set them.
    for (const std::unique_ptr<CCutFile>& pJob : m_CutList) pJob->m_settings = m_cutSettings;
    m_AppendList.SetSettings(m_joinSettings);
}

CDocumentWindow* CKestrupDoc::GetWindow() const {
    return GetViews().empty() ? nullptr : dynamic_cast<CDocumentWindow*>(GetViews().front());
}

CFileListPort* CKestrupDoc::GetFileList() const {
    CDocumentWindow* pWindow = GetWindow();
    return pWindow ? &pWindow->GetFileList() : nullptr;
}

CFileTreePort* CKestrupDoc::GetFileTree() const {
    CDocumentWindow* pWindow = GetWindow();
    return pWindow ? &pWindow->GetFileTree() : nullptr;
}

int CKestrupDoc::GetActivePage() const {
    const CDocumentWindow* pWindow = GetWindow();
    return pWindow ? pWindow->GetActivePage() : -1;
}

bool CKestrupDoc::HasSelection() const {
    CFileListPort* pList = GetFileList();
    return pList && !pList->GetSelectedFiles()->empty();
}

void CKestrupDoc::AddCutFile(const std::string& strName) {
    CFileListPort* pList = GetFileList();
    if (!pList) return;
    // A job's path is a full path (a command line may name a file relative to the current
    // folder): the piece names are made from it.
    const std::string strPath =
        engine::AbsolutePath(engine::kNativeStyle, strName, platform::GetCurrentDirectory());
    // By identity too: ./m.avi and m.avi, or a link and its file, are one file added twice.
    platform::File::Id id;
    const bool bKnown = platform::GetFileId(strPath, id) == platform::Error::kNone;
    for (const std::unique_ptr<CCutFile>& pJob : m_CutList) {
        if (pJob->GetPathName() == strPath || (bKnown && pJob->GetSourceId() == id)) {
            platform::MessageBox(IDP_ALREADY_ADDED, MB_OK);
            return;
        }
    }
    // A folder, or a link to one, as a file manager's drop brings it.
    std::error_code error;
    if (std::filesystem::is_directory(strPath, error)) {
        platform::MessageBox(IDP_FOLDER_NOT_CUT, MB_OK, strPath);
        return;
    }
    if (!pList->AddFile(strPath)) {
        platform::MessageBox(IDP_CANNOT_OPEN, MB_OK);
        return;
    }
    try {
        m_CutList.push_back(std::make_unique<CCutFile>(strPath, m_cutSettings));
    } catch (const CCutFile::CCutFileException&) {
        // The job has told the user why.
        pList->RemoveFile(strPath);
    }
}

void CKestrupDoc::RemoveCutFile(const std::string& strPath) {
    const auto job = std::find_if(m_CutList.begin(), m_CutList.end(), [&strPath](const auto& pJob) {
        return pJob->GetPathName() == strPath;
    });
    if (job != m_CutList.end()) m_CutList.erase(job);
    if (CFileListPort* pList = GetFileList()) pList->RemoveFile(strPath);
}

bool CKestrupDoc::OnNewDocument() {
    DeleteContents();
    const CWinApp* pApp = AfxGetApp();
    if (!pApp) return true;
    CDocumentWindow* pWindow = GetWindow();
    const CCommandLineInfo::FilePage page = pApp->GetCommandLineFilePage();
    std::vector<std::string> pieces;
    for (const std::string& strArg : pApp->GetCommandLineFiles()) {
        // As a file dialog or a drop gives it: ../m/movie.kpl would show its pieces as
        // /c/../m/movie.000, and be written back there.
        const std::string strPath = platform::TidyPath(strArg);
        const bool bLogFile = engine::HasLogExtension(strPath);
        const bool bJoin =
            page == CCommandLineInfo::Join || (page == CCommandLineInfo::ByKind && bLogFile);
        // A log file that cannot be read has been reported; the other files still come.
        if (!bJoin)
            AddCutFile(strPath);
        else if (!bLogFile && CPieceSet::Named(strPath))
            pieces.push_back(strPath);
        else
            OpenLogFile(strPath);
        if (pWindow) pWindow->SetActivePage(bJoin ? 1 : 0);
    }
    // As the log dialog has them: the sets after the log files.
    OpenPieceSets(pieces);
    if (pWindow && page != CCommandLineInfo::ByKind) {
        pWindow->SetActivePage(page == CCommandLineInfo::Join ? 1 : 0);
    }
    return true;
}

bool CKestrupDoc::OpenLogFile(const std::string& strPath) {
    platform::File file;
    // Only a regular file: a device or a pipe is no log, and reading one need never end.
    if (file.OpenForRead(strPath) != platform::Error::kNone || !file.IsRegularFile()) {
        platform::MessageBox(IDP_CANNOT_OPEN_LOG, MB_OK);
        return true;
    }
    std::unique_ptr<CAppendFile> pJob;
    try {
        pJob = std::make_unique<CAppendFile>();
        CArchive ar(file, CArchive::load, strPath);
        pJob->Serialize(ar);
    } catch (const std::bad_alloc&) {
        platform::MessageBox(IDP_OUT_OF_MEMORY, MB_OK);
        return true;
    } catch (const CArchiveException& e) {
        // The partly read job goes; nothing else has changed.
        platform::MessageBox(FileErrorPrompt(e), MB_OK, strPath);
        return false;
    }
    AddTarget(std::move(pJob));
    return true;
}

void CKestrupDoc::AddTarget(std::unique_ptr<CAppendFile> pJob) {
    CAppendFile* pAdded = m_AppendList.Add(std::move(pJob));
    if (!pAdded) {
        platform::MessageBox(IDP_ALREADY_ADDED, MB_OK);
        return;
    }
    if (CFileTreePort* pTree = GetFileTree()) pTree->AddTarget(*pAdded);
}

void CKestrupDoc::OpenPieceSets(const std::vector<std::string>& paths) {
    OpenSets(CJoinList::SourcesOf(paths).sets);
}

void CKestrupDoc::OpenSets(std::vector<CPieceSet> sets) {
    for (CPieceSet& set : sets) {
        const std::string strStem = set.GetFolder() + set.GetStem();
        switch (set.Gather()) {
            case CPieceSet::Status::kComplete:
                if (set.ConfirmOneCut()) AddTarget(set.MakeJob(set.GetStem()));
                break;
            case CPieceSet::Status::kNoFirst:
                platform::MessageBox(IDP_NO_FIRST_PIECE, MB_OK, strStem);
                break;
            case CPieceSet::Status::kGap:
                platform::MessageBox(
                    IDP_PIECE_MISSING, MB_OK,
                    res::FormatString2(IDS_PIECE_MISSING_DETAIL, set.PiecePath(set.GetNumber()),
                                       set.PiecePath(set.GetHighest())));
                break;
            case CPieceSet::Status::kUnreadable:
                platform::MessageBox(IDP_FOLDER_UNREADABLE, MB_OK, set.GetFolder());
                break;
        }
    }
}

void CKestrupDoc::InsertPiece(const std::string& strPath) {
    CFileTreePort* pTree = GetFileTree();
    const auto pos = pTree ? pTree->GetSelectedPosition() : std::nullopt;
    if (!pos) return;
    if (!m_AppendList.InsertPiece(pos->nTarget, pos->nPiece, strPath)) return;
    pTree->InsertPiece(strPath);
}

void CKestrupDoc::RemoveAppendItem() {
    CFileTreePort* pTree = GetFileTree();
    const auto pos = pTree ? pTree->GetSelectedPosition() : std::nullopt;
    if (!pos) return;
    if (m_AppendList.Remove(pos->nTarget, pos->nPiece, m_bLogFileSave) == CAppendFile::kNotFound) {
        return;
    }
    pTree->DeleteSelectedItem();
}

void CKestrupDoc::RenameAppendTarget(const std::string& strNewName, int nTarget) {
    m_AppendList.Rename(nTarget, strNewName);
}

std::string CKestrupDoc::GetSelectedText() const {
    CFileTreePort* pTree = GetFileTree();
    return pTree ? pTree->GetSelectedText() : std::string();
}

void CKestrupDoc::DeleteContents() {
    m_CutList.clear();
    // Every job has ended by now; a SIGTERM that stopped one must not stop the write-back.
    platform::ClearTermination();
    if (m_bLogFileSave) m_AppendList.SaveLogFiles();
    m_AppendList.clear();
}

void CKestrupDoc::OnCut() {
    // Taken once, before any run: the update rules rebuild the control's list meanwhile.
    std::list<std::string> selected;
    if (m_bCutSelectOnly) {
        if (CFileListPort* pList = GetFileList()) selected = *pList->GetSelectedFiles();
    }
    // What the last cut left said is no longer news.
    CFrameWnd* pFrame = AfxGetApp() ? AfxGetApp()->GetMainWnd() : nullptr;
    if (pFrame) pFrame->SetMessageText({});
    // Each run ends before the next starts, under its modal progress dialog, so nothing can
    // change the list meanwhile; how a run ended does not stop the others.
    for (const std::unique_ptr<CCutFile>& pJob : m_CutList) {
        // After SIGTERM or SIGHUP the window is closing: no further job starts.
        if (platform::TerminationRequested()) break;
        if (m_bCutSelectOnly &&
            std::find(selected.begin(), selected.end(), pJob->GetPathName()) == selected.end()) {
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        pJob->Cut();
        // The pieces already whole stay, without the log a completed cut writes.
        const std::size_t nPieces = pJob->GetPiecesWritten();
        if (pFrame && pJob->GetRunEnd() == RunEnd::kCancelled && nPieces > 0) {
            pFrame->SetMessageText(framework::Utf8(
                res::FormatString(IDS_CUT_CANCELLED_PIECES, std::to_string(nPieces))));
        }
        NotifyEnd(IDS_NOTIFY_CUT, pJob->GetPathName(), pJob->GetRunEnd(), false, start);
    }
}

void CKestrupDoc::OnUpdateCut(CCmdUI& cmdUI) {
    cmdUI.Enable(IsCutPageShown() && (m_bCutSelectOnly ? HasSelection() : !m_CutList.empty()));
}

void CKestrupDoc::OnCutAdd() {
    for (const std::string& strPath : AskForFiles(m_fnChooseCutFiles)) AddCutFile(strPath);
}

void CKestrupDoc::OnUpdateCutAdd(CCmdUI& cmdUI) {
    cmdUI.Enable(IsCutPageShown());
}

void CKestrupDoc::OnCutDelete() {
    CFileListPort* pList = GetFileList();
    if (!pList) return;
    // A copy: the update rules rebuild the control's list whenever the event loop idles.
    const std::list<std::string> selected = *pList->GetSelectedFiles();
    for (const std::string& strPath : selected) RemoveCutFile(strPath);
}

void CKestrupDoc::OnUpdateCutDelete(CCmdUI& cmdUI) {
    cmdUI.Enable(IsCutPageShown() && HasSelection());
}

void CKestrupDoc::OnCutDeleteAll() {
    for (auto job = m_CutList.begin(); job != m_CutList.end();) {
        // Past the node before it goes.
        const std::string strPath = (*job++)->GetPathName();
        RemoveCutFile(strPath);
    }
}

void CKestrupDoc::OnUpdateCutDeleteAll(CCmdUI& cmdUI) {
    cmdUI.Enable(IsCutPageShown() && !m_CutList.empty());
}

void CKestrupDoc::OnAppend() {
    // A name still being edited (the command came by the mouse) is the one joined; taken
    // later, it would change under the worker.
    if (CFileTreePort* pTree = GetFileTree()) pTree->EndEditLabelNow();
    // Each run ends before the next starts, under its modal progress dialog, so nothing can
    // change the list meanwhile; how a run ended does not stop the others.
    for (const std::unique_ptr<CAppendFile>& pJob : m_AppendList) {
        if (platform::TerminationRequested()) break;
        const auto start = std::chrono::steady_clock::now();
        const bool bMismatch = AppendChecked(*pJob);
        NotifyEnd(IDS_NOTIFY_JOIN, pJob->GetName(), pJob->GetRunEnd(), bMismatch, start);
    }
}

bool CKestrupDoc::AppendChecked(CAppendFile& job) {
    // As kestrup-cli join does: a checksum file that cannot be read checks nothing.
    CChecksumFile sidecar;
    const std::string strSidecar = CChecksumCheck::SidecarFor(job);
    job.SetHashTarget(sidecar.Read(strSidecar, job.GetPieceList().size()) ==
                      CChecksumFile::ReadResult::kRead);
    job.Append();
    if (!job.GetHashTarget() || job.GetRunEnd() != CAppendFile::RunEnd::kCompleted) return false;
    if (CChecksumCheck::CheckJoined(sidecar, job) != CChecksumCheck::State::kBad) return false;
    const std::string strJoined =
        engine::JoinTargetPath(engine::kNativeStyle, job.GetName(), job.GetLogDir(),
                               job.GetSettings().writeDir)
            .path;
    std::string strFiles = res::FormatString2(IDS_CHECKSUM_FILES, strJoined, strSidecar);
    // Which piece to fetch again, when a piece's own line tells.
    std::string strPieces;
    for (const std::string& strName : CChecksumCheck::MismatchedPieces(sidecar, job)) {
        strPieces +=
            (strPieces.empty() ? std::string() : std::string(res::LoadString(IDS_LIST_SEPARATOR))) +
            strName;
    }
    if (!strPieces.empty()) {
        strFiles += "\n" + res::FormatString(IDS_CHECKSUM_BAD_PIECES, strPieces);
    }
    platform::MessageBox(IDP_CHECKSUM_MISMATCH, MB_OK | MB_ICONEXCLAMATION, strFiles);
    return true;
}

void CKestrupDoc::NotifyEnd(platform::StringId nWhatId, const std::string& strName, RunEnd end,
                            bool bMismatch, std::chrono::steady_clock::time_point start) {
    if (end == RunEnd::kNone || std::chrono::steady_clock::now() - start < m_notifyAfter) return;
    const bool bAway = m_fnUserAway ? m_fnUserAway()
                                    : QGuiApplication::applicationState() != Qt::ApplicationActive;
    if (!bAway) return;
    platform::StringId nHowId = IDS_END_FAILED;
    if (bMismatch) {
        nHowId = IDS_END_MISMATCH;
    } else if (end == RunEnd::kCompleted) {
        nHowId = IDS_END_COMPLETED;
    } else if (end != RunEnd::kFailed) {
        nHowId = IDS_END_CANCELLED;
    }
    m_notifier.Notify(
        framework::LoadText(AFX_IDS_APP_TITLE),
        framework::Utf8(res::FormatString2(nWhatId, strName, res::LoadString(nHowId))));
}

void CKestrupDoc::OnUpdateAppend(CCmdUI& cmdUI) {
    cmdUI.Enable(IsAppendPageShown() && !m_AppendList.empty());
}

void CKestrupDoc::OnAppendNew() {
    CAppendFile& job = m_AppendList.AddNew();
    if (CFileTreePort* pTree = GetFileTree()) pTree->AddTarget(job);
}

void CKestrupDoc::OnUpdateAppendNew(CCmdUI& cmdUI) {
    cmdUI.Enable(IsAppendPageShown());
}

void CKestrupDoc::OnAppendOpenLog() {
    // Every other file chosen is opened as a log file.
    const std::list<std::string> chosen = AskForFiles(m_fnChooseLogFiles);
    CJoinList::Sources sources = CJoinList::SourcesOf({chosen.begin(), chosen.end()});
    for (const CJoinList::File& file : sources.files) {
        if (!OpenLogFile(file.path)) return;
    }
    OpenSets(std::move(sources.sets));
}

void CKestrupDoc::OnUpdateAppendOpenLog(CCmdUI& cmdUI) {
    cmdUI.Enable(IsAppendPageShown());
}

void CKestrupDoc::OnAppendAdd() {
    // The selection stays, so after a piece they come in the reverse of the dialog's order.
    for (const std::string& strPath : AskForFiles(m_fnChoosePieceFiles)) InsertPiece(strPath);
}

void CKestrupDoc::OnUpdateAppendAdd(CCmdUI& cmdUI) {
    cmdUI.Enable(IsAppendPageShown() && !GetSelectedText().empty());
}

void CKestrupDoc::OnAppendDelete() {
    // Taken once its item had left the list, the name went to the target after it.
    if (CFileTreePort* pTree = GetFileTree()) pTree->EndEditLabelNow();
    RemoveAppendItem();
}

void CKestrupDoc::OnUpdateAppendDelete(CCmdUI& cmdUI) {
    cmdUI.Enable(IsAppendPageShown() && !GetSelectedText().empty());
}

void CKestrupDoc::OnAppendRename() {
    if (CFileTreePort* pTree = GetFileTree()) pTree->EditLabel();
}

void CKestrupDoc::OnUpdateAppendRename(CCmdUI& cmdUI) {
    // A target is selected, not a piece.
    CFileTreePort* pTree = GetFileTree();
    cmdUI.Enable(IsAppendPageShown() && pTree && pTree->IsTargetSelected());
}

void CKestrupDoc::OnAppendSort() {
    CFileTreePort* pTree = GetFileTree();
    const auto pos = pTree ? pTree->GetSelectedPosition() : std::nullopt;
    // A piece has nothing to sort.
    if (!pos || pos->nPiece >= 0) return;
    if (m_AppendList.SortPieces(pos->nTarget)) pTree->SortSelectedItem();
}

void CKestrupDoc::OnUpdateAppendSort(CCmdUI& cmdUI) {
    CFileTreePort* pTree = GetFileTree();
    cmdUI.Enable(IsAppendPageShown() && pTree && pTree->IsTargetSelected());
}

std::list<std::string> CKestrupDoc::AskForFiles(const ChooseFiles& fnChoose) const {
    CDocumentWindow* pWindow = GetWindow();
    return fnChoose(pWindow ? pWindow->GetDialogParent() : nullptr);
}

void CKestrupDoc::OnOptions() {
    CCutPropPage pageCut;
    pageCut.m_nExtStart = m_cutSettings.extStart;
    pageCut.m_bLogging = m_cutSettings.logging;
    pageCut.m_bTextCutMode = m_cutSettings.textCutMode;
    pageCut.m_nSize = m_nSize;
    pageCut.m_strCutWriteDir = m_cutSettings.writeDir;
    pageCut.m_nFreeSize = static_cast<int>(m_dwFreeSize);
    pageCut.m_bCutSelectOnly = m_bCutSelectOnly;

    CAppendPropPage pageAppend;
    pageAppend.m_strAppendWriteDir = m_joinSettings.writeDir;
    pageAppend.m_bLogFileSave = m_bLogFileSave;

    CAdvancedPropPage pageAdvanced;
    pageAdvanced.m_bChecksum = m_cutSettings.checksum;
    pageAdvanced.m_bJoinScript = m_cutSettings.joinScript;
    pageAdvanced.m_nLogEncoding = settings::LogEncodingNumber(m_cutSettings.logEncoding);
    pageAdvanced.m_nJobs = static_cast<int>(m_cutSettings.jobs);
    pageAdvanced.m_nFlush = static_cast<int>(m_cutSettings.flush);
    pageAdvanced.m_nRecoveryPercent = static_cast<int>(m_cutSettings.recoveryPercent);

    CDocumentWindow* pWindow = GetWindow();
    CPropertySheet sheet(IDS_OPTIONS_CAPTION, pWindow ? pWindow->GetDialogParent() : nullptr,
                         GetActivePage());
    sheet.AddPage(&pageCut);
    sheet.AddPage(&pageAppend);
    sheet.AddPage(&pageAdvanced);
    if (sheet.DoModal() != IDOK) return;

    m_cutSettings.logging = pageCut.m_bLogging;
    m_cutSettings.textCutMode = pageCut.m_bTextCutMode;
    m_cutSettings.extStart = pageCut.m_nExtStart;
    m_cutSettings.writeDir =
        engine::NormalizeWriteDir(engine::kNativeStyle, pageCut.m_strCutWriteDir);
    m_nSize = pageCut.m_nSize;
    m_dwFreeSize = static_cast<std::uint32_t>(pageCut.m_nFreeSize);
    m_bCutSelectOnly = pageCut.m_bCutSelectOnly;
    m_joinSettings.writeDir =
        engine::NormalizeWriteDir(engine::kNativeStyle, pageAppend.m_strAppendWriteDir);
    m_bLogFileSave = pageAppend.m_bLogFileSave;
    m_cutSettings.checksum = pageAdvanced.m_bChecksum;
    m_cutSettings.joinScript = pageAdvanced.m_bJoinScript;
    m_cutSettings.logEncoding = settings::LogEncodingOf(pageAdvanced.m_nLogEncoding);
    m_cutSettings.jobs = settings::JobsOf(pageAdvanced.m_nJobs);
    m_cutSettings.flush = m_joinSettings.flush = COutputFlush::ModeOf(pageAdvanced.m_nFlush);
    m_cutSettings.recoveryPercent = settings::RecoveryPercentOf(pageAdvanced.m_nRecoveryPercent);
    ApplySettings();
}

std::list<std::string> CKestrupDoc::ShowFileDialog(QWidget* pParent, platform::StringId nTitleId,
                                                   const char* pszLabel, const char* pszPattern) {
    QFileDialog dialog(pParent, framework::LoadText(nTitleId));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The desktop's own dialog where it has one. Either shows the label as it stands.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(QCoreApplication::translate("CKestrupDoc", pszLabel) + ' ' + pszPattern);
    std::list<std::string> paths;
    if (dialog.exec() == QDialog::Accepted) {
        for (const QString& file : dialog.selectedFiles()) paths.push_back(file.toStdString());
    }
    return paths;
}
