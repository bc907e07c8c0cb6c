#include "app/kestrup_app.h"

#include <QCoreApplication>
#include <QIcon>
#include <QStringList>
#include <QTimer>
#include <QTranslator>

#include "app/about_dlg.h"
#include "app/desktop_registration.h"
#include "app/kestrup_view.h"
#include "app/main_frame.h"
#include "app/window_language.h"
#include "document/kestrup_doc.h"
#include "framework/command_line_info.h"
#include "framework/message_box.h"
#include "framework/qt_modal_host.h"
#include "framework/single_doc_template.h"
#include "framework/termination_signals.h"
#include "platform/system_info.h"
#include "res/icons/icon_resources.h"
#include "res/resource.h"
#include "res/translation.h"
#include "res/version_info.h"

namespace {

constexpr std::string_view kDescription =
    "Cuts large files into numbered pieces and joins them back.\n"
    "Each FILE is added when the window comes up: a log file (*.kpl) to the join list,\n"
    "any other file to the cut list, unless --cut or --join names the page.";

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

// "2, 1, 0, 0" as "2.1.0.0".
QString VersionNumber() {
    const std::string_view version = res::GetVersionInfo().productVersion;
    return QString::fromUtf8(version.data(), static_cast<qsizetype>(version.size()))
        .remove(' ')
        .replace(',', '.');
}

}  // namespace

const MessageMapEntry CKestrupApp::messageEntries[] = {
    {ID_APP_ABOUT, framework::OnCommand<&CKestrupApp::OnAppAbout>, nullptr},
};
const MessageMap CKestrupApp::messageMap{&CWinApp::messageMap, messageEntries};

const MessageMap* CKestrupApp::GetMessageMap() const {
    return &messageMap;
}

CKestrupApp::CKestrupApp() = default;

CKestrupApp::~CKestrupApp() {
    ExitInstance();
}

bool CKestrupApp::InitInstance() {
    SetRegistryKey(IDS_REGISTRY_KEY);
    QCoreApplication::setApplicationVersion(VersionNumber());
    // Read first, so that --help and --version answer in the terminal's English and leave the
    // user's files alone. A start with files is a plain start: the document reads them itself.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo, kDescription);
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileNothing) {
        return ProcessShellCommand(cmdInfo);
    }

    // Before anything is written: from here on these signals end the program as Exit does.
    m_pTerminationSignals = std::make_unique<CTerminationSignals>();
    UseUserLanguage();
    res::InitIcons();
    UseFallbackIconTheme();
    CMessageBox::Install();
    CQtModalHost::Install();

    AddDocTemplate(
        CSingleDocTemplate::Create<CKestrupDoc, CMainFrame, CKestrupView>(IDR_MAINFRAME));
    // At every start, so that a moved program is found again.
    RegisterShellFileTypes();
    FixShellFileTypes();

    if (!ProcessShellCommand(cmdInfo)) return false;
    // A launcher's "Cut a file..." or "Join a log file..." names no file: the page's own
    // dialog asks for them once the window is up.
    if (cmdInfo.m_files.empty() && cmdInfo.m_nFilePage != CCommandLineInfo::ByKind) {
        const res::CommandId nCommand =
            cmdInfo.m_nFilePage == CCommandLineInfo::Cut ? ID_CUT_ADD : ID_APPEND_OPENLOG;
        QTimer::singleShot(0, GetMainFrame(),
                           [this, nCommand] { GetMainFrame()->OnCommand(nCommand); });
    }
    return true;
}

CKestrupDoc* CKestrupApp::GetDocument() const {
    CSingleDocTemplate* pTemplate = GetDocTemplate();
    return pTemplate ? static_cast<CKestrupDoc*>(pTemplate->GetDocument()) : nullptr;
}

CMainFrame* CKestrupApp::GetMainFrame() const {
    CSingleDocTemplate* pTemplate = GetDocTemplate();
    return pTemplate ? static_cast<CMainFrame*>(pTemplate->GetFrame()) : nullptr;
}

CDesktopRegistration CKestrupApp::GetDesktopRegistration() const {
    return {platform::GetModulePath(),
            GetDocTemplate()->GetDocString(CSingleDocTemplate::regFileTypeName)};
}

void CKestrupApp::RegisterShellFileTypes() {
    GetDesktopRegistration().RegisterFileType();
}

void CKestrupApp::FixShellFileTypes() {
    GetDesktopRegistration().RegisterTemplate();
}

void CKestrupApp::OnAppAbout() {
    CAboutDlg about(GetMainFrame());
    about.exec();
}

void CKestrupApp::UseUserLanguage() {
    const WindowLanguage language = WindowLanguage::Current();
    auto pTranslator = std::make_unique<QTranslator>();
    if (language.code.empty() || !pTranslator->load(QString::fromStdString(
                                     WindowLanguage::TranslationPath(language.code)))) {
        // The tables' own Japanese; Qt's file and folder choosers speak it too.
        LoadQtTranslation("ja");
        return;
    }
    QCoreApplication::installTranslator(pTranslator.get());
    m_pTranslator = std::move(pTranslator);
    res::InstallTranslation([](std::string_view context, std::string_view source) {
        return QCoreApplication::translate(std::string(context).c_str(),
                                           std::string(source).c_str())
            .toStdString();
    });
    LoadQtTranslation(language.code.c_str());
}
