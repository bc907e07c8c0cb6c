#pragma once

#include <QDialog>

// The about box, built on template IDD_ABOUTBOX: the program's version and the Qt it runs on.
// OK closes it.
class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent);

protected:
    // Opens in the middle of its owner, as the system's dialogs do.
    void showEvent(QShowEvent* event) override;
};
