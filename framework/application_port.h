#pragma once

#include "framework/cmd_target.h"

class CFrameWnd;

// The application as a frame window and the document template know it, without its class
// (CWinApp is one): the last stop of a command's route, and the main window's place. So the
// application includes the template and the frame, and neither of them the application.
class CApplicationPort : public CCmdTarget {
public:
    // The running application's; nullptr when there is none.
    static CApplicationPort* Current();

    // Set as soon as the frame is constructed, so its client can find it while it is created.
    CFrameWnd* m_pMainWnd = nullptr;

protected:
    CApplicationPort();
    ~CApplicationPort() override;
    CApplicationPort(const CApplicationPort&) = delete;
    CApplicationPort& operator=(const CApplicationPort&) = delete;
};
