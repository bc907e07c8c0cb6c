#include "framework/win_app.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

#include "framework/frame_wnd.h"
#include "framework/qt_text.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

CWinApp* g_pApp = nullptr;

}  // namespace

const MessageMapEntry CWinApp::messageEntries[] = {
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
    if (g_pApp == this) g_pApp = nullptr;
}

void CWinApp::SetRegistryKey(unsigned idOrganisation) {
    QCoreApplication::setOrganizationName(framework::LoadText(idOrganisation));
    QCoreApplication::setApplicationName(framework::LoadText(AFX_IDS_APP_TITLE));
}

void CWinApp::LoadQtTranslation(const char* language) {
    auto pTranslator = std::make_unique<QTranslator>();
    if (!pTranslator->load(QString("qtbase_") + language,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return;
    }
    if (m_pQtTranslator) QCoreApplication::removeTranslator(m_pQtTranslator.get());
    QCoreApplication::installTranslator(pTranslator.get());
    m_pQtTranslator = std::move(pTranslator);
}

int CWinApp::Run() {
    QApplication::exec();
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    return 0;
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();
}
