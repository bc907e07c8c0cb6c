#pragma once

#include <memory>

#include "framework/cmd_target.h"

class CFrameWnd;
class QTranslator;

// The application: last in the routing of commands, and the owner of the main window's place.
// One object per process; the QApplication must exist before it.
class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Names the profile: the organisation from string idOrganisation, the application from
    // AFX_IDS_APP_TITLE.
    void SetRegistryKey(unsigned idOrganisation);

    virtual bool InitInstance() = 0;
    // Runs the event loop; returns the exit code of ExitInstance.
    int Run();
    virtual int ExitInstance();

    CFrameWnd* GetMainWnd() const { return m_pMainWnd; }

    // Set as soon as the frame is constructed, so its client can find it while it is created.
    CFrameWnd* m_pMainWnd = nullptr;

protected:
    // Qt's own texts (the buttons and labels of its standard dialogs) in the program's
    // language, from Qt's translation "qtbase_<language>"; left in English where missing.
    void LoadQtTranslation(const char* language);

    void OnAppExit();

    const MessageMap* GetMessageMap() const override;
    static const MessageMapEntry messageEntries[];
    static const MessageMap messageMap;

private:
    std::unique_ptr<QTranslator> m_pQtTranslator;
};

// The application object, or nullptr when none exists.
CWinApp* AfxGetApp();
