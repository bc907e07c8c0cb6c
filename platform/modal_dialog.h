#pragma once

class CModalWindow;

// The object side of a modal dialog: its template and its logic, without any drawing.
class CModalDialog {
public:
    virtual ~CModalDialog() = default;

    virtual unsigned GetTemplateId() const = 0;
    // The host hands over its window before OnInitDialog and takes it back (nullptr) after the
    // dialog has ended.
    virtual void AttachWindow(CModalWindow* window) = 0;
    virtual bool OnInitDialog() = 0;
    // Posted commands and the buttons of the window (IDCANCEL for Cancel, Esc and close).
    virtual void OnCommand(unsigned id) = 0;
};
