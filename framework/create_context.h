#pragma once

class CDocument;
class CView;
class QWidget;

// Makes the view of a document as a child of its frame.
using ViewClass = CView* (*)(CDocument* pDocument, QWidget* pParent);

// What a frame needs while it is created to make its client: the document and the kind of
// view that shows it.
struct CCreateContext {
    CDocument* m_pCurrentDoc = nullptr;
    ViewClass m_pNewViewClass = nullptr;
};
