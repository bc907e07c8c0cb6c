/*
 * Gives each dialog a fresh window, so only the observer carries over between runs.
 */
#include "platform/headless_modal_host.h"

#include <utility>

void CHeadlessModalHost::SetObserver(CHeadlessWindow::Observer observer) {
    m_observer = std::move(observer);
}

int CHeadlessModalHost::RunModal(CModalDialog& dialog) {
    CHeadlessWindow window;
    return window.Run(dialog, m_observer);
}
