#pragma once

#include <algorithm>
#include <vector>

#include "framework/cmd_target.h"

class CView;

// The program's data. Commands reach it after the view and before the frame.
class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // Called once the frame and its view exist, before the frame is shown; false fails the
    // start-up.
    virtual bool OnNewDocument() { return true; }

    // The views showing this document, in the order they were made; each view adds itself when
    // it is made and removes itself when it goes.
    const std::vector<CView*>& GetViews() const { return m_views; }
    void AddView(CView* pView) { m_views.push_back(pView); }
    void RemoveView(CView* pView) { std::erase(m_views, pView); }

private:
    std::vector<CView*> m_views;
};
