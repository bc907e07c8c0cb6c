#pragma once

#include <QTextBrowser>

class QUrl;

// The window of the help book: pages of HTML that ship with the program.
class CHelpWindow : public QTextBrowser {
public:
    explicit CHelpWindow(QWidget* parent);

    // Shows page (a "qrc:" or file URL, with an optional #anchor) and brings the window up.
    void ShowTopic(const QUrl& page);

protected:
    // Esc closes the window.
    void keyPressEvent(QKeyEvent* event) override;
    // A page in the window's language (res::TranslateHelpPage).
    QVariant loadResource(int type, const QUrl& name) override;
};
