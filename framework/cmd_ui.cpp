/*
 * Records the enabled state even without an action, while a check mark is set only on a bound one.
 */
#include "framework/cmd_ui.h"

#include <QAction>

CCmdUI::CCmdUI(res::CommandId id, QAction* action) : m_nID(id), m_pAction(action) {}

void CCmdUI::Enable(bool bOn) {
    m_bEnabled = bOn;
    m_bEnableChanged = true;
    if (m_pAction) m_pAction->setEnabled(bOn);
}

void CCmdUI::SetCheck(int nCheck) {
    if (!m_pAction) return;
    m_pAction->setCheckable(true);
    m_pAction->setChecked(nCheck != 0);
}
