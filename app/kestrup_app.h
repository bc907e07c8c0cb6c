#pragma once

#include <memory>

#include "framework/win_app.h"

class CDesktopRegistration;
class CKestrupDoc;
class CMainFrame;
class CTerminationSignals;
class QTranslator;

// The program: names the profile, ties the document, the main window and its view in one
// template, registers the log file type with the desktop, and makes the document and its
// window, which read the files named on the command line. At the end the window and then the
// document store their values.
class CKestrupApp : public CWinApp {
public:
    CKestrupApp();
    ~CKestrupApp() override;

    bool InitInstance() override;

    CKestrupDoc* GetDocument() const;
    CMainFrame* GetMainFrame() const;

protected:
    void OnAppAbout();

    const MessageMap* GetMessageMap() const override;
    static const MessageMapEntry messageEntries[];
    static const MessageMap messageMap;

private:
    // For this program, with the document's name of its file type.
    CDesktopRegistration GetDesktopRegistration() const;
    // The log file type, its icon and the program's open action on the user's desktop.
    void RegisterShellFileTypes();
    // The template log file offered for new files. No print action is ever declared.
    void FixShellFileTypes();

    // The window's texts, and Qt's own, in the user's language when the program has it.
    void UseUserLanguage();

    std::unique_ptr<QTranslator> m_pTranslator;
    // SIGTERM and SIGHUP close the window as Exit does.
    std::unique_ptr<CTerminationSignals> m_pTerminationSignals;
};
