/*
 * Runs a modal dialog built from a resource template and passes its commands to a CModalDialog.
 * Button clicks, Esc and posted commands all end in Deliver, which calls OnCommand until EndDialog
 * has set the result; Run returns that result. Posted commands are queued to the window's own
 * thread, and a mutex orders posting against Detach. Progress set on the bar is also shown on the
 * launcher entry.
 */
#include "framework/modal_dialog_window.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

#include "framework/center_window.h"
#include "framework/dialog_builder.h"
#include "platform/modal_dialog.h"
#include "res/resource.h"

CModalDialogWindow::CModalDialogWindow(const res::DialogTemplate& dialogTemplate,
                                       CModalDialog& dialog, QWidget* parent)
    : QDialog(parent), m_dialog(dialog) {
    // The controls must exist before findChildren looks for the buttons to connect.
    CDialogBuilder(dialogTemplate).Build(this);
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const auto id = static_cast<unsigned>(button->property("controlId").toInt());
        connect(button, &QPushButton::clicked, this, [this, id] { Deliver(id); });
    }
}

CModalDialogWindow::~CModalDialogWindow() {
    // Waits for a post in progress and turns later ones away, so none queues to a window being
    // destroyed.
    Detach();
    m_launcher.Clear();
}

void CModalDialogWindow::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void CModalDialogWindow::SetItemText(platform::ControlId id, const std::string& text) {
    const QString value = QString::fromStdString(text);
    QWidget* item = CDialogBuilder::GetDlgItem(this, id);
    // The cast picks the setter by widget type; a null item or another type matches no branch and
    // is left alone.
    if (auto* label = qobject_cast<QLabel*>(item)) {
        label->setText(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(item)) {
        edit->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        button->setText(value);
    } else if (auto* frame = qobject_cast<QGroupBox*>(item)) {
        frame->setTitle(value);
    }
}

void CModalDialogWindow::SetProgressRange(platform::ControlId id, int lower, int upper) {
    if (auto* bar = qobject_cast<QProgressBar*>(CDialogBuilder::GetDlgItem(this, id))) {
        bar->setRange(lower, upper);
    }
}

void CModalDialogWindow::SetProgressPos(platform::ControlId id, int pos) {
    // A position past either end shows the bar at that end (QProgressBar would ignore it).
    if (auto* bar = qobject_cast<QProgressBar*>(CDialogBuilder::GetDlgItem(this, id))) {
        bar->setValue(std::clamp(pos, bar->minimum(), bar->maximum()));
        const int span = bar->maximum() - bar->minimum();
        // With a range of 10 to 210, position 60 gives 50 / 200 = 0.25. An empty range would
        // divide by zero.
        if (span > 0) m_launcher.SetProgress(double(bar->value() - bar->minimum()) / span);
    }
}

void CModalDialogWindow::PostCommand(unsigned id) {
    // Held while queueing too, so Detach cannot slip in between the check and the call.
    std::lock_guard lock(m_mutex);
    if (m_bDetached) return;
    QMetaObject::invokeMethod(
        this, [this, id] { Deliver(id); }, Qt::QueuedConnection);
}

void CModalDialogWindow::PostCommands(unsigned id, std::size_t count) {
    std::lock_guard lock(m_mutex);
    if (m_bDetached || count == 0) return;
    QMetaObject::invokeMethod(
        this,
        [this, id, count] {
            // Deliver checks for the end each time: if the third of ten commands ends the dialog,
            // the other seven are dropped.
            for (std::size_t i = 0; i < count; ++i) Deliver(id);
        },
        Qt::QueuedConnection);
}

void CModalDialogWindow::EndDialog(int result) {
    // The first result stands; later calls change nothing.
    if (m_bEnded) return;
    m_bEnded = true;
    m_launcher.Clear();
    m_nResult = result;
    // Not visible when ended before Run, which then skips exec and returns the result at once.
    if (isVisible()) done(result);
}

int CModalDialogWindow::Run() {
    if (!m_bEnded) exec();
    return m_nResult;
}

void CModalDialogWindow::Detach() {
    std::lock_guard lock(m_mutex);
    m_bDetached = true;
}

void CModalDialogWindow::reject() {
    // Does not close the window itself: OnCommand decides, and the dialog stays up until EndDialog
    // is called.
    Deliver(IDCANCEL);
}

void CModalDialogWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) framework::CenterWindow(this, parentWidget());
}

void CModalDialogWindow::Deliver(unsigned id) {
    if (!m_bEnded) m_dialog.OnCommand(id);
}
