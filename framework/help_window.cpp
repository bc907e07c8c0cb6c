/*
 * Shows the help book's pages in a text browser of its own. ShowTopic sets the source first; the
 * browser then fetches the page through loadResource, where HTML passes through the translation
 * before it is laid out.
 */
#include "framework/help_window.h"

#include <QKeyEvent>
#include <QUrl>
#include <string_view>

#include "framework/qt_text.h"
#include "res/resource.h"
#include "res/string_table.h"
#include "res/translation.h"

CHelpWindow::CHelpWindow(QWidget* parent) : QTextBrowser(parent) {
    // A window of its own that still closes and goes with its owner.
    setWindowFlag(Qt::Window);
    setObjectName("HelpWindow");
    setWindowTitle(framework::LoadText(AFX_IDS_APP_TITLE) + " - " +
                   framework::Utf8(res::ToolTipOf(ID_HELP)));
    setOpenExternalLinks(true);
    resize(560, 480);
}

void CHelpWindow::ShowTopic(const QUrl& page) {
    setSource(page);
    show();
    raise();
    activateWindow();
}

void CHelpWindow::keyPressEvent(QKeyEvent* event) {
    // Esc with a modifier held goes on to the browser like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

QVariant CHelpWindow::loadResource(int type, const QUrl& name) {
    const QVariant resource = QTextBrowser::loadResource(type, name);
    // Pictures and style sheets go back as Qt loaded them.
    if (type != QTextDocument::HtmlResource) return resource;
    return QByteArray::fromStdString(res::TranslateHelpPage(resource.toByteArray().toStdString()));
}
