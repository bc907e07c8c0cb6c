#include "app/kestrup_view.h"

#include <qdrawutil.h>

#include <QPainter>

#include "app/main_frame.h"
#include "document/kestrup_doc.h"
#include "framework/frame_wnd.h"
#include "platform/system_info.h"

namespace {

// The static edge around the client, on every side.
constexpr int kEdge = 1;

}  // namespace

CKestrupView::CKestrupView(CDocument* pDocument, QWidget* pParent) : CView(pDocument, pParent) {}

CKestrupView::~CKestrupView() = default;

CKestrupDoc* CKestrupView::GetDocument() const {
    return dynamic_cast<CKestrupDoc*>(CView::GetDocument());
}

CKestrupDoc* CKestrupView::GetFrameDocument(const QWidget* pWidget) {
    const auto* pFrame = dynamic_cast<const CFrameWnd*>(pWidget->window());
    const auto* pView =
        pFrame ? dynamic_cast<const CKestrupView*>(pFrame->GetActiveView()) : nullptr;
    return pView ? pView->GetDocument() : nullptr;
}

int CKestrupView::OnCreate() {
    m_wndSheet.Create(this);
    // The pages have fixed sizes, which only the minimum hint counts: pages, tabs and frame.
    m_wndSheet.setGeometry(QRect(QPoint(kEdge, kEdge), m_wndSheet.minimumSizeHint()));
    m_wndSheet.show();
    return 0;
}

QSize CKestrupView::GetSheetClientSize() const {
    // The side edges' two pixels are counted on systems of version 4 and later only.
    const int nSideEdges = platform::GetOsMajorVersion() >= 4 ? 2 * kEdge : 0;
    return {m_wndSheet.width() + nSideEdges, m_wndSheet.height() + 2 * kEdge};
}

CFileListPort& CKestrupView::GetFileList() {
    return m_wndSheet.m_pageCut.m_ctrlFileList;
}

CFileTreePort& CKestrupView::GetFileTree() {
    return m_wndSheet.m_pageAppend.m_ctrlFileTree;
}

int CKestrupView::GetActivePage() const {
    const auto* pFrame = dynamic_cast<const CMainFrame*>(window());
    return pFrame ? pFrame->m_nActivePage : -1;
}

void CKestrupView::SetActivePage(int nPage) {
    m_wndSheet.SetActivePage(nPage);
}

QWidget* CKestrupView::GetDialogParent() {
    return window();
}

void CKestrupView::paintEvent(QPaintEvent* /*pEvent*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    qDrawShadePanel(&painter, rect(), palette(), true, kEdge);
}
