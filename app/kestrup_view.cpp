#include "app/kestrup_view.h"

#include <qdrawutil.h>

#include <QPainter>

#include "document/kestrup_doc.h"
#include "platform/system_info.h"

namespace {

// The static edge around the client, on every side.
constexpr int kEdge = 1;
// Room for the menu, the tool bar and the status bar below the sheet.
constexpr int kBarsHeight = 100;

}  // namespace

CKestrupView::CKestrupView(CDocument* pDocument, QWidget* pParent) : CView(pDocument, pParent) {}

CKestrupView::~CKestrupView() = default;

CKestrupDoc* CKestrupView::GetDocument() const {
    return dynamic_cast<CKestrupDoc*>(CView::GetDocument());
}

int CKestrupView::OnCreate() {
    m_wndSheet.Create(this);
    // The pages have fixed sizes, which only the minimum hint counts: pages, tabs and frame.
    m_wndSheet.setGeometry(QRect(QPoint(kEdge, kEdge), m_wndSheet.minimumSizeHint()));

    // The frame cannot be resized, so this size holds for the whole run. The edge's two
    // pixels are counted on systems of version 4 and later.
    const int nEdges = platform::GetOsMajorVersion() >= 4 ? 2 * kEdge : 0;
    window()->setFixedSize(m_wndSheet.width() + nEdges, m_wndSheet.height() + kBarsHeight);

    m_wndSheet.show();
    return 0;
}

void CKestrupView::paintEvent(QPaintEvent* /*pEvent*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    qDrawShadePanel(&painter, rect(), palette(), true, kEdge);
}
