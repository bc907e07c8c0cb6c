/*
 * Holds the process-wide application object and takes the program from its command line to its
 * exit code. ParseCommandLine keeps the files and page, ProcessShellCommand opens the document by
 * way of the ID_FILE_NEW command, Run enters Qt's event loop, and ExitInstance closes the
 * documents before returning the code.
 */
#include "framework/win_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

#include "framework/command_line_info.h"
#include "framework/frame_wnd.h"
#include "framework/qt_text.h"
#include "framework/single_doc_template.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

CWinApp* g_pApp = nullptr;

}  // namespace

const MessageMapEntry CWinApp::messageEntries[] = {
    {ID_FILE_NEW, framework::OnCommand<&CWinApp::OnFileNew>, nullptr},
    {ID_APP_EXIT, framework::OnCommand<&CWinApp::OnAppExit>, nullptr},
};
const MessageMap CWinApp::messageMap{&CCmdTarget::messageMap, messageEntries};

const MessageMap* CWinApp::GetMessageMap() const {
    return &messageMap;
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

CWinApp::CWinApp() {
    g_pApp = this;
}

CWinApp::~CWinApp() {
    if (m_pQtTranslator) QCoreApplication::removeTranslator(m_pQtTranslator.get());
    // A later CWinApp may have taken over the pointer, and its registration must survive this
    // one's end.
    if (g_pApp == this) g_pApp = nullptr;
}

void CWinApp::SetRegistryKey(platform::StringId idOrganisation) {
    QCoreApplication::setOrganizationName(framework::LoadText(idOrganisation));
    QCoreApplication::setApplicationName(framework::LoadText(AFX_IDS_APP_TITLE));
}

void CWinApp::LoadQtTranslation(const char* language) {
    auto pTranslator = std::make_unique<QTranslator>();
    // Loaded before the old translator is touched, so a missing translation file leaves the
    // current one installed.
    if (!pTranslator->load(QString("qtbase_") + language,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return;
    }
    if (m_pQtTranslator) QCoreApplication::removeTranslator(m_pQtTranslator.get());
    QCoreApplication::installTranslator(pTranslator.get());
    // installTranslator does not take ownership; the member keeps the translator alive while Qt
    // uses it.
    m_pQtTranslator = std::move(pTranslator);
}

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate) {
    m_pDocTemplate = std::move(pTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo, std::string_view description) {
    rCmdInfo.ParseCommandLine(m_arguments, description);
    m_commandLineFiles = rCmdInfo.m_files;
    m_nCommandLineFilePage = rCmdInfo.m_nFilePage;
}

bool CWinApp::ProcessShellCommand(const CCommandLineInfo& rCmdInfo) {
    if (rCmdInfo.m_nShellCommand == CCommandLineInfo::FileNothing) {
        m_nExitCode = rCmdInfo.m_nExitCode;
        return false;
    }
    OnCmdMsg(ID_FILE_NEW, nullptr);
    // Success is judged by whether a main window now exists, since OnFileNew drops the result of
    // OpenDocumentFile. Without one the exit code is 1.
    if (m_pMainWnd) return true;
    m_nExitCode = 1;
    return false;
}

int CWinApp::Run() {
    m_nExitCode = QApplication::exec();
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    if (m_pDocTemplate) m_pDocTemplate->CloseAllDocuments();
    return m_nExitCode;
}

void CWinApp::OnFileNew() {
    if (m_pDocTemplate) m_pDocTemplate->OpenDocumentFile();
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();
}
