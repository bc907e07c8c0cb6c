/*
 * Ties a view to its document from construction to destruction, so a document, when given, must
 * outlive the view.
 */
#include "framework/view.h"

#include "framework/document.h"

CView::CView(CDocument* pDocument, QWidget* parent) : QWidget(parent), m_pDocument(pDocument) {
    if (m_pDocument) m_pDocument->AddView(this);
}

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

int CView::OnCreate() {
    return 0;
}

bool CView::OnCmdMsg(res::CommandId id, CCmdUI* pCmdUI) {
    if (CCmdTarget::OnCmdMsg(id, pCmdUI)) return true;
    return m_pDocument && m_pDocument->OnCmdMsg(id, pCmdUI);
}
