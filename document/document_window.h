#pragma once

class CFileListPort;
class CFileTreePort;
class QWidget;

// The window side as the document sees it, implemented by its view: the two controls it
// drives, the main page shown, and the window its dialogs belong to.
class CDocumentWindow {
public:
    virtual CFileListPort& GetFileList() = 0;
    virtual CFileTreePort& GetFileTree() = 0;
    // 0 the Cut page, 1 the Join page, -1 for none.
    virtual int GetActivePage() const = 0;
    // An index that names no page is ignored.
    virtual void SetActivePage(int nPage) = 0;
    virtual QWidget* GetDialogParent() = 0;

protected:
    ~CDocumentWindow() = default;
};
