#include "framework/help_window.h"

#include <QUrl>
#include <string_view>

#include "res/resource.h"
#include "res/string_table.h"

namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CHelpWindow::CHelpWindow(QWidget* parent) : QTextBrowser(parent) {
    // A window of its own that still closes and goes with its owner.
    setWindowFlag(Qt::Window);
    setObjectName("HelpWindow");
    setWindowTitle(Utf8(res::LoadString(AFX_IDS_APP_TITLE)) + " - " +
                   Utf8(res::ToolTipOf(ID_HELP)));
    setOpenExternalLinks(true);
    resize(560, 480);
}

void CHelpWindow::ShowTopic(const QUrl& page) {
    setSource(page);
    show();
    raise();
    activateWindow();
}
