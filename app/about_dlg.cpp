#include "app/about_dlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QShowEvent>

#include "framework/center_window.h"
#include "framework/dialog_builder.h"
#include "res/dialog_template.h"
#include "res/resource.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    if (const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(IDD_ABOUTBOX)) {
        CDialogBuilder(*dialogTemplate).Build(this);
    }
    // The version of the Qt library the program runs on, which may be newer than the one it
    // was built with.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->text().contains("%1")) label->setText(label->text().arg(qVersion()));
    }
    if (auto* ok = qobject_cast<QAbstractButton*>(
            CDialogBuilder::GetDlgItem(this, platform::ControlId{IDOK}))) {
        connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    }
}

void CAboutDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) framework::CenterWindow(this, parentWidget());
}
