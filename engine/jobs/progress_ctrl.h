#pragma once

#include "platform/control_id.h"

class CModalWindow;

// The progress bar control of a dialog, bound to its id in the dialog's window.
class CProgressCtrl {
public:
    // nullptr unbinds; calls made while unbound only change the kept values.
    void Bind(CModalWindow* window, platform::ControlId id);

    void SetRange(int lower, int upper);
    void SetPos(int pos);
    int GetPos() const { return m_pos; }

private:
    CModalWindow* m_window = nullptr;
    platform::ControlId m_id{};
    int m_pos = 0;
};
