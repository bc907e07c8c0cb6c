#include "app/kestrup_sheet.h"

#include <QCoreApplication>
#include <QTabBar>

#include "framework/frame_wnd.h"
#include "settings/stored_values.h"

CKestrupSheet::CKestrupSheet() : m_nStartPage(settings::kActivePage.Get()) {}

CKestrupSheet::~CKestrupSheet() {
    // The pages are about to go, which would change the tab; the frame must not hear that.
    disconnect(m_pageChanged);
    if (m_bCreated) settings::kActivePage.Set(GetActiveIndex());
}

void CKestrupSheet::Create(QWidget* pParent) {
    setParent(pParent);
    m_pageCut.OnInitDialog();
    m_pageAppend.OnInitDialog();
    // The tabs in the pages' dialog font.
    setFont(m_pageCut.font());
    addTab(&m_pageCut, m_pageCut.windowTitle());
    addTab(&m_pageAppend, m_pageAppend.windowTitle());
    setAccessibleName(m_pageCut.windowTitle() + QCoreApplication::translate("CKestrupSheet", "・") +
                      m_pageAppend.windowTitle());
    // What's This on a page or its control opens the page's help, on the tabs the window's.
    CFrameWnd::SetHelpTopic(&m_pageCut, "cut.html");
    CFrameWnd::SetHelpTopic(&m_pageAppend, "join.html");
    CFrameWnd::SetHelpTopic(tabBar(), "window.html");
    // A stored index that names no page leaves the Cut page in front.
    SetActivePage(m_nStartPage);
    m_pageChanged =
        connect(this, &QTabWidget::currentChanged, this, [this](int nPage) { OnSetActive(nPage); });
    OnSetActive(GetActiveIndex());
    m_bCreated = true;
}

void CKestrupSheet::SetActivePage(int nPage) {
    if (nPage >= 0 && nPage < count()) setCurrentIndex(nPage);
}

void CKestrupSheet::OnSetActive(int nPage) {
    if (nPage == 0) {
        m_pageCut.OnSetActive();
    } else if (nPage == 1) {
        m_pageAppend.OnSetActive();
    }
}
