#pragma once

#include "res/command_id.h"

class QAction;

// What an update handler may set on a command: enabled or not, and a check mark. Bound to the
// command's action when it updates the user interface; unbound when the router only asks
// whether the command may run.
class CCmdUI {
public:
    explicit CCmdUI(res::CommandId id, QAction* action = nullptr);

    void Enable(bool bOn = true);
    // 0 clears the check mark, any other value sets it.
    void SetCheck(int nCheck = 1);

    res::CommandId m_nID;
    bool m_bEnabled = true;
    bool m_bEnableChanged = false;

private:
    QAction* m_pAction;
};
