#pragma once

#include <QWidget>

class CKestrupDoc;

// What a page of the sheet asks of the window it sits in, without naming the frame or the view
// (which hold the sheet, and so the pages): the document, and its own page shown. CMainFrame
// implements it.
class CPageHost {
public:
    // The host of the window pWidget sits in; nullptr while it sits in none.
    static CPageHost* Of(const QWidget* pWidget) {
        return dynamic_cast<CPageHost*>(pWidget->window());
    }

    virtual CKestrupDoc* PageDocument() = 0;
    // Page nPage becomes the one shown, with its tool bar.
    virtual void ShowPage(int nPage) = 0;

protected:
    CPageHost() = default;
    ~CPageHost() = default;
};
