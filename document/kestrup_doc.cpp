#include "document/kestrup_doc.h"

#include <QFileDialog>
#include <algorithm>

#include "app/kestrup_view.h"
#include "app/main_frame.h"
#include "controls/file_list_ctrl.h"
#include "document/append_prop_page.h"
#include "document/cut_prop_page.h"
#include "engine/append_file.h"
#include "engine/path_rules.h"
#include "framework/cmd_ui.h"
#include "framework/property_sheet.h"
#include "framework/qt_text.h"
#include "platform/file_system.h"
#include "platform/prompt.h"
#include "res/resource.h"
#include "res/string_table.h"
#include "settings/cut_size_presets.h"
#include "settings/stored_values.h"

namespace {

// The filter's label as the program has always shown it. On this system "*.*" would hide
// every file without a dot in its name, so the pattern behind the label is "*".
constexpr const char* kAllFilesLabel = "全てのﾌｧｲﾙ(*.*)";
constexpr const char* kAllFilesPattern = "(*)";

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
};
const MessageMap CKestrupDoc::messageMap{&CCmdTarget::messageMap, messageEntries};

const MessageMap* CKestrupDoc::GetMessageMap() const {
    return &messageMap;
}

CKestrupDoc::CKestrupDoc() : m_fnChooseCutFiles(&CKestrupDoc::ShowFileDialog) {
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
    CCutFile::m_nExtStart = settings::kExt.Get();
    CCutFile::m_bLogging = settings::kLogging.Get();
    CCutFile::m_bTextCutMode = settings::kTextCutMode.Get();
    CCutFile::SetCutWriteDir(settings::kCutWriteDir.Get());
    CAppendFile::SetAppendWriteDir(settings::kAppendWriteDir.Get());
    m_bLogFileSave = settings::kLogFileSave.Get();
    ApplyCutSize();
}

void CKestrupDoc::SaveSettings() {
    settings::kSize.Set(m_nSize);
    settings::kFreeSize.Set(m_dwFreeSize);
    settings::kCutSelectOnly.Set(m_bCutSelectOnly);
    settings::kExt.Set(CCutFile::m_nExtStart);
    settings::kLogging.Set(CCutFile::m_bLogging);
    settings::kTextCutMode.Set(CCutFile::m_bTextCutMode);
    settings::kCutWriteDir.Set(CCutFile::GetCutWriteDir());
    settings::kAppendWriteDir.Set(CAppendFile::GetAppendWriteDir());
    settings::kLogFileSave.Set(m_bLogFileSave);
}

void CKestrupDoc::ApplyCutSize() {
    if (const auto size = settings::CutSizeOf(m_nSize, m_dwFreeSize)) CCutFile::m_dwCutSize = *size;
}

CKestrupView* CKestrupDoc::GetView() const {
    return GetViews().empty() ? nullptr : dynamic_cast<CKestrupView*>(GetViews().front());
}

CFileListCtrl* CKestrupDoc::GetFileList() const {
    CKestrupView* pView = GetView();
    return pView ? &pView->m_wndSheet.m_pageCut.m_ctrlFileList : nullptr;
}

int CKestrupDoc::GetActivePage() const {
    CKestrupView* pView = GetView();
    const auto* pFrame = pView ? dynamic_cast<const CMainFrame*>(pView->window()) : nullptr;
    return pFrame ? pFrame->m_nActivePage : -1;
}

bool CKestrupDoc::HasSelection() const {
    CFileListCtrl* pList = GetFileList();
    return pList && !pList->GetSelectedFiles()->empty();
}

void CKestrupDoc::AddCutFile(const std::string& strName) {
    CFileListCtrl* pList = GetFileList();
    if (!pList) return;
    // A job's path is a full path (a command line may name a file relative to the current
    // folder): the piece names are made from it.
    const std::string strPath =
        engine::AbsolutePath(engine::kNativeStyle, strName, platform::GetCurrentDirectory());
    for (const std::unique_ptr<CCutFile>& pJob : m_CutList) {
        if (pJob->GetPathName() == strPath) {
            platform::MessageBox(IDP_ALREADY_ADDED, MB_OK);
            return;
        }
    }
    if (!pList->AddFile(strPath)) {
        platform::MessageBox(IDP_CANNOT_OPEN, MB_OK);
        return;
    }
    try {
        m_CutList.push_back(std::make_unique<CCutFile>(strPath));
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
    if (CFileListCtrl* pList = GetFileList()) pList->RemoveFile(strPath);
}

void CKestrupDoc::Serialize(CArchive& /*ar*/) {}

void CKestrupDoc::DeleteContents() {
    m_CutList.clear();
}

void CKestrupDoc::OnCut() {
    // Taken once, before any run: the update rules rebuild the control's list meanwhile.
    std::list<std::string> selected;
    if (m_bCutSelectOnly) {
        if (CFileListCtrl* pList = GetFileList()) selected = *pList->GetSelectedFiles();
    }
    // Each run ends before the next starts, under its modal progress dialog, so nothing can
    // change the list meanwhile; how a run ended does not stop the others.
    for (const std::unique_ptr<CCutFile>& pJob : m_CutList) {
        if (m_bCutSelectOnly &&
            std::find(selected.begin(), selected.end(), pJob->GetPathName()) == selected.end()) {
            continue;
        }
        pJob->Cut();
    }
}

void CKestrupDoc::OnUpdateCut(CCmdUI& cmdUI) {
    cmdUI.Enable(IsCutPageShown() && (m_bCutSelectOnly ? HasSelection() : !m_CutList.empty()));
}

void CKestrupDoc::OnCutAdd() {
    CKestrupView* pView = GetView();
    for (const std::string& strPath : m_fnChooseCutFiles(pView ? pView->window() : nullptr)) {
        AddCutFile(strPath);
    }
}

void CKestrupDoc::OnUpdateCutAdd(CCmdUI& cmdUI) {
    cmdUI.Enable(IsCutPageShown());
}

void CKestrupDoc::OnCutDelete() {
    CFileListCtrl* pList = GetFileList();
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

void CKestrupDoc::OnOptions() {
    CCutPropPage pageCut;
    pageCut.m_nExtStart = CCutFile::m_nExtStart;
    pageCut.m_bLogging = CCutFile::m_bLogging;
    pageCut.m_bTextCutMode = CCutFile::m_bTextCutMode;
    pageCut.m_nSize = m_nSize;
    pageCut.m_strCutWriteDir = CCutFile::GetCutWriteDir();
    pageCut.m_nFreeSize = static_cast<int>(m_dwFreeSize);
    pageCut.m_bCutSelectOnly = m_bCutSelectOnly;

    CAppendPropPage pageAppend;
    pageAppend.m_strAppendWriteDir = CAppendFile::GetAppendWriteDir();
    pageAppend.m_bLogFileSave = m_bLogFileSave;

    CKestrupView* pView = GetView();
    CPropertySheet sheet(IDS_OPTIONS_CAPTION, pView ? pView->window() : nullptr, GetActivePage());
    sheet.AddPage(&pageCut);
    sheet.AddPage(&pageAppend);
    if (sheet.DoModal() != IDOK) return;

    CCutFile::m_bLogging = pageCut.m_bLogging;
    CCutFile::m_bTextCutMode = pageCut.m_bTextCutMode;
    CCutFile::m_nExtStart = pageCut.m_nExtStart;
    CCutFile::SetCutWriteDir(pageCut.m_strCutWriteDir);
    m_nSize = pageCut.m_nSize;
    m_dwFreeSize = static_cast<std::uint32_t>(pageCut.m_nFreeSize);
    m_bCutSelectOnly = pageCut.m_bCutSelectOnly;
    ApplyCutSize();
    CAppendFile::SetAppendWriteDir(pageAppend.m_strAppendWriteDir);
    m_bLogFileSave = pageAppend.m_bLogFileSave;
}

std::list<std::string> CKestrupDoc::ShowFileDialog(QWidget* pParent) {
    QFileDialog dialog(pParent, framework::LoadText(IDS_CUTADD_TITLE));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The desktop's own dialog where it has one. Either shows the label as it stands.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(QString::fromUtf8(kAllFilesLabel) + ' ' + kAllFilesPattern);
    std::list<std::string> paths;
    if (dialog.exec() == QDialog::Accepted) {
        for (const QString& file : dialog.selectedFiles()) paths.push_back(file.toStdString());
    }
    return paths;
}
