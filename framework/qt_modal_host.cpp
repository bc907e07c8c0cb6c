#include "framework/qt_modal_host.h"

#include <QApplication>

#include "framework/modal_dialog_window.h"
#include "platform/modal_dialog.h"
#include "res/dialog_template.h"

int CQtModalHost::RunModal(CModalDialog& dialog) {
    const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(dialog.GetTemplateId());
    if (!dialogTemplate) return -1;

    CModalDialogWindow window(*dialogTemplate, dialog, QApplication::activeWindow());
    window.setWindowModality(Qt::ApplicationModal);
    dialog.AttachWindow(&window);
    dialog.OnInitDialog();
    const int result = window.Run();
    window.Detach();
    dialog.AttachWindow(nullptr);
    return result;
}

void CQtModalHost::Install() {
    static CQtModalHost host;
    platform::SetModalHost(&host);
}
