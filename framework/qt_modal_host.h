#pragma once

#include "platform/modal_host.h"

// Shows a modal dialog object (the progress dialog) in a Qt window built from its template,
// blocking input to every other window of the program while it is up.
class CQtModalHost : public CModalHost {
public:
    // -1 when the dialog has no template, as a dialog that cannot be created.
    int RunModal(CModalDialog& dialog) override;

    // Makes this host the one that shows the engine's dialogs.
    static void Install();
};
