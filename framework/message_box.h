#pragma once

#include <QMessageBox>
#include <string>

#include "platform/prompt.h"

// The framework's message box: the caption "Kestrup", the buttons of a message box style
// (MB_YESNO, MB_RETRYCANCEL ... of res/resource.h) labelled in Japanese, the style's icon, and
// the answer as IDOK, IDYES, IDRETRY...
class CMessageBox : public QMessageBox {
    Q_OBJECT

public:
    CMessageBox(const QString& text, platform::PromptStyle style, QWidget* parent = nullptr);

    // The answer of the button that closed the box.
    platform::Answer Answer() const;

    // Shows text and waits for the answer. From the UI thread the box is modal. From any other
    // thread it is shown on the UI thread as a modeless child of the modal dialog that is up
    // (the progress dialog), so that dialog's Cancel stays usable while the caller waits.
    static platform::Answer Show(const std::string& text, platform::PromptStyle style);

    // Makes these boxes the prompt port's handler, with the texts of the string table.
    static void Install();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Opens in the middle of its owner, as the system's boxes do; a worker's question below its
    // progress dialog, whose text and Cancel it would cover.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A worker's box watches its owner, the progress dialog, for the focus, and stays below it.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QAbstractButton* AddAnswer(const char* label, ButtonRole role, platform::Answer answer);

    // A box without a Cancel button (MB_YESNO, MB_ABORTRETRYIGNORE) must be answered with one
    // of its buttons: Esc and the close box do nothing.
    bool m_bCancellable = false;
    bool m_bBelowOwner = false;
};
