#include "framework/qt_modal_host.h"

#include <QApplication>

#include "framework/frame_wnd.h"
#include "framework/modal_dialog_window.h"
#include "framework/win_app.h"
#include "platform/modal_dialog.h"
#include "res/dialog_template.h"

namespace {

// Between two jobs of one command the window of the first has gone and no window may be
// active yet; the main window is the owner that is always there.
QWidget* DialogParent() {
    if (CWinApp* app = AfxGetApp(); app && app->GetMainWnd()) return app->GetMainWnd();
    return QApplication::activeWindow();
}

}  // namespace

int CQtModalHost::RunModal(CModalDialog& dialog) {
    const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(dialog.GetTemplateId());
    if (!dialogTemplate) return -1;

    CModalDialogWindow window(*dialogTemplate, dialog, DialogParent());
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
