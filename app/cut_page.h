#pragma once

#include <QWidget>

#include "controls/file_list_ctrl.h"

// The sheet's first page, "分割": the list of files to cut, in the place of its template.
class CCutPage : public QWidget {
public:
    CCutPage();
    ~CCutPage() override;

    // Builds the page from its template with the list in its place, sets the list up and
    // connects its drops and context menus to the program's document and main window.
    void OnInitDialog();
    // Reports this page as the shown one to the main frame, which brings its menu and tool bar.
    bool OnSetActive();

    CFileListCtrl m_ctrlFileList;
};
