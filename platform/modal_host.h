#pragma once

class CModalDialog;

// Shows modal dialogs. The GUI installs a Qt host, the terminal one that draws a bar; without
// one, a headless host runs the same loop with no drawing.
class CModalHost {
public:
    virtual ~CModalHost() = default;

    // Creates the window, attaches it, calls OnInitDialog, delivers commands until EndDialog,
    // detaches the window and returns the EndDialog result.
    virtual int RunModal(CModalDialog& dialog) = 0;
};

namespace platform {

// Not owned; nullptr restores the headless host.
void SetModalHost(CModalHost* host);
CModalHost& ModalHost();

}  // namespace platform
