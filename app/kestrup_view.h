#pragma once

#include "app/kestrup_sheet.h"
#include "framework/view.h"

class CKestrupDoc;

// The frame's client: the property sheet at its top-left corner inside a thin static edge,
// and button face around it. Nothing in it follows a change of its size.
class CKestrupView : public CView {
public:
    CKestrupView(CDocument* pDocument, QWidget* pParent);
    ~CKestrupView() override;

    CKestrupDoc* GetDocument() const;

    // Creates the sheet on its start page, sizes the frame once to fit the sheet and the bars,
    // then shows the sheet. 0, as the sheet's creation cannot fail.
    int OnCreate();

    CKestrupSheet m_wndSheet;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
