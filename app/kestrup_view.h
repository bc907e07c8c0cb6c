#pragma once

#include <QSize>

#include "app/kestrup_sheet.h"
#include "document/document_window.h"
#include "framework/view.h"

class CKestrupDoc;

// The frame's client: the property sheet at its top-left corner inside a thin static edge,
// and button face around it. Nothing in it follows a change of its size. It is the document's
// window side: the pages' controls, the page shown, the window dialogs belong to.
class CKestrupView : public CView, public CDocumentWindow {
public:
    CKestrupView(CDocument* pDocument, QWidget* pParent);
    ~CKestrupView() override;

    CKestrupDoc* GetDocument() const;
    // The document of the active view of pWidget's frame; nullptr outside a frame.
    static CKestrupDoc* GetFrameDocument(const QWidget* pWidget);

    // Creates the sheet on its start page and shows it. 0, as the sheet's creation cannot fail.
    int OnCreate() override;
    // The client size that shows the whole sheet inside the edge: what the frame adds its
    // bars to when it sizes itself, once, after making them.
    QSize GetSheetClientSize() const;

    CFileListPort& GetFileList() override;
    CFileTreePort& GetFileTree() override;
    // The page the main frame shows; -1 outside one.
    int GetActivePage() const override;
    void SetActivePage(int nPage) override;
    QWidget* GetDialogParent() override;

    CKestrupSheet m_wndSheet;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
