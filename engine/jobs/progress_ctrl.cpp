/*
 * Passes a bar's range and position to the bound window, keeping the position so it can be read
 * back without the window.
 */
#include "engine/jobs/progress_ctrl.h"

#include "platform/modal_window.h"

void CProgressCtrl::Bind(CModalWindow* window, platform::ControlId id) {
    m_window = window;
    m_id = id;
}

void CProgressCtrl::SetRange(int lower, int upper) {
    if (m_window != nullptr) m_window->SetProgressRange(m_id, lower, upper);
}

void CProgressCtrl::SetPos(int pos) {
    m_pos = pos;
    if (m_window != nullptr) m_window->SetProgressPos(m_id, pos);
}
