#pragma once

#include <QWidget>

#include "framework/cmd_target.h"

class CDocument;

// The frame's client window. It sees commands first and passes what it does not handle on to
// its document.
class CView : public QWidget, public CCmdTarget {
public:
    CView(CDocument* pDocument, QWidget* parent);
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // Called by the frame once the view is in place; 0, or -1 to fail the frame's creation.
    virtual int OnCreate();

    bool OnCmdMsg(res::CommandId id, CCmdUI* pCmdUI) override;

private:
    CDocument* m_pDocument;
};
