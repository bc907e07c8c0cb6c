#pragma once

#include "platform/headless_window.h"
#include "platform/modal_host.h"

// Runs each modal dialog in a CHeadlessWindow: the host used by tests and whenever no front
// end has installed its own.
class CHeadlessModalHost : public CModalHost {
public:
    // Seen by every later run; set it while no dialog is running.
    void SetObserver(CHeadlessWindow::Observer observer);

    int RunModal(CModalDialog& dialog) override;

private:
    CHeadlessWindow::Observer m_observer;
};
