/*
 * Lets the user pick a folder in a modal chooser and puts a confirmed choice into a line edit.
 */
#include "framework/folder_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include "framework/frame_wnd.h"
#include "framework/qt_text.h"
#include "framework/win_app.h"
#include "platform/system_info.h"

namespace framework {

bool CanBrowseForFolder() {
    return platform::GetOsMajorVersion() >= 4;
}

void BrowseForFolder(QLineEdit* pEdit, platform::StringId nIDTitle) {
    if (!pEdit) return;
    CWinApp* pApp = AfxGetApp();
    // Without an application or main window, the edit's own window owns the chooser.
    QWidget* pOwner = pApp && pApp->GetMainWnd() ? pApp->GetMainWnd() : pEdit->window();
    const QString strStart = pEdit->text();
    QFileDialog dialog(pOwner, LoadText(nIDTitle));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The edit may hold any text, so a start folder is set only when it exists.
    if (!strStart.isEmpty() && QFileInfo(strStart).isDir()) dialog.setDirectory(strStart);
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList folders = dialog.selectedFiles();
    if (!folders.isEmpty()) pEdit->setText(folders.front());
}

}  // namespace framework
