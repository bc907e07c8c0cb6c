#pragma once

#include <QTreeWidget>
#include <QWidget>

// The sheet's second page, "結合": the tree of join targets and their pieces, in the place of
// its template.
class CAppendPage : public QWidget {
public:
    CAppendPage();
    ~CAppendPage() override;

    // Builds the page from its template with the tree in its place.
    void OnInitDialog();
    // Reports this page as the shown one to the main frame, which brings its menu and tool bar.
    bool OnSetActive();

    QTreeWidget m_ctrlFileTree;
};
