#include "app/kestrup_app.h"

#include <QIcon>
#include <QStringList>

#include "app/about_dlg.h"
#include "app/main_frame.h"
#include "document/kestrup_doc.h"
#include "framework/message_box.h"
#include "framework/qt_modal_host.h"
#include "res/icons/icon_resources.h"
#include "res/resource.h"

namespace {

// Without a desktop's icon theme nearly every file would show the program's own file icon.
void UseFallbackIconTheme() {
    QStringList paths = QIcon::themeSearchPaths();
    const QString systemIcons = "/usr/share/icons";
    if (!paths.contains(systemIcons)) {
        paths << systemIcons;
        QIcon::setThemeSearchPaths(paths);
    }
    // The fallback is asked only behind a named theme; hicolor is the base of every theme.
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName("hicolor");
    QIcon::setFallbackThemeName("Adwaita");
}

}  // namespace

const MessageMapEntry CKestrupApp::messageEntries[] = {
    {ID_APP_ABOUT, framework::OnCommand<&CKestrupApp::OnAppAbout>, nullptr},
};
const MessageMap CKestrupApp::messageMap{&CWinApp::messageMap, messageEntries};

const MessageMap* CKestrupApp::GetMessageMap() const {
    return &messageMap;
}

CKestrupApp::CKestrupApp(std::list<std::string> files) : m_files(std::move(files)) {}

CKestrupApp::~CKestrupApp() {
    ExitInstance();
}

bool CKestrupApp::InitInstance() {
    SetRegistryKey(IDS_REGISTRY_KEY);
    // The window is Japanese; so are Qt's file and folder choosers.
    LoadQtTranslation("ja");
    res::InitIcons();
    UseFallbackIconTheme();
    CMessageBox::Install();
    CQtModalHost::Install();

    m_pDocument = std::make_unique<CKestrupDoc>();
    m_pFrame = std::make_unique<CMainFrame>();
    // Reachable from the moment the client is created, before the window is.
    m_pMainWnd = m_pFrame.get();
    if (!m_pFrame->LoadFrame(IDR_MAINFRAME, m_pDocument.get())) return false;
    // Both pages' controls exist by now, whichever page shows.
    if (!m_pDocument->OnNewDocument(m_files)) return false;
    m_pFrame->show();
    return true;
}

int CKestrupApp::ExitInstance() {
    // The window stores its values first, the document its settings when it goes.
    if (m_pFrame) m_pFrame->DestroyWindow();
    m_pMainWnd = nullptr;
    m_pFrame.reset();
    m_pDocument.reset();
    return 0;
}

void CKestrupApp::OnAppAbout() {
    CAboutDlg about(m_pFrame.get());
    about.exec();
}
