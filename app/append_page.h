#pragma once

#include <QWidget>

#include "controls/file_tree_ctrl.h"

// The sheet's second page, "結合": the tree of join targets and their pieces, in the place of
// its template.
class CAppendPage : public QWidget {
public:
    CAppendPage();
    ~CAppendPage() override;

    // Builds the page from its template with the tree in its place, sets the tree up and
    // connects its drops, edits, drags and context menus to the program's document and main
    // window.
    void OnInitDialog();
    // Reports this page as the shown one to the main frame, which brings its menu and tool bar.
    bool OnSetActive();

    CFileTreeCtrl m_ctrlFileTree;
};
