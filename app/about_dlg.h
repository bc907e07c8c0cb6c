#pragma once

#include <QDialog>

// The about box, built on template IDD_ABOUTBOX; OK closes it.
class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent);
};
