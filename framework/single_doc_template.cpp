/*
 * Creates and tears down the document, frame and view as one set. OpenDocumentFile calls the
 * stored factory functions, and on failure undoes everything through CloseAllDocuments. The
 * destructor uses the same teardown, which therefore accepts members that are already empty.
 */
#include "framework/single_doc_template.h"

#include <string_view>

#include "framework/application_port.h"
#include "framework/document.h"
#include "framework/frame_wnd.h"
#include "platform/prompt.h"
#include "res/resource.h"
#include "res/string_table.h"

CSingleDocTemplate::CSingleDocTemplate(unsigned nIDResource, DocumentClass pDocClass,
                                       FrameClass pFrameClass, ViewClass pViewClass)
    : m_nIDResource(nIDResource),
      m_pDocClass(pDocClass),
      m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    CloseAllDocuments();
}

std::string CSingleDocTemplate::GetDocString(DocStringIndex index) const {
    std::string_view text = res::ResourceString(m_nIDResource);
    // Each pass drops one substring and its newline: with "A\nB\nC" and index 2, two passes leave
    // "C", and the final find, meeting no newline, keeps the rest. Too few substrings give an
    // empty string.
    for (int i = 0; i < index; ++i) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) return {};
        text.remove_prefix(newline + 1);
    }
    return std::string(text.substr(0, text.find('\n')));
}

bool CSingleDocTemplate::OpenDocumentFile() {
    m_pDocument = m_pDocClass();
    m_pFrame = m_pFrameClass();
    CApplicationPort* pApp = CApplicationPort::Current();
    // Reachable from the moment the client is created, before the window is.
    if (pApp && !pApp->m_pMainWnd) pApp->m_pMainWnd = m_pFrame.get();
    CCreateContext context{m_pDocument.get(), m_pViewClass};
    if (!m_pFrame->LoadFrame(m_nIDResource, &context) || !m_pDocument->OnNewDocument()) {
        platform::MessageBox(AFX_IDP_FAILED_TO_CREATE_DOC, MB_OK | MB_ICONEXCLAMATION);
        CloseAllDocuments();
        return false;
    }
    m_pFrame->show();
    return true;
}

void CSingleDocTemplate::CloseAllDocuments() {
    if (m_pFrame) m_pFrame->DestroyWindow();
    if (CApplicationPort* pApp = CApplicationPort::Current();
        pApp && pApp->m_pMainWnd == m_pFrame.get()) {
        pApp->m_pMainWnd = nullptr;
    }
    // The document must outlive the frame, because a view calls RemoveView on it while being
    // destroyed.
    m_pFrame.reset();
    m_pDocument.reset();
}
