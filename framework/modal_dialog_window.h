#pragma once

#include <QDialog>
#include <mutex>

#include "framework/launcher_entry.h"
#include "platform/modal_window.h"
#include "res/dialog_template.h"

class CModalDialog;

// The Qt window of a modal dialog object, built from its template. Push buttons, Esc and the
// window manager's close are handed to the object as commands (Esc and close as IDCANCEL); only
// the object's EndDialog closes the window.
class CModalDialogWindow : public QDialog, public CModalWindow {
    Q_OBJECT

public:
    CModalDialogWindow(const res::DialogTemplate& dialogTemplate, CModalDialog& dialog,
                       QWidget* parent = nullptr);
    ~CModalDialogWindow() override;

    void SetCaption(const std::string& caption) override;
    void SetItemText(platform::ControlId id, const std::string& text) override;
    void SetProgressRange(platform::ControlId id, int lower, int upper) override;
    void SetProgressPos(platform::ControlId id, int pos) override;
    void PostCommand(unsigned id) override;
    void PostCommands(unsigned id, std::size_t count) override;
    void EndDialog(int result) override;

    // Runs the modal loop unless the dialog has already ended; returns the EndDialog result.
    int Run();
    // From here on posted commands are dropped.
    void Detach();

    void reject() override;

protected:
    // Opens in the middle of its owner, as the system's dialogs do.
    void showEvent(QShowEvent* event) override;

private:
    void Deliver(unsigned id);

    CModalDialog& m_dialog;
    // The task manager's entry shows the bar's progress while the dialog is up.
    CLauncherEntry m_launcher;
    bool m_bEnded = false;
    int m_nResult = 0;
    std::mutex m_mutex;  // guards m_bDetached against a worker's PostCommand
    bool m_bDetached = false;
};
