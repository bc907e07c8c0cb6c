#pragma once

#include <list>
#include <memory>
#include <string>

#include "framework/win_app.h"

class CKestrupDoc;
class CMainFrame;

// The program: names the profile, makes the document and the main window, shows the window,
// and at the end lets the window and then the document store their values.
class CKestrupApp : public CWinApp {
public:
    // files: the files named on the command line, in order, for the document to take.
    explicit CKestrupApp(std::list<std::string> files = {});
    ~CKestrupApp() override;

    bool InitInstance() override;
    int ExitInstance() override;

    CKestrupDoc* GetDocument() const { return m_pDocument.get(); }
    CMainFrame* GetMainFrame() const { return m_pFrame.get(); }

protected:
    void OnAppAbout();

    const MessageMap* GetMessageMap() const override;
    static const MessageMapEntry messageEntries[];
    static const MessageMap messageMap;

private:
    std::unique_ptr<CKestrupDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pFrame;
    std::list<std::string> m_files;
};
