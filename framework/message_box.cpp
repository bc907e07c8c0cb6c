#include "framework/message_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QShowEvent>
#include <QThread>
#include <future>

#include "framework/center_window.h"
#include "framework/frame_wnd.h"
#include "framework/qt_text.h"
#include "framework/when_active.h"
#include "framework/win_app.h"
#include "platform/prompt.h"
#include "res/resource.h"
#include "res/string_table.h"

namespace {

constexpr const char* kAnswerProperty = "answer";

// The framework gives a box without an icon the exclamation mark, except the retry styles.
platform::Icon IconOf(platform::PromptStyle style) {
    if (style.icon != platform::Icon::kNone) return style.icon;
    switch (style.buttons) {
        case MB_ABORTRETRYIGNORE:
        case MB_RETRYCANCEL:
            return platform::Icon::kNone;
        default:
            return MB_ICONEXCLAMATION;
    }
}

QMessageBox::Icon QtIcon(platform::Icon icon) {
    switch (icon) {
        case MB_ICONHAND:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONASTERISK:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

QWidget* DefaultParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    // Just after a dialog has gone (a file dialog) no window is active until the window
    // manager says so; the box still belongs to the program's window, not to Qt's leader.
    const CWinApp* pApp = AfxGetApp();
    QWidget* pMain = pApp ? pApp->GetMainWnd() : nullptr;
    return pMain && pMain->isVisible() ? pMain : nullptr;
}

}  // namespace

CMessageBox::CMessageBox(const QString& text, platform::PromptStyle style, QWidget* parent)
    : QMessageBox(parent) {
    setWindowTitle(framework::LoadText(AFX_IDS_APP_TITLE));
    setText(text);
    setIcon(QtIcon(IconOf(style)));

    QAbstractButton* cancel = nullptr;
    QAbstractButton* first = nullptr;
    switch (style.buttons) {
        case MB_OKCANCEL:
            first = AddAnswer("OK", AcceptRole, IDOK);
            cancel = AddAnswer("ｷｬﾝｾﾙ", RejectRole, IDCANCEL);
            break;
        case MB_ABORTRETRYIGNORE:
            first = AddAnswer("中止(&A)", RejectRole, IDABORT);
            AddAnswer("再試行(&R)", AcceptRole, IDRETRY);
            AddAnswer("無視(&I)", AcceptRole, IDIGNORE);
            break;
        case MB_YESNOCANCEL:
            first = AddAnswer("はい(&Y)", YesRole, IDYES);
            AddAnswer("いいえ(&N)", NoRole, IDNO);
            cancel = AddAnswer("ｷｬﾝｾﾙ", RejectRole, IDCANCEL);
            break;
        case MB_YESNO:
            first = AddAnswer("はい(&Y)", YesRole, IDYES);
            AddAnswer("いいえ(&N)", NoRole, IDNO);
            break;
        case MB_RETRYCANCEL:
            first = AddAnswer("再試行(&R)", AcceptRole, IDRETRY);
            cancel = AddAnswer("ｷｬﾝｾﾙ", RejectRole, IDCANCEL);
            break;
        case MB_REPAIRJOIN:
            first = AddAnswer("復元(&R)", YesRole, IDYES);
            AddAnswer("そのまま結合(&J)", NoRole, IDNO);
            break;
        default:
            first = cancel = AddAnswer("OK", AcceptRole, IDOK);
            break;
    }
    setDefaultButton(static_cast<QPushButton*>(first));
    m_bCancellable = cancel != nullptr;
    if (m_bCancellable) {
        setEscapeButton(cancel);
    } else {
        setWindowFlags(windowFlags() | Qt::CustomizeWindowHint);
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
}

QAbstractButton* CMessageBox::AddAnswer(const char* label, ButtonRole role,
                                        platform::Answer answer) {
    // In the window's language (translations/).
    QPushButton* button = addButton(QCoreApplication::translate("CMessageBox", label), role);
    button->setProperty(kAnswerProperty, answer);
    return button;
}

platform::Answer CMessageBox::Answer() const {
    const QAbstractButton* button = clickedButton();
    return button ? static_cast<platform::Answer>(button->property(kAnswerProperty).toInt())
                  : IDCANCEL;
}

void CMessageBox::keyPressEvent(QKeyEvent* event) {
    if (!m_bCancellable && event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void CMessageBox::showEvent(QShowEvent* event) {
    QMessageBox::showEvent(event);
    if (event->spontaneous()) return;
    if (m_bBelowOwner)
        framework::PlaceBelowWindow(this, parentWidget());
    else
        framework::CenterWindow(this, parentWidget());
}

bool CMessageBox::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pWatched == parentWidget() && isVisible()) {
        if (pEvent->type() == QEvent::WindowActivate) {
            raise();
            activateWindow();
        }
        // The dialog just opened may only now be where the window manager put it.
        if (pEvent->type() == QEvent::Move && m_bBelowOwner)
            framework::PlaceBelowWindow(this, parentWidget());
    }
    return QMessageBox::eventFilter(pWatched, pEvent);
}

void CMessageBox::closeEvent(QCloseEvent* event) {
    if (!m_bCancellable) {
        event->ignore();
        return;
    }
    QMessageBox::closeEvent(event);
}

platform::Answer CMessageBox::Show(const std::string& text, platform::PromptStyle style) {
    const QString qtext = QString::fromStdString(text);
    QCoreApplication* app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread()) {
        CMessageBox box(qtext, style, DefaultParent());
        box.exec();
        return box.Answer();
    }

    // A modal box here would block the progress dialog's Cancel until answered; a modeless
    // child of the dialog leaves it usable while this thread waits.
    std::promise<platform::Answer> answer;
    std::future<platform::Answer> result = answer.get_future();
    QMetaObject::invokeMethod(
        app,
        [&answer, qtext, style] {
            QWidget* pOwner = DefaultParent();
            auto* box = new CMessageBox(qtext, style, pOwner);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::NonModal);
            box->m_bBelowOwner = true;
            QObject::connect(box, &QDialog::finished, box,
                             [box, &answer] { answer.set_value(box->Answer()); });
            // Qt asks the window manager to focus a modal dialog once it is mapped, and again
            // when the main window is given the focus the closed dialog of the last job had.
            // A job's first question, asked as its dialog opens, had the focus taken back by
            // the dialog: Return went to the dialog's Cancel. The box waits for the dialog to
            // be up and active, then comes above it with the focus.
            // Later the dialog can still be given the focus, by Qt when the window manager
            // focuses the blocked main window, or by a click on its Cancel: it goes on to the
            // question, as a window's focus goes to the box it waits on (the click still
            // reaches the button).
            if (pOwner) pOwner->installEventFilter(box);
            CWhenActive::Run(pOwner, [box] {
                box->show();
                box->raise();
                box->activateWindow();
            });
        },
        Qt::QueuedConnection);
    return result.get();
}

void CMessageBox::Install() {
    // The window keeps the program's own texts; what a question is about is for the terminal.
    platform::SetPromptHandler(
        [](platform::StringId id, platform::PromptStyle style, std::string_view arg,
           const platform::PromptSubject&) { return Show(res::FormatString(id, arg), style); });
}
