#pragma once

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/application_port.h"
#include "framework/command_line_info.h"
#include "platform/prompt.h"

class CFrameWnd;
class CSingleDocTemplate;
class QTranslator;

// The application: last in the routing of commands, and the owner of the document template
// and of the main window's place. One object per process; the QApplication must exist before
// it starts.
class CWinApp : public CApplicationPort {
public:
    CWinApp();
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Names the profile: the organisation from string idOrganisation, the application from
    // AFX_IDS_APP_TITLE.
    void SetRegistryKey(platform::StringId idOrganisation);

    // The command line, the program's name first, as main() has it once Qt has taken its own
    // options; none by default.
    void SetArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
    // The files the command line named, in order, once it has been parsed.
    const std::list<std::string>& GetCommandLineFiles() const { return m_commandLineFiles; }
    // The page they go to.
    CCommandLineInfo::FilePage GetCommandLineFilePage() const { return m_nCommandLineFilePage; }

    // False ends the program without running the event loop; the exit status is then that of
    // ExitInstance.
    virtual bool InitInstance() = 0;
    // Runs the event loop; returns the exit status of ExitInstance.
    int Run();
    // The exit status.
    virtual int ExitInstance();

    CFrameWnd* GetMainWnd() const { return m_pMainWnd; }
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }

protected:
    // Qt's own texts (the buttons and labels of its standard dialogs) in the program's
    // language, from Qt's translation "qtbase_<language>"; left in English where missing.
    void LoadQtTranslation(const char* language);

    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate);
    // description heads the text of --help.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo, std::string_view description);
    // FileNew makes the document, its frame and view (ID_FILE_NEW); false when that fails, or
    // for FileNothing. Sets the exit status of a program that ends here.
    bool ProcessShellCommand(const CCommandLineInfo& rCmdInfo);

    void OnFileNew();
    void OnAppExit();

    const MessageMap* GetMessageMap() const override;
    static const MessageMapEntry messageEntries[];
    static const MessageMap messageMap;

    int m_nExitCode = 0;

private:
    std::unique_ptr<QTranslator> m_pQtTranslator;
    std::vector<std::string> m_arguments;
    std::list<std::string> m_commandLineFiles;
    CCommandLineInfo::FilePage m_nCommandLineFilePage = CCommandLineInfo::ByKind;
    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
};

// The application object, or nullptr when none exists.
CWinApp* AfxGetApp();
