#include "app/about_dlg.h"

#include <QAbstractButton>
#include <QShowEvent>

#include "framework/center_window.h"
#include "framework/dialog_builder.h"
#include "res/dialog_template.h"
#include "res/resource.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    if (const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(IDD_ABOUTBOX)) {
        CDialogBuilder(*dialogTemplate).Build(this);
    }
    if (auto* ok = qobject_cast<QAbstractButton*>(CDialogBuilder::GetDlgItem(this, IDOK))) {
        connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    }
}

void CAboutDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) framework::CenterWindow(this, parentWidget());
}
