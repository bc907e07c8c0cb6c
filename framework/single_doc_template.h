#pragma once

#include <memory>
#include <string>

#include "framework/create_context.h"

class CDocument;
class CFrameWnd;

// Ties the program's one document to its main frame and the frame's view, under one resource
// id: the frame's title, icon and menu, and the document string.
class CSingleDocTemplate {
public:
    using DocumentClass = std::unique_ptr<CDocument> (*)();
    using FrameClass = std::unique_ptr<CFrameWnd> (*)();

    CSingleDocTemplate(unsigned nIDResource, DocumentClass pDocClass, FrameClass pFrameClass,
                       ViewClass pViewClass);
    ~CSingleDocTemplate();
    CSingleDocTemplate(const CSingleDocTemplate&) = delete;
    CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;

    template <class TDocument, class TFrame, class TView>
    static std::unique_ptr<CSingleDocTemplate> Create(unsigned nIDResource);

    // The substrings of the document string, in their order.
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName,
    };
    std::string GetDocString(DocStringIndex index) const;

    // A new document: the document is made, then the frame, whose creation makes the view;
    // then the document takes what the program was started with, and the frame is shown as the
    // application's main window. On failure the framework's message is shown and nothing is
    // left; the result is false.
    bool OpenDocumentFile();
    // The frame stores its values as its window goes, then the document as it goes.
    void CloseAllDocuments();

    CDocument* GetDocument() const { return m_pDocument.get(); }
    CFrameWnd* GetFrame() const { return m_pFrame.get(); }

private:
    unsigned m_nIDResource;
    DocumentClass m_pDocClass;
    FrameClass m_pFrameClass;
    ViewClass m_pViewClass;
    std::unique_ptr<CDocument> m_pDocument;
    std::unique_ptr<CFrameWnd> m_pFrame;
};

template <class TDocument, class TFrame, class TView>
std::unique_ptr<CSingleDocTemplate> CSingleDocTemplate::Create(unsigned nIDResource) {
    return std::make_unique<CSingleDocTemplate>(
        nIDResource, []() -> std::unique_ptr<CDocument> { return std::make_unique<TDocument>(); },
        []() -> std::unique_ptr<CFrameWnd> { return std::make_unique<TFrame>(); },
        [](CDocument* pDocument, QWidget* pParent) -> CView* {
            return new TView(pDocument, pParent);
        });
}
