#pragma once

#include <cstddef>
#include <string>

#include "platform/control_id.h"

// The window side of a modal dialog: what a dialog object may ask of the host that shows it.
// Every call but PostCommand is made on the dialog's own thread.
class CModalWindow {
public:
    virtual ~CModalWindow() = default;

    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetItemText(platform::ControlId id, const std::string& text) = 0;
    virtual void SetProgressRange(platform::ControlId id, int lower, int upper) = 0;
    virtual void SetProgressPos(platform::ControlId id, int pos) = 0;
    // Thread-safe. Delivered to CModalDialog::OnCommand on the dialog's thread, in the order
    // posted; a command posted after the dialog ended is dropped.
    virtual void PostCommand(unsigned id) = 0;
    // As PostCommand count times over, at the cost of one.
    virtual void PostCommands(unsigned id, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) PostCommand(id);
    }
    // Ends the modal loop once the command being handled returns; RunModal returns result.
    virtual void EndDialog(int result) = 0;
    // Whether the dialog's figures are shown at all: what only they need may be left out.
    virtual bool ShowsFigures() const { return true; }
};
