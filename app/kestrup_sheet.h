#pragma once

#include <QMetaObject>
#include <QTabWidget>

#include "app/append_page.h"
#include "app/cut_page.h"

// The view's property sheet: the tabs "分割" (page 0) and "結合" (page 1) without buttons. It
// starts on the page that was shown when it last went, and stores that page as it goes.
class CKestrupSheet : public QTabWidget {
public:
    // Reads the start page; nothing is shown yet.
    CKestrupSheet();
    // Stores the page shown now, once the sheet has been created.
    ~CKestrupSheet() override;

    // Builds both pages, so both controls exist whichever page shows, and shows the start
    // page, which reports itself to the frame. From then on every page change is reported.
    void Create(QWidget* pParent);

    int GetActiveIndex() const { return currentIndex(); }
    // An index that names no page is ignored.
    void SetActivePage(int nPage);

    CCutPage m_pageCut;
    CAppendPage m_pageAppend;

private:
    void OnSetActive(int nPage);

    int m_nStartPage = 0;
    bool m_bCreated = false;
    QMetaObject::Connection m_pageChanged;
};
